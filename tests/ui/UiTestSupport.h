#pragma once
// What in-process tests of the Qt forms share: one QApplication for the whole test program,
// message boxes answered and recorded instead of shown, links recorded instead of opened, and
// the means to see how a label really shows its text.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QTextDocument>
#include <deque>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OpenLink.h"

// The test program's QApplication, created on first use and kept until the process ends.
inline QApplication* QtApp() {
  static int argc = 1;
  static char name[] = "tarvis-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new TQtApplication(argc, argv);
  return app;
}

// A fixture whose members may be widgets: the QApplication comes first.
class QtFixture : public testing::Test {
 protected:
  QtFixture() { QtApp(); }
};

// Records every message box while it lives and answers each one at once, so that no box is
// ever left open.
class MessageBoxRecorder {
 public:
  explicit MessageBoxRecorder(int answer = mrOk) : answer_(answer) {
    SetMessageBoxHook([this](const TMessageBoxRequest& request) {
      boxes.push_back(request);
      if (answers_.empty()) return answer_;
      const int next = answers_.front();
      answers_.pop_front();
      return next;
    });
  }
  ~MessageBoxRecorder() { SetMessageBoxHook({}); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  // Answers for the next boxes, in order; then the default answer again.
  void Answer(int answer) { answers_.push_back(answer); }

  std::vector<TMessageBoxRequest> boxes;

 private:
  int answer_;
  std::deque<int> answers_;
};

// Records every link handed to the desktop while it lives.
class LinkRecorder {
 public:
  LinkRecorder() {
    SetLinkOpener([this](const std::string& link) { links.push_back(link); });
  }
  ~LinkRecorder() { SetLinkOpener({}); }
  LinkRecorder(const LinkRecorder&) = delete;
  LinkRecorder& operator=(const LinkRecorder&) = delete;

  std::vector<std::string> links;
};

// The text that a label puts on the screen: its own text when it takes it as plain text, what is
// left of it once read as markup otherwise.
inline QString ShownText(const QLabel& label) {
  const Qt::TextFormat format = label.textFormat();
  const bool markup = format == Qt::RichText || format == Qt::MarkdownText ||
                      (format == Qt::AutoText && Qt::mightBeRichText(label.text()));
  if (!markup) return label.text();
  // Reading markup into a document lays nothing out, so no picture it names is loaded here.
  QTextDocument document;
  if (format == Qt::MarkdownText)
    document.setMarkdown(label.text());
  else
    document.setHtml(label.text());
  return document.toPlainText();
}

// Tells whether anything opened a file since the watch began.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(inotify_add_watch(fd_, path.c_str(), IN_OPEN), 0) << path;
  }
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  bool Opened() const {
    alignas(inotify_event) char events[4096];
    return read(fd_, events, sizeof events) > 0;
  }

 private:
  int fd_;
};
