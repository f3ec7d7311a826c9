/*
 * Tests THyperLabel, a label that passes its URL to the link opener when it is clicked. The tests
 * drive a real window with QTest mouse events and record each link opened with TLinkRecorder. They
 * check the label's defaults, the TColor to QColor conversion, and how the hover and press colours
 * follow the MouseInside, Pressed and SavedColour state. Other checks: a click of any button opens
 * the link once, a press that starts elsewhere opens nothing, OnMouseDown, OnMouseUp and
 * OnDblClick run after the label has acted, and keyboard focus is never taken. Positions are given
 * in form coordinates, which match the window's because the form is top-level.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <memory>

#include "app/HyperLbl.h"
#include "tests/ui/AboutTestSupport.h"

namespace {

const std::string kTarget = "http://www.example.org/news/";

// A small form holding a link and a button, driven through its window as a user's mouse
// would drive it, so that Qt's own routing of the mouse is part of what is tested.
class HyperLabelTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    form = std::make_unique<QWidget>();
    form->resize(300, 200);
    label = new THyperLabel(form.get());
    label->setText(QStringLiteral("Example news"));
    label->move(50, 50);
    label->adjustSize();
    label->SetURL(kTarget);
    button = new QPushButton(QStringLiteral("Other"), form.get());
    button->setGeometry(50, 120, 80, 30);
    form->show();
    // Mouse events sent to a window before it is exposed may not reach its widgets.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    button->setFocus();
    // Qt keeps the pointer's place from earlier tests and ignores a move that does not change
    // it: start every test from a known place away from the label.
    MoveTo(Away() + QPoint(1, 1));
    MoveTo(Away());
  }

  QWindow* Window() const { return form->windowHandle(); }
  QPoint OnLabel() const { return label->geometry().center(); }
  QPoint OnButton() const { return button->geometry().center(); }
  // This point lies inside the 300 by 200 form, above the label, which starts at y 50, and right
  // of the button.
  static QPoint Away() { return {250, 20}; }

  void MoveTo(QPoint at) { QTest::mouseMove(Window(), at); }
  void Press(Qt::MouseButton button_, QPoint at) { QTest::mousePress(Window(), button_, {}, at); }
  void Release(Qt::MouseButton button_, QPoint at) { QTest::mouseRelease(Window(), button_, {}, at); }

  // Declared before the form, so it is destroyed after the label, and the real opener comes back
  // only once no label is left.
  TLinkRecorder opened;
  std::unique_ptr<QWidget> form;
  THyperLabel* label = nullptr;
  QPushButton* button = nullptr;
};

// A label at rest shows navy, while SavedColour starts as black until a hover first saves a
// colour.
TEST_F(HyperLabelTest, StartsAsAnUnderlinedNavyLinkWithBlueHoverAndRedPress) {
  THyperLabel fresh(nullptr);
  EXPECT_EQ(fresh.HyperColour(), clBlue);
  EXPECT_EQ(fresh.PressedColour(), clRed);
  EXPECT_EQ(fresh.FontColor(), clNavy);
  EXPECT_EQ(fresh.URL(), "");
  EXPECT_EQ(fresh.SavedColour, clBlack);
  EXPECT_FALSE(fresh.Pressed);
  EXPECT_FALSE(fresh.MouseInside);
  EXPECT_TRUE(fresh.font().underline());
  EXPECT_FALSE(fresh.font().bold());
  EXPECT_FALSE(fresh.font().italic());
  EXPECT_FALSE(fresh.font().strikeOut());
  EXPECT_EQ(fresh.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(fresh.focusPolicy(), Qt::NoFocus);
}

// The label's font is expected to stay as set at construction, so a later bold, italic, larger
// serif parent font must not reach it.
TEST_F(HyperLabelTest, KeepsItsOwnFontWhenTheParentsFontChangesLater) {
  const QFont before = label->font();
  QFont other = form->font();
  other.setPixelSize(before.pixelSize() > 0 ? before.pixelSize() + 9 : 29);
  other.setFamily(QStringLiteral("Serif"));
  other.setItalic(true);
  other.setBold(true);
  form->setFont(other);
  EXPECT_EQ(label->font().toString(), before.toString());
  EXPECT_TRUE(label->font().underline());
  EXPECT_FALSE(label->font().italic());
}

// TColor keeps red in the low byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33, and the
// conversion must give the same values back both ways.
TEST(HyperLabelColour, KeepsRedInTheLowByte) {
  EnsureApplication();
  struct Case {
    TColor colour;
    int red, green, blue;
  };
  const Case cases[] = {
      {clNavy, 0, 0, 128}, {clBlue, 0, 0, 255}, {clRed, 255, 0, 0}, {0x00336699, 0x99, 0x66, 0x33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    EXPECT_EQ(ColorToQColor(c.colour), QColor(c.red, c.green, c.blue));
    EXPECT_EQ(QColorToColor(QColor(c.red, c.green, c.blue)), c.colour);
  }
}

TEST_F(HyperLabelTest, ColoursFollowThePointerAndTheHeldButton) {
  enum Action { Move, PressLeft, ReleaseLeft };
  struct Step {
    const char* what;
    Action action;
    bool onLabel;
    TColor colour;
    bool pressed;
    bool inside;
    size_t opened;
  };
  // Hover shows blue, a held button shows red, and being off the label shows navy. Pressed stays
  // true while the button is dragged off and back. A release off the label opens nothing; a
  // release over it opens one link and returns to blue.
  const Step steps[] = {
      {"pointer moves onto the label", Move, true, clBlue, false, true, 0},
      {"pointer moves away", Move, false, clNavy, false, false, 0},
      {"pointer comes back", Move, true, clBlue, false, true, 0},
      {"left button goes down", PressLeft, true, clRed, true, true, 0},
      {"pointer dragged off", Move, false, clNavy, true, false, 0},
      {"pointer dragged back on", Move, true, clRed, true, true, 0},
      {"pointer dragged off again", Move, false, clNavy, true, false, 0},
      {"button released off the label", ReleaseLeft, false, clNavy, false, false, 0},
      {"pointer moves onto the label", Move, true, clBlue, false, true, 0},
      {"left button goes down", PressLeft, true, clRed, true, true, 0},
      {"button released over the label", ReleaseLeft, true, clBlue, false, true, 1},
      {"pointer moves away", Move, false, clNavy, false, false, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const QPoint at = step.onLabel ? OnLabel() : Away();
    switch (step.action) {
      case Move:
        MoveTo(at);
        break;
      case PressLeft:
        Press(Qt::LeftButton, at);
        break;
      case ReleaseLeft:
        Release(Qt::LeftButton, at);
        break;
    }
    EXPECT_EQ(label->FontColor(), step.colour);
    EXPECT_EQ(label->Pressed, step.pressed);
    EXPECT_EQ(label->MouseInside, step.inside);
    EXPECT_EQ(opened.Links.size(), step.opened);
  }
}

TEST_F(HyperLabelTest, AClickOfAnyButtonOpensTheTargetOnceAndLeavesTheHoverColour) {
  // Each of the three buttons opens the target exactly once, and leaves the label blue because the
  // pointer is still over it.
  for (Qt::MouseButton which : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    SCOPED_TRACE(which);
    opened.Links.clear();
    MoveTo(OnLabel());
    QTest::mouseClick(Window(), which, {}, OnLabel());
    EXPECT_EQ(opened.Links, std::vector<std::string>{kTarget});
    EXPECT_EQ(label->FontColor(), clBlue);
    EXPECT_FALSE(label->Pressed);
    MoveTo(Away());
  }
}

// With an empty URL, the colours still change but the opener is never called.
TEST_F(HyperLabelTest, AnEmptyTargetChangesColoursButOpensNothing) {
  label->SetURL("");
  MoveTo(OnLabel());
  Press(Qt::LeftButton, OnLabel());
  EXPECT_EQ(label->FontColor(), clRed);
  Release(Qt::LeftButton, OnLabel());
  EXPECT_EQ(label->FontColor(), clBlue);
  EXPECT_TRUE(opened.Links.empty());
}

TEST_F(HyperLabelTest, ADoubleClickOpensTheTargetTwiceAndRaisesDblClick) {
  int doubleClicks = 0;
  int presses = 0;
  label->OnDblClick = [&](QObject* sender) {
    EXPECT_EQ(sender, label);
    ++doubleClicks;
  };
  // presses reaching 2 shows that the second press of the double click also reaches OnMouseDown,
  // while OnDblClick fires once.
  label->OnMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++presses; };
  MoveTo(OnLabel());
  QTest::mouseDClick(Window(), Qt::LeftButton, {}, OnLabel());
  EXPECT_EQ(opened.Links, (std::vector<std::string>{kTarget, kTarget}));
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(label->FontColor(), clBlue);
}

TEST_F(HyperLabelTest, MouseEventsComeAfterTheLabelHasActed) {
  int downs = 0;
  int ups = 0;
  // The down handler must already see red and Pressed, and its x and y are in the label's own
  // coordinates.
  label->OnMouseDown = [&](QObject* sender, Qt::MouseButton which, Qt::KeyboardModifiers, int x, int y) {
    ++downs;
    EXPECT_EQ(sender, label);
    EXPECT_EQ(which, Qt::RightButton);
    EXPECT_EQ(QPoint(x, y), label->mapFromParent(OnLabel()));
    EXPECT_EQ(label->FontColor(), clRed);
    EXPECT_TRUE(label->Pressed);
  };
  // The up handler must already see the link opened, the hover colour back, and Pressed cleared.
  label->OnMouseUp = [&](QObject*, Qt::MouseButton which, Qt::KeyboardModifiers, int, int) {
    ++ups;
    EXPECT_EQ(which, Qt::RightButton);
    EXPECT_EQ(opened.Links.size(), 1u);
    EXPECT_EQ(label->FontColor(), clBlue);
    EXPECT_FALSE(label->Pressed);
  };
  MoveTo(OnLabel());
  QTest::mouseClick(Window(), Qt::RightButton, {}, OnLabel());
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
}

// Qt sends mouse events to the widget that took the press until release, so the label never sees
// these presses and must not open anything on the release.
TEST_F(HyperLabelTest, APressThatStartedElsewhereOpensNothingWhenReleasedOverTheLabel) {
  for (Qt::MouseButton which : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    SCOPED_TRACE(which);
    MoveTo(OnButton());
    Press(which, OnButton());
    MoveTo(OnLabel());
    Release(which, OnLabel());
    EXPECT_TRUE(opened.Links.empty());
    EXPECT_FALSE(label->Pressed);
    MoveTo(Away());
    EXPECT_EQ(label->FontColor(), clNavy);
  }
}

// The reverse case: a press made on the label brings its release to the label even far away,
// clearing Pressed without opening; coming back must show blue again.
TEST_F(HyperLabelTest, AnyButtonHeldOnTheLabelIsReleasedToItWherever) {
  for (Qt::MouseButton which : {Qt::RightButton, Qt::MiddleButton}) {
    SCOPED_TRACE(which);
    MoveTo(OnLabel());
    Press(which, OnLabel());
    MoveTo(Away());
    Release(which, Away());
    EXPECT_FALSE(label->Pressed);
    EXPECT_EQ(label->FontColor(), clNavy);
    MoveTo(OnLabel());
    EXPECT_EQ(label->FontColor(), clBlue);
    MoveTo(Away());
  }
  EXPECT_TRUE(opened.Links.empty());
}

// A colour set while hovering only replaces what is shown; leaving restores SavedColour, which
// still holds navy.
TEST_F(HyperLabelTest, AColourSetWhileThePointerIsOverTheLabelIsLostWhenItLeaves) {
  MoveTo(OnLabel());
  label->SetFontColor(0x00008000);
  MoveTo(Away());
  EXPECT_EQ(label->FontColor(), clNavy);
  EXPECT_EQ(label->SavedColour, clNavy);
}

// The label has the NoFocus policy, so clicking it must leave focus on the button.
TEST_F(HyperLabelTest, ClickingTheLabelLeavesTheKeyboardFocusWhereItWas) {
  ASSERT_TRUE(button->hasFocus());
  MoveTo(OnLabel());
  QTest::mouseClick(Window(), Qt::LeftButton, {}, OnLabel());
  EXPECT_TRUE(button->hasFocus());
  EXPECT_FALSE(label->hasFocus());
}

}  // namespace
