#include "app/SiteLoading.h"

#include "feeds/RSSSourcesUnit.h"
#include "platform/base/Paths.h"
#include "platform/table/DBISAMTable.h"

void CopyActiveSites(TDBISAMTable* table, TRSSSourceCollection* list) {
  list->Clear();
  // The fields stay the same for the whole walk, so each is looked up once, where the first
  // record needs it: a missing one still fails at the same step.
  TField* name = nullptr;
  TField* url = nullptr;
  TField* update = nullptr;
  const auto field = [table](TField*& known, const char* fieldName) {
    if (known == nullptr) known = table->FieldByName(fieldName);
    return known;
  };
  for (bool found = table->FindFirst(); found; found = table->FindNext()) {
    TRSSSourceItem* item = list->Add();
    item->SetSite(field(name, "Name")->AsString());
    item->SetURL(field(url, "URL")->AsString());
    item->SetUpdateFrequency(field(update, "Update")->AsInteger());
  }
}

void FilterActiveSites(TDBISAMTable* table) {
  table->SetFiltered(true);
  table->SetFilter("Active = TRUE");
}

void RefreshActiveSites(TDBISAMTable* table, TRSSSourceCollection* list) {
  table->Refresh();
  CopyActiveSites(table, list);
}

void LoadSitesAtStartup(TComponent* owner, TRSSSourceCollection* list) {
  auto* table = new TDBISAMTable(owner);
  try {
    table->SetDatabaseName(ExecutableFolder());
    table->SetTableName("Sites.DAT");
    FilterActiveSites(table);
    table->SetActive(true);
    RefreshActiveSites(table, list);
  } catch (...) {
    // The owner frees the table at its own end; until then it holds no file open.
    table->SetActive(false);
    throw;
  }
  delete table;
}
