#pragma once
// A check box over a boolean field of the current record: ticked for true, empty for false,
// greyed for NULL. A click ticks an empty or greyed box and empties a ticked one, writing the
// field at once; a click never produces the greyed state.

#include <QCheckBox>
#include <string>

#include "platform/ui/DataSource.h"

class TDBCheckBox : public QCheckBox, public TFieldDataLink {
  Q_OBJECT

 public:
  explicit TDBCheckBox(QWidget* parent);

  // The texts that stand for ticked and empty in a field that is not boolean.
  std::string ValueChecked = "True";
  std::string ValueUnchecked = "False";

 protected:
  void Reload() override;
  void nextCheckState() override;
};
