#include "app/SiteLoading.h"

#include "feeds/RSSSourcesUnit.h"
#include "platform/base/Paths.h"
#include "platform/table/DBISAMTable.h"

void CopyActiveSites(TDBISAMTable* table, TRSSSourceCollection* list) {
  list->Clear();
  for (bool found = table->FindFirst(); found; found = table->FindNext()) {
    TRSSSourceItem* item = list->Add();
    item->SetSite(table->FieldByName("Name")->AsString());
    item->SetURL(table->FieldByName("URL")->AsString());
    item->SetUpdateFrequency(table->FieldByName("Update")->AsInteger());
  }
}

void LoadSitesAtStartup(TComponent* owner, TRSSSourceCollection* list) {
  auto* table = new TDBISAMTable(owner);
  try {
    table->SetDatabaseName(ExecutableFolder());
    table->SetTableName("Sites.DAT");
    table->SetFiltered(true);
    table->SetFilter("Active = TRUE");
    table->SetActive(true);
    table->Refresh();
    CopyActiveSites(table, list);
  } catch (...) {
    // The owner frees the table at its own end; until then it holds no file open.
    table->SetActive(false);
    throw;
  }
  delete table;
}
