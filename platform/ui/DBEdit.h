#pragma once
// A one-line edit that shows a field of the current record and hands its text to the field
// when the focus leaves it or the record is posted. It takes at most as many characters as the
// field holds.

#include <QLineEdit>

#include "platform/ui/DataSource.h"

class TDBEdit : public QLineEdit, public TFieldDataLink {
  Q_OBJECT

 public:
  explicit TDBEdit(QWidget* parent);

  // Whether the text was changed since it was last shown or handed over.
  bool Modified() const { return modified_; }

 protected:
  void Reload() override;
  void UpdateRecord() override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void TextEdited(const QString& text);
  // Hands a changed text to the field.
  void UpdateData();

  bool modified_ = false;
};
