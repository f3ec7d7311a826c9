// Loading the active sites through the table engine against a bare SQLite select of the same
// rows, measured in the same run. Prints both times and their ratio (target: at most 2).

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/SiteLoading.h"
#include "feeds/RSSSourcesUnit.h"
#include "platform/table/DBISAMTable.h"

namespace {

constexpr int kSites = 10000;
// Rounds alternate between the two, and the fastest of each counts: the machine's other work
// only ever adds time.
constexpr int kRounds = 31;

void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

void MakeTable(const std::string& file) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(file.c_str(), &db), db);
  Check(sqlite3_exec(db,
                     "BEGIN; CREATE TABLE Sites (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(10),"
                     " URL VARCHAR(250), \"Update\" INTEGER, Active BOOLEAN);",
                     nullptr, nullptr, nullptr),
        db);
  sqlite3_stmt* insert = nullptr;
  Check(sqlite3_prepare_v2(db, "INSERT INTO Sites (Name, URL, \"Update\", Active) VALUES (?1, ?2, ?3, 1)", -1,
                           &insert, nullptr),
        db);
  for (int i = 0; i < kSites; ++i) {
    const std::string name = "Site " + std::to_string(i);
    const std::string url = "http://news" + std::to_string(i) + ".example.org/feeds/headlines/rss.xml";
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, url.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, 30 + i % 60);
    Check(sqlite3_step(insert), db);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db);
  sqlite3_close(db);
}

struct TPlainSource {
  std::string site, url;
  int updateFrequency;
};

// The baseline: open, select the active rows in key order, copy each into a plain record.
size_t BareSelect(const std::string& file) {
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
  sqlite3_stmt* select = nullptr;
  Check(sqlite3_prepare_v2(db, "SELECT Name, URL, \"Update\" FROM Sites WHERE Active = 1 ORDER BY ID", -1, &select,
                           nullptr),
        db);
  std::vector<TPlainSource> sources;
  while (sqlite3_step(select) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    const auto* url = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
    sources.push_back({name != nullptr ? name : "", url != nullptr ? url : "", sqlite3_column_int(select, 2)});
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
  table.SetFiltered(true);
  table.SetFilter("Active = TRUE");
  table.SetActive(true);
  table.Refresh();
  CopyActiveSites(&table, sources.RSSSourceList());
  return static_cast<size_t>(sources.RSSSourceList()->Count());
}

template <typename F>
double Millis(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  std::string folder = (std::filesystem::temp_directory_path() / "tarvis-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  folder += "/";
  const std::string file = folder + "Sites.DAT";
  MakeTable(file);

  TRSSSources sources(nullptr);
  std::vector<double> engine, bare;
  size_t engineCount = 0, bareCount = 0;
  for (int round = 0; round < kRounds; ++round) {
    engine.push_back(Millis([&] { engineCount = EngineLoad(folder, sources); }));
    bare.push_back(Millis([&] { bareCount = BareSelect(file); }));
  }
  std::filesystem::remove_all(folder);
  if (engineCount != kSites || bareCount != kSites) {
    std::fprintf(stderr, "loaded %zu and %zu sites, expected %d\n", engineCount, bareCount, kSites);
    return 1;
  }
  const double e = Fastest(engine), b = Fastest(bare);
  std::printf("load of %d active sites, fastest of %d rounds (median in brackets)\n", kSites, kRounds);
  std::printf("  table engine, start-up load: %8.2f ms (%.2f)\n", e, Median(engine));
  std::printf("  bare SQLite select:          %8.2f ms (%.2f)\n", b, Median(bare));
  std::printf("  ratio: %.2f (target <= 2)\n", e / b);
  return 0;
}
