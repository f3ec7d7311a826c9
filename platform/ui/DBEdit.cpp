#include "platform/ui/DBEdit.h"

#include <QFocusEvent>

#include "platform/ui/Application.h"

namespace {
constexpr int kUnlimited = 32767;  // QLineEdit's own limit
}

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textEdited, this,
          [this](const QString& text) { Guarded([&] { TextEdited(text); }); });
  Reload();
}

void TDBEdit::Reload() {
  TField* field = Field();
  QString shown;
  int limit = kUnlimited;
  if (field == nullptr) {
    setReadOnly(DataSource() != nullptr);
  } else {
    if (field->DataType() == ftString && field->Size() > 0) limit = field->Size();
    shown = QString::fromStdString(field->AsString());
    setReadOnly(field->ReadOnly());
  }
  // Setting the limit sets the text again, which moves the caret to its end: only a new limit
  // is set.
  if (limit != maxLength()) setMaxLength(limit);
  // The same text shown again (after a post, say) keeps the caret where the user left it.
  if (shown != text()) {
    setText(shown);
    setCursorPosition(0);
  }
  modified_ = false;
}

void TDBEdit::TextEdited(const QString& text) {
  TDataSource* source = DataSource();
  if (source == nullptr) return;
  const int cursor = cursorPosition();
  bool editing = false;
  try {
    // Starting the edit shows the record afresh (an empty table even gets a new one), so the
    // typed text is put back afterwards.
    editing = Field() != nullptr && source->Edit();
  } catch (...) {
    Reload();
    throw;
  }
  if (!editing) {
    Reload();
    return;
  }
  if (QLineEdit::text() != text) setText(text);
  setCursorPosition(cursor);
  modified_ = true;
}

void TDBEdit::UpdateData() {
  if (!modified_) return;
  TField* field = Field();
  if (field == nullptr) return;
  field->SetAsString(text().toStdString());
  modified_ = false;
}

void TDBEdit::UpdateRecord() { UpdateData(); }

void TDBEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (event->reason() == Qt::PopupFocusReason) return;  // the edit's own context menu
  bool failed = false;
  Guarded([&] {
    try {
      UpdateData();
    } catch (...) {
      failed = true;
      throw;
    }
  });
  // A text the field refused keeps the focus, so that the user can mend it.
  if (failed && isVisible()) setFocus();
}
