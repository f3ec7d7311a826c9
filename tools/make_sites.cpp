// make_sites FILE: writes a first site table (FILE, normally Sites.DAT next to the program) with
// a few public feeds, so that a fresh build has sites to fetch. The program itself never creates
// the table. An existing FILE is never touched. The table inside is named and its name quoted by
// the engine's own rules, so that the program finds what the tool writes.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/table/TableNames.h"

namespace {

struct TSite {
  const char* name;  // at most 10 characters
  const char* url;   // plain http: the program's fetcher speaks no TLS and follows no redirect
  int update;        // minutes
};

const TSite kSites[] = {
    {"BBC News", "http://feeds.bbci.co.uk/news/rss.xml", 30},
    {"CNN", "http://rss.cnn.com/rss/edition.rss", 30},
    {"Sky News", "http://feeds.skynews.com/feeds/rss/home.xml", 60},
    {"Slashdot", "http://rss.slashdot.org/Slashdot/slashdotMain", 60},
};

bool Fill(sqlite3* db, const std::string& table) {
  const std::string t = QuoteIdentifier(table);
  const std::string schema = "BEGIN; CREATE TABLE " + t +
                             " (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" VARCHAR(10),"
                             " \"URL\" VARCHAR(250), \"Update\" INTEGER, \"Active\" BOOLEAN);";
  if (sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  sqlite3_stmt* insert = nullptr;
  const std::string sql =
      "INSERT INTO " + t + " (\"Name\", \"URL\", \"Update\", \"Active\") VALUES (?1, ?2, ?3, 1)";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) != SQLITE_OK) return false;
  bool ok = true;
  for (const TSite& s : kSites) {
    sqlite3_bind_text(insert, 1, s.name, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, s.url, -1, SQLITE_STATIC);
    sqlite3_bind_int(insert, 3, s.update);
    ok = ok && sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  return ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sites FILE\n");
    return 2;
  }
  const std::string file = argv[1];
  // O_EXCL claims the name atomically: an existing table, or one that appears meanwhile, stays.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) {
    std::perror(("make_sites: " + file).c_str());
    return 1;
  }
  close(fd);
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            Fill(db, InnerTableName(file));
  if (!ok)
    std::fprintf(stderr, "make_sites: %s: %s\n", file.c_str(),
                 db != nullptr ? sqlite3_errmsg(db) : "cannot open");
  sqlite3_close(db);
  if (!ok) {
    unlink(file.c_str());
    return 1;
  }
  return 0;
}
