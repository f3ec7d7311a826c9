#pragma once
// What in-process tests of the Qt forms share: one QApplication for the whole test program,
// message boxes answered and recorded instead of shown, and links recorded instead of opened.

#include <QApplication>
#include <gtest/gtest.h>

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
