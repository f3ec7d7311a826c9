/*
 * Checks how TApplication turns exceptions into message boxes and how it runs its forms. Failures
 * inside Guarded, and exceptions thrown by an event handler, should become error boxes captioned
 * with the application title. The tests read these boxes back through MessageBoxRecorder. The
 * last-resort text and box are checked on their own. The form test checks that the first created
 * form becomes the main form, and that closing it is what ends Run. Tests that enter the event
 * loop also set a later timer that exits with 99, so a stuck loop fails the test instead of
 * hanging it.
 */
#include <gtest/gtest.h>

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

#include "platform/base/Exception.h"
#include "tests/ui/UiTestSupport.h"

namespace {

class ApplicationTest : public testing::Test {
 protected:
  // Runs before every test body, so whatever QtApp prepares is in place before any widget, timer
  // or TApplication is made.
  void SetUp() override { QtApp(); }
};

// Throws a library EListError from its own event handler when it gets a QEvent::User event, so a
// test can see where such an exception stops; every other event goes on to QWidget.
class ThrowingWidget : public QWidget {
 public:
  explicit ThrowingWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw EListError("List index out of bounds (7)");
    return QWidget::event(e);
  }
};

TEST_F(ApplicationTest, AGuardedFailureIsShownInABoxCaptionedWithTheTitleAndTheProgramGoesOn) {
  MessageBoxRecorder boxes;
  TApplication application;
  application.SetTitle("Tarvis");
  // Two failing user actions, then a later event: the loop must still be running to see it.
  QObject context;
  QTimer::singleShot(0, &context, [] { Guarded([] { throw Exception("Connection refused"); }); });
  QTimer::singleShot(0, &context, [] { Guarded([] { throw std::runtime_error("plain failure"); }); });
  bool after = false;
  QTimer::singleShot(20, &context, [&after] {
    after = true;
    QCoreApplication::exit(0);
  });
  // If the 20 ms timer never runs, exec returns 99 here, and the EXPECT_EQ below fails.
  QTimer::singleShot(5000, &context, [] { QCoreApplication::exit(99); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  // A library Exception and a plain std::runtime_error each give one box, in the order they were
  // thrown.
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].Caption, "Tarvis");
  EXPECT_EQ(boxes.boxes[0].Text, "Connection refused");
  EXPECT_EQ(boxes.boxes[0].DlgType, mtError);
  EXPECT_FALSE(boxes.boxes[0].WithCancel);
  EXPECT_EQ(boxes.boxes[1].Text, "plain failure");
  EXPECT_TRUE(after);
}

TEST_F(ApplicationTest, AnExceptionFromAnEventHandlerStopsAtTheEventDispatch) {
  MessageBoxRecorder boxes;
  TApplication application;
  application.SetTitle("Tarvis");
  ThrowingWidget widget;
  QEvent event(QEvent::User);
  // sendEvent calls the widget's handler directly on this thread, yet no exception may reach this
  // caller; it must show up as one titled box instead.
  EXPECT_NO_THROW(QApplication::sendEvent(&widget, &event));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Caption, "Tarvis");
  EXPECT_EQ(boxes.boxes[0].Text, "List index out of bounds (7)");
}

TEST_F(ApplicationTest, TheLastResortTextNamesClassModuleAddressAndMessageWithAFullStop) {
  // The expected texts show this address written as sixteen upper-case hex digits, padded with
  // zeros.
  const void* address = reinterpret_cast<const void*>(static_cast<uintptr_t>(0x4A2B));
  auto error = [](auto e) { return std::make_exception_ptr(e); };
  // A message with no full stop gets one added, one that already ends with a stop gets no second
  // one, and a std exception is named by its qualified class name.
  EXPECT_EQ(LastResortText(error(EListError("No table")), "tarvis", address),
            "Exception EListError in module tarvis at 0000000000004A2B.\nNo table.");
  EXPECT_EQ(LastResortText(error(Exception("Ends with a stop.")), "tarvis", address),
            "Exception Exception in module tarvis at 0000000000004A2B.\nEnds with a stop.");
  EXPECT_EQ(LastResortText(error(std::runtime_error("odd")), "tarvis", address),
            "Exception std::runtime_error in module tarvis at 0000000000004A2B.\nodd.");
}

TEST_F(ApplicationTest, TheLastResortBoxIsAnErrorBoxCaptionedApplicationError) {
  MessageBoxRecorder boxes;
  ShowLastResortBox(std::make_exception_ptr(Exception("Gone")));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Caption, "Application Error");
  EXPECT_EQ(boxes.boxes[0].DlgType, mtError);
  EXPECT_FALSE(boxes.boxes[0].WithCancel);
  // rfind with position 0 tests for a prefix; the module name and address vary, so only the start
  // and the message part are checked.
  EXPECT_EQ(boxes.boxes[0].Text.rfind("Exception Exception in module ", 0), 0u);
  EXPECT_NE(boxes.boxes[0].Text.find(".\nGone."), std::string::npos);
}

TEST_F(ApplicationTest, TheFirstFormIsTheMainFormAndClosingItEndsTheLoop) {
  TApplication application;
  application.Initialize();
  QWidget* first = application.CreateForm<QWidget>();
  QWidget* second = application.CreateForm<QWidget>();
  EXPECT_EQ(application.MainForm(), first);
  // Creating a form does not show it; Run is expected to show the main form.
  EXPECT_FALSE(first->isVisible());
  // The second form is closed first, and this must not end the loop: at 20 ms the first form is
  // still checked and then closed.
  QTimer::singleShot(0, second, [second] {
    second->show();
    second->close();
  });
  bool shown = false;
  QTimer::singleShot(20, first, [first, &shown] {
    shown = first->isVisible();
    first->close();
  });
  // A stuck loop fails the test instead of hanging it.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  watchdog.start(5000);
  application.Run();
  // If the watchdog is still active, the loop ended because the first form closed, before the
  // five-second exit.
  EXPECT_TRUE(watchdog.isActive());
  EXPECT_TRUE(shown);
}

}  // namespace
