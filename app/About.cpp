#include "app/About.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <initializer_list>

#include "app/HyperLbl.h"

TdlgAbout* dlgAbout = nullptr;

namespace {

// The results a modal form closes with.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

QFont SansSerif(int pixelHeight) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(pixelHeight);
  font.setStyleHint(QFont::SansSerif);
  // The whole font is the widget's own, plain unless changed here: a change of the form's font
  // must not reach the product line or the links.
  font.setResolveMask(QFont::AllPropertiesResolved);
  return font;
}

// A label that keeps its top-left corner; it fits its size to its caption when the dialog
// completes its layout.
QLabel* FittedLabel(QWidget* parent, int left, int top, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->move(left, top);
  return label;
}

THyperLabel* LinkLabel(QWidget* parent, int left, int top, const QString& caption, const std::string& url) {
  auto* label = new THyperLabel(parent);
  QFont font = SansSerif(11);
  font.setUnderline(true);
  label->setFont(font);
  label->SetFontColor(clNavy);
  label->SetHyperColour(clBlue);
  label->SetPressedColour(clRed);
  label->SetURL(url);
  label->setText(caption);
  label->move(left, top);
  return label;
}

}  // namespace

TdlgAbout::TdlgAbout(QWidget* owner) : QDialog(owner) {
  // The pictures live in a static library: nothing else would pull them into the program.
  Q_INIT_RESOURCE(about);

  setWindowTitle(QStringLiteral("About"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(345, 312);
  setFont(SansSerif(11));

  Panel1 = new QFrame(this);
  Panel1->setGeometry(8, 8, 329, 257);
  // An etched groove: a lowered outer bevel around a raised inner one.
  Panel1->setFrameShape(QFrame::Box);
  Panel1->setFrameShadow(QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setMidLineWidth(0);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setGeometry(8, 8, 33, 33);
  ProgramIcon->setScaledContents(true);

  ProductName = FittedLabel(Panel1, 56, 8, QStringLiteral("Tarvis - News Reader 1.0"));
  ProductName->setFont(SansSerif(19));

  Copyright = FittedLabel(Panel1, 8, 111, QStringLiteral("Copyright 2026"));

  Comments = new QLabel(QStringLiteral("Reads the RSS feeds of the sites that you list and shows their "
                                       "headlines in a tree, one branch per site."),
                        Panel1);
  Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Comments->setWordWrap(true);
  Comments->move(8, 146);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setGeometry(135, 276, 75, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });

  Label1 = new QLabel(QStringLiteral("Tarvis is free to copy and to share. It comes with no warranty of any "
                                     "kind. Ideas and reports of faults are welcome by mail."),
                      Panel1);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->setWordWrap(true);
  Label1->setGeometry(7, 199, 313, 51);

  HyperLabel1 = LinkLabel(Panel1, 100, 111, QStringLiteral("Mira Holt"), "mailto:mira.holt@example.org");
  HyperLabel2 = LinkLabel(Panel1, 8, 127, QStringLiteral("http://www.example.org/tarvis/"),
                          "http://www.example.org/tarvis/");

  Image1 = new QLabel(Panel1);
  Image1->setGeometry(56, 32, 225, 73);
  // Drawn at its own size from the top-left corner: what does not fit is cut off.
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  OKButton->setFocus();
}

void TdlgAbout::CompleteLayout() {
  laidOut_ = true;
  const std::initializer_list<QLabel*> fitted{ProductName, Copyright, HyperLabel1, HyperLabel2};
  for (QLabel* label : fitted) label->adjustSize();
  Comments->resize(280, Comments->heightForWidth(280));
  ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/about/ProgramIcon.png")));
  Image1->setPixmap(QPixmap(QStringLiteral(":/about/Banner.png")));
}

void TdlgAbout::setVisible(bool visible) {
  if (visible && !laidOut_) CompleteLayout();
  // Centred on the screen when first shown only: moving it marks the dialog as placed, and
  // later showings keep wherever it is then, also where the user dragged it.
  if (visible && !testAttribute(Qt::WA_Moved)) {
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (shown) {
      const QRect area = shown->geometry();
      move(area.left() + std::max(0, (area.width() - width()) / 2),
           area.top() + std::max(0, (area.height() - height()) / 2));
    }
  }
  QDialog::setVisible(visible);
}

void TdlgAbout::reject() { done(mrCancel); }

void TdlgAbout::keyPressEvent(QKeyEvent* event) {
  // There is no cancel button, so Escape leaves the dialog open.
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
