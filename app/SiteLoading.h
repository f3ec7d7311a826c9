#pragma once
// The two loads of the active sites into the feed sources' list. Plain C++: the table engine and
// the feed components, no Qt.

class TComponent;
class TDBISAMTable;
class TRSSSourceCollection;

// Empties list, then appends one source per record that satisfies the table's filter, in the
// table's order: Site from field Name, URL from field URL, UpdateFrequency from field Update.
// The table is open, filtered on "Active = TRUE". A failure leaves the items appended so far.
void CopyActiveSites(TDBISAMTable* table, TRSSSourceCollection* list);

// Filters table, open or not, on the active sites: "Active = TRUE".
void FilterActiveSites(TDBISAMTable* table);

// Reads table, open and filtered on the active sites, afresh from its file and copies them into
// list (CopyActiveSites). Both loads end so.
void RefreshActiveSites(TDBISAMTable* table, TRSSSourceCollection* list);

// The start-up load: a table owned by owner on "Sites.DAT" in the executable's folder, filtered
// on the active sites, opened, refreshed and copied into list, then freed. When a step fails the
// table stays with owner, closed, and the failure goes on to the caller.
void LoadSitesAtStartup(TComponent* owner, TRSSSourceCollection* list);
