#pragma once
// How a table file names the table inside it, and how a name is written in SQL. The engine opens
// tables by these rules and the tool that writes a first site table writes by them, so that the
// two cannot drift apart.

#include <string>
#include <string_view>

// The name of the table inside the file tableName: the file's name without its folder and its
// extension ("Sites" for "data/Sites.DAT"); a dot that begins the name starts no extension.
std::string InnerTableName(std::string_view tableName);

// SQL text for an identifier: in double quotes, inner quotes doubled.
std::string QuoteIdentifier(std::string_view name);
