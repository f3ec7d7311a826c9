#include "platform/ui/DBCheckBox.h"

#include "platform/base/Strings.h"
#include "platform/ui/Application.h"

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent) {
  // Tristate only so that NULL can be shown; nextCheckState never moves to it.
  setTristate(true);
  Reload();
}

void TDBCheckBox::Reload() {
  TField* field = Field();
  Qt::CheckState state = Qt::PartiallyChecked;
  if (field != nullptr && !field->IsNull()) {
    if (field->DataType() == ftBoolean) {
      state = field->AsBoolean() ? Qt::Checked : Qt::Unchecked;
    } else {
      const std::string text = field->AsString();
      if (AnsiSameText(text, ValueChecked))
        state = Qt::Checked;
      else if (AnsiSameText(text, ValueUnchecked))
        state = Qt::Unchecked;
    }
  }
  setCheckState(state);
}

void TDBCheckBox::nextCheckState() {
  Guarded([this] {
    TField* field = Field();
    if (field == nullptr || field->ReadOnly() || DataSource() == nullptr) return;
    const bool tick = checkState() != Qt::Checked;
    if (!DataSource()->Edit()) return;
    field = Field();  // starting the edit may have brought a new record
    if (field == nullptr) return;
    if (field->DataType() == ftBoolean)
      field->SetAsBoolean(tick);
    else
      field->SetAsString(tick ? ValueChecked : ValueUnchecked);
    // The field's change notice normally shows the new state; make sure it does.
    Reload();
  });
}
