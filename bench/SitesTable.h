#pragma once
// A site table of many active sites for the benchmarks, in a temporary folder, in the layout the
// program reads.

#include <string>

#include "testkit/SitesFile.h"

// Writes Sites.DAT in folder with count active sites.
inline void MakeActiveSites(const TempFolder& folder, int count) {
  MakeSitesTable(folder, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " +
                             std::to_string(count) +
                             ") INSERT INTO Sites (Name, URL, \"Update\", Active) SELECT 'Site ' || i,"
                             " 'http://news' || i || '.example.org/feeds/headlines/rss.xml', 30 + i % 60, 1"
                             " FROM n WHERE " +
                             std::to_string(count) + " > 0");
}
