/*
 * Checks that real message boxes show outside text as plain text. Markup in such text, such as an
 * img tag naming a file, must be neither rendered nor allowed to open that file. ReadRealBox polls
 * for the modal box while show runs it, reads its caption, label format and text, then clicks OK
 * so that show returns. The fixture writes the file the markup names, and OpenWatch checks that it
 * was never opened.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/base/Exception.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// What a real message box showed while it was up.
struct SeenBox {
  bool found = false;
  QString caption;
  Qt::TextFormat format = Qt::AutoText;
  QString shown;
};

// Runs show, which is to bring up one real message box, reads the box once it is on the screen
// and painted, and answers it with OK.
SeenBox ReadRealBox(const std::function<void()>& show) {
  SeenBox seen;
  QTimer poll;
  poll.setInterval(10);
  int tries = 0;
  // The timer fires inside the modal loop that show starts, and gives up after 500 tries of 10 ms,
  // about five seconds.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      if (++tries > 500) poll.stop();
      return;
    }
    poll.stop();
    // grab renders the box, so painting has happened before the label is read.
    box->grab();
    // QMessageBox gives its text label this object name; if it is missing, found stays false and
    // the test stops at its ASSERT.
    const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    seen.found = label != nullptr;
    seen.caption = box->windowTitle();
    if (label != nullptr) {
      seen.format = label->textFormat();
      seen.shown = ShownText(*label);
    }
    // Clicking OK ends the box's modal loop, so show returns and the seen values reach the caller.
    box->button(QMessageBox::Ok)->click();
  });
  poll.start();
  show();
  return seen;
}

class MessageBoxTest : public QtFixture {
 protected:
  // The file's content does not matter; the test only checks whether anything opens it.
  MessageBoxTest() {
    QFile file(picture);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not much of a picture");
  }

  QTemporaryDir folder;
  const QString picture = folder.filePath("picture.png");
  // Markup that would pull a file from the disk into the box were it read as markup.
  const std::string pictureMarkup = "404 <img src=\"" + picture.toStdString() + "\">";
};

TEST_F(MessageBoxTest, TextFromOutsideIsShownAsItIsAndNothingItNamesIsRead) {
  OpenWatch watch(picture.toStdString());
  TApplication application;
  application.SetTitle("Tarvis");
  struct Case {
    const char* box;
    std::string caption;
    std::string text;
    std::function<void()> show;
  };
  // Three routes to a box: a plain box, a confirmation, and a failure inside Guarded; each must
  // show its caption and exact text as plain text.
  const Case cases[] = {
      {"plain box", "Tarvis", "<b>x</b>",
       [] {
         ShowMessageBox({"Tarvis", "<b>x</b>", mtError, false});
       }},
      {"confirmation", "Confirm", pictureMarkup,
       [&] {
         ShowMessageBox({"Confirm", pictureMarkup, mtConfirmation, true});
       }},
      {"a guarded failure", "Tarvis", pictureMarkup,
       [&] { Guarded([&] { throw Exception(pictureMarkup); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    const SeenBox seen = ReadRealBox(c.show);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.caption.toStdString(), c.caption);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.shown.toStdString(), c.text);
  }
  EXPECT_FALSE(watch.Opened());
}

TEST_F(MessageBoxTest, TheLastResortBoxShowsTheMessageAsItIs) {
  OpenWatch watch(picture.toStdString());
  const SeenBox seen =
      ReadRealBox([&] { ShowLastResortBox(std::make_exception_ptr(Exception(pictureMarkup))); });
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.caption, "Application Error");
  EXPECT_EQ(seen.format, Qt::PlainText);
  // Only the tail is checked, since the header names a module and address; the message must come
  // through unchanged, followed by a full stop.
  EXPECT_TRUE(seen.shown.endsWith(QString::fromStdString("\n" + pictureMarkup + ".")))
      << seen.shown.toStdString();
  EXPECT_FALSE(watch.Opened());
}

}  // namespace
