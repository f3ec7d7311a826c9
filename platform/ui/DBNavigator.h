#pragma once
// A row of record buttons over a data source: previous, next, insert, delete, post and cancel,
// enabled as the table's position and state allow. Delete asks first.

#include <QWidget>
#include <array>

#include "platform/ui/DataSource.h"

class QToolButton;

enum TNavigateBtn { nbPrior, nbNext, nbInsert, nbDelete, nbPost, nbCancel };

class TDBNavigator : public QWidget, public TDataLink {
  Q_OBJECT

 public:
  explicit TDBNavigator(QWidget* parent);
  // Whether Delete asks "Delete record?" first (default on).
  bool ConfirmDelete = true;

  QToolButton* Button(TNavigateBtn which) const { return buttons_[which]; }
  // Carries out what the button does, as a click on it would.
  void BtnClick(TNavigateBtn which);

 protected:
  void resizeEvent(QResizeEvent* event) override;

  void ActiveChanged() override { UpdateButtons(); }
  void DataSetChanged() override { UpdateButtons(); }
  void DataSetScrolled() override { UpdateButtons(); }
  void EditingChanged() override { UpdateButtons(); }
  void DataSourceChanged() override { UpdateButtons(); }

 private:
  void UpdateButtons();
  void LayOut();

  std::array<QToolButton*, 6> buttons_{};
};
