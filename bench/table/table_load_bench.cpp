// Loading the active sites through the table engine against a bare SQLite select of the same
// rows into plain records (target: at most 2 times the bare select), warm (again and again in one
// process) and cold (the first load in a fresh process, which also pays for paging in the code
// and growing the heap). Rounds run in turns; each side's median counts.

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/SiteLoading.h"
#include "bench/FreshProcess.h"
#include "bench/SitesTable.h"
#include "bench/Timing.h"
#include "feeds/RSSSourcesUnit.h"
#include "platform/table/DBISAMTable.h"

namespace {

constexpr int kSites = 10000;
constexpr int kWarmRounds = 31;
constexpr int kColdRounds = 15;

void CheckSqlite(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

struct TPlainSource {
  std::string site, url;
  int updateFrequency;
};

// The baseline: open, select the active rows in key order, copy each into a plain record.
size_t BareSelect(const std::string& file) {
  sqlite3* db = nullptr;
  CheckSqlite(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
  sqlite3_stmt* select = nullptr;
  CheckSqlite(sqlite3_prepare_v2(db, "SELECT Name, URL, \"Update\" FROM Sites WHERE Active = 1 ORDER BY ID",
                                 -1, &select, nullptr),
              db);
  std::vector<TPlainSource> sources;
  while (sqlite3_step(select) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    const auto* url = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
    sources.push_back(
        {name != nullptr ? name : "", url != nullptr ? url : "", sqlite3_column_int(select, 2)});
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return sources.size();
}

// The start-up load's steps on a table in folder.
size_t EngineLoad(const std::string& folder, TRSSSources& sources) {
  TDBISAMTable table(nullptr);
  table.SetDatabaseName(folder);
  table.SetTableName("Sites.DAT");
  FilterActiveSites(&table);
  table.SetActive(true);
  RefreshActiveSites(&table, sources.RSSSourceList());
  return static_cast<size_t>(sources.RSSSourceList()->Count());
}

void CheckCount(size_t count) {
  if (count != kSites) {
    std::fprintf(stderr, "loaded %zu sites, expected %d\n", count, kSites);
    std::exit(1);
  }
}

// Child mode: one load in this fresh process; prints its milliseconds.
int ColdChild(const std::string& side, const std::string& folder) {
  TRSSSources sources(nullptr);
  size_t count = 0;
  const double seconds = side == "engine" ? Seconds([&] { count = EngineLoad(folder, sources); })
                                          : Seconds([&] { count = BareSelect(folder + "Sites.DAT"); });
  CheckCount(count);
  ReportFigure("ms", seconds * 1e3);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--cold") == 0) return ColdChild(argv[2], argv[3]);

  const TempFolder folder;
  const std::string file = folder.File("Sites.DAT");
  MakeActiveSites(folder, kSites);

  TRSSSources sources(nullptr);
  const std::vector<double> warm = MediansInTurns(
      kWarmRounds, {
                       [&] { return Seconds([&] { CheckCount(EngineLoad(folder.Path(), sources)); }) * 1e3; },
                       [&] { return Seconds([&] { CheckCount(BareSelect(file)); }) * 1e3; },
                   });
  const std::string self = SelfPath();
  const auto cold = [&](const char* side) {
    return FigureOf(RunFresh(self, {"--cold", side, folder.Path()}), "ms");
  };
  const std::vector<double> fresh = MediansInTurns(kColdRounds, {
                                                                    [&] { return cold("engine"); },
                                                                    [&] { return cold("bare"); },
                                                                });

  std::printf("load of %d active sites, medians of rounds in turns\n", kSites);
  std::printf("  warm, %d rounds in one process:\n", kWarmRounds);
  std::printf("    table engine, start-up load: %8.2f ms\n", warm[0]);
  std::printf("    bare SQLite select:          %8.2f ms\n", warm[1]);
  std::printf("  cold, first load in a fresh process, %d rounds:\n", kColdRounds);
  std::printf("    table engine, start-up load: %8.2f ms\n", fresh[0]);
  std::printf("    bare SQLite select:          %8.2f ms\n", fresh[1]);
  Target("engine / bare select, warm", warm[0] / warm[1], 2.0);
  Target("engine / bare select, cold", fresh[0] / fresh[1], 2.0);
  return 0;
}
