/*
 * Drives the About dialog through Qt's test helpers. The fixture shows an owner widget and creates
 * a fresh TdlgAbout as its child for each test; the owner's unique_ptr deletes both. ShowModal
 * queues the test's actions on a zero-delay timer, which fires inside exec's event loop once the
 * dialog is up. A second timer closes a dialog that nothing closed, so a failing test ends instead
 * of hanging. Results are compared with the modal-result constants, and opened links are collected
 * by the recorder for the link test.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/About.h"
#include "app/HyperLbl.h"
#include "tests/ui/AboutTestSupport.h"

namespace {

// Results that exec is expected to return for OK and for the close box. kNeverClosed is negative,
// so it cannot be mistaken for either.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int kNeverClosed = -1;

class AboutTest : public testing::Test {
 protected:
  void SetUp() override {
    // A Qt application object must exist before any widget is created.
    EnsureApplication();
    owner = std::make_unique<QWidget>();
    owner->setGeometry(0, 0, 300, 200);
    owner->show();
    // The dialog gets the owner as its parent, so deleting the owner deletes it too.
    dialog = new TdlgAbout(owner.get());
  }

  // Shows the dialog modally, runs whileShown once it is up, and returns the result that it
  // closed with. A dialog that nobody closes is closed after a while with kNeverClosed.
  int ShowModal(const std::function<void()>& whileShown) {
    // With the dialog as context, the callback runs inside exec's loop. Waiting for the window to
    // become active ensures key and mouse events reach it.
    QTimer::singleShot(0, dialog, [this, whileShown] {
      if (!QTest::qWaitForWindowActive(dialog)) ADD_FAILURE() << "dialog never became active";
      whileShown();
    });
    // After 3000 ms a still-visible dialog is closed with kNeverClosed, which then fails the
    // result checks.
    QTimer::singleShot(3000, dialog, [this] {
      if (dialog->isVisible()) dialog->done(kNeverClosed);
    });
    return dialog->exec();
  }

  // Keys go to the dialog's window, so they are delivered through focus and default-button
  // handling as a user's keys would be.
  void Key(Qt::Key key) { QTest::keyClick(dialog->windowHandle(), key); }

  // Example: on a 1920x1080 screen a 345x312 dialog gives ((1920-345)/2, (1080-312)/2) = (787,
  // 384), with integer division.
  QPoint ScreenCentredTopLeft() const {
    const QRect area = dialog->screen()->geometry();
    return {area.left() + (area.width() - dialog->width()) / 2,
            area.top() + (area.height() - dialog->height()) / 2};
  }

  TLinkRecorder opened;
  std::unique_ptr<QWidget> owner;
  TdlgAbout* dialog = nullptr;  // owned by owner
};

// Equal minimum and maximum sizes make the dialog fixed-size. It has a close box but no minimise
// or maximise buttons, and it is hidden until shown.
TEST_F(AboutTest, IsAFixedSizeDialogCaptionedAbout) {
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("About"));
  EXPECT_EQ(dialog->size(), QSize(345, 312));
  EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
  const Qt::WindowFlags flags = dialog->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->font().pixelSize(), 11);
}

// The labels fit their captions and the pictures come in by the time the dialog is shown, so
// the layout is checked as the user sees it.
TEST_F(AboutTest, PlacesEveryComponentAsItsLayoutSays) {
  struct Place {
    const char* name;
    QWidget* widget;
    QWidget* parent;
    QRect where;  // an empty size: the label fits itself to its caption
  };
  const Place places[] = {
      {"Panel1", dialog->Panel1, dialog, {8, 8, 329, 257}},
      {"ProgramIcon", dialog->ProgramIcon, dialog->Panel1, {8, 8, 33, 33}},
      {"ProductName", dialog->ProductName, dialog->Panel1, {56, 8, 0, 0}},
      {"Copyright", dialog->Copyright, dialog->Panel1, {8, 111, 0, 0}},
      {"Comments", dialog->Comments, dialog->Panel1, {8, 146, 280, 0}},
      {"Label1", dialog->Label1, dialog->Panel1, {7, 199, 313, 51}},
      {"HyperLabel1", dialog->HyperLabel1, dialog->Panel1, {100, 111, 0, 0}},
      {"HyperLabel2", dialog->HyperLabel2, dialog->Panel1, {8, 127, 0, 0}},
      {"Image1", dialog->Image1, dialog->Panel1, {56, 32, 225, 73}},
      {"OKButton", dialog->OKButton, dialog, {135, 276, 75, 25}},
  };
  // Asserts before showing, so a missing widget stops the test instead of being dereferenced
  // inside the modal loop.
  for (const Place& place : places) ASSERT_NE(place.widget, nullptr) << place.name;
  ShowModal([&] {
    for (const Place& place : places) {
      SCOPED_TRACE(place.name);
      EXPECT_EQ(place.widget->parentWidget(), place.parent);
      EXPECT_EQ(place.widget->pos(), place.where.topLeft());
      // A positive width must match exactly. A zero width means the label sizes itself to its
      // text.
      if (place.where.width() > 0) {
        EXPECT_EQ(place.widget->width(), place.where.width());
      } else {
        EXPECT_EQ(place.widget->width(), place.widget->sizeHint().width());
      }
      if (place.where.height() > 0) {
        EXPECT_EQ(place.widget->height(), place.where.height());
      } else if (place.where.width() > 0) {
        EXPECT_EQ(place.widget->height(), place.widget->heightForWidth(place.where.width()));
      } else {
        EXPECT_EQ(place.widget->height(), place.widget->sizeHint().height());
      }
      // Fitted to the caption, but never reaching out of the panel.
      EXPECT_TRUE(QRect(QPoint(0, 0), place.parent->size()).contains(place.widget->geometry()));
    }
    EXPECT_FALSE(dialog->Copyright->geometry().intersects(dialog->HyperLabel1->geometry()));
    dialog->accept();
  });
}

// rfind at position 0 checks a prefix. HyperLabel2 shows its own URL as its text.
TEST_F(AboutTest, ShowsTheProductLineAndLinksToTheAuthorAndTheSite) {
  EXPECT_EQ(dialog->ProductName->text(), QStringLiteral("Tarvis - News Reader 1.0"));
  EXPECT_EQ(dialog->ProductName->font().pixelSize(), 19);
  EXPECT_EQ(dialog->OKButton->text(), QStringLiteral("OK"));
  EXPECT_TRUE(dialog->OKButton->isDefault());
  EXPECT_TRUE(dialog->Label1->wordWrap());
  EXPECT_TRUE(dialog->Comments->wordWrap());

  EXPECT_EQ(dialog->HyperLabel1->URL().rfind("mailto:", 0), 0u);
  EXPECT_EQ(dialog->HyperLabel2->URL().rfind("http://", 0), 0u);
  EXPECT_EQ(dialog->HyperLabel2->text().toStdString(), dialog->HyperLabel2->URL());
  for (THyperLabel* link : {dialog->HyperLabel1, dialog->HyperLabel2}) {
    SCOPED_TRACE(link->text().toStdString());
    EXPECT_FALSE(link->text().isEmpty());
    EXPECT_EQ(link->FontColor(), clNavy);
    EXPECT_EQ(link->HyperColour(), clBlue);
    EXPECT_EQ(link->PressedColour(), clRed);
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->font().pixelSize(), 11);
  }
}

TEST_F(AboutTest, TheProductLineAndTheLinksKeepTheirOwnFontsWhenTheFormsFontChanges) {
  QFont other = dialog->font();
  other.setPixelSize(15);
  other.setItalic(true);
  other.setBold(true);
  dialog->setFont(other);
  EXPECT_EQ(dialog->Copyright->font().pixelSize(), 15);  // the form's font
  struct Own {
    const char* name;
    QLabel* label;
    int pixelSize;
    bool underline;
  };
  const Own owns[] = {{"ProductName", dialog->ProductName, 19, false},
                      {"HyperLabel1", dialog->HyperLabel1, 11, true},
                      {"HyperLabel2", dialog->HyperLabel2, 11, true}};
  for (const Own& own : owns) {
    SCOPED_TRACE(own.name);
    EXPECT_EQ(own.label->font().pixelSize(), own.pixelSize);
    EXPECT_EQ(own.label->font().underline(), own.underline);
    EXPECT_FALSE(own.label->font().italic());
    EXPECT_FALSE(own.label->font().bold());
  }
}

// The 32x32 icon is scaled into its 33x33 label. The 225x75 banner is not scaled and is aligned
// top-left in a 225x73 label, so its bottom two rows are cut off.
TEST_F(AboutTest, ShowsTheIconStretchedAndTheBannerCutAtTheBottom) {
  ShowModal([&] {
    const QPixmap icon = dialog->ProgramIcon->pixmap();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_TRUE(dialog->ProgramIcon->hasScaledContents());
    const QPixmap banner = dialog->Image1->pixmap();
    EXPECT_EQ(banner.size(), QSize(225, 75));
    EXPECT_FALSE(dialog->Image1->hasScaledContents());
    EXPECT_EQ(dialog->Image1->alignment(), Qt::AlignLeft | Qt::AlignTop);
    dialog->accept();
  });
}

TEST_F(AboutTest, ClosesWithOkOnEnterOrTheButtonAndWithCancelOnTheCloseBox) {
  struct Case {
    const char* what;
    std::function<void()> act;
    int result;
  };
  const Case cases[] = {
      {"Return", [this] { Key(Qt::Key_Return); }, mrOk},
      {"Enter", [this] { Key(Qt::Key_Enter); }, mrOk},
      {"OK button", [this] { QTest::mouseClick(dialog->OKButton, Qt::LeftButton); }, mrOk},
      {"close box", [this] { dialog->close(); }, mrCancel},
  };
  // The same dialog is reused for every case, so each case also checks that it can be shown again
  // after closing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShowModal(c.act), c.result);
    EXPECT_FALSE(dialog->isVisible());
  }
}

// Return is pressed after Escape so the dialog closes with mrOk, instead of waiting for the
// timeout.
TEST_F(AboutTest, EscapeLeavesTheDialogOpen) {
  bool stillOpen = false;
  const int result = ShowModal([&] {
    Key(Qt::Key_Escape);
    stillOpen = dialog->isVisible();
    Key(Qt::Key_Return);
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(result, mrOk);
}

// Only the first showing is centred. The move made during the first showing must survive two
// further showings.
TEST_F(AboutTest, FirstShowingCentresOnTheScreenAndLaterShowingsKeepWhereItWasMoved) {
  QPoint first, second, third;
  ShowModal([&] {
    first = dialog->pos();
    dialog->move(10, 20);
    dialog->accept();
  });
  ShowModal([&] {
    second = dialog->pos();
    dialog->accept();
  });
  ShowModal([&] {
    third = dialog->pos();
    dialog->accept();
  });
  EXPECT_EQ(first, ScreenCentredTopLeft());
  EXPECT_EQ(second, QPoint(10, 20));
  EXPECT_EQ(third, QPoint(10, 20));
}

// The pointer moves away first and then onto the link, so each link sees the pointer arrive before
// the press and release.
TEST_F(AboutTest, ALinkOpensOnReleaseWhileTheDialogStaysOpen) {
  bool stillOpen = false;
  const int result = ShowModal([&] {
    for (THyperLabel* link : {dialog->HyperLabel1, dialog->HyperLabel2}) {
      const QPoint at = link->mapTo(dialog, link->rect().center());
      QTest::mouseMove(dialog->windowHandle(), QPoint(2, 2));
      QTest::mouseMove(dialog->windowHandle(), at);
      QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, at);
    }
    stillOpen = dialog->isVisible();
    Key(Qt::Key_Return);
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(result, mrOk);
  // Both links must have opened once each, in click order, while the dialog stayed open until
  // Return.
  EXPECT_EQ(opened.Links, (std::vector<std::string>{dialog->HyperLabel1->URL(), dialog->HyperLabel2->URL()}));
}

}  // namespace
