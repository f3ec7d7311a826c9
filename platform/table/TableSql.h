#pragma once
// The SQL texts the engine runs on a table, built in one place so that every statement names the
// table and its columns the same way. The record's key is SQLite's _rowid_. Internal to the
// table engine.

#include <string>
#include <vector>

// "SELECT _rowid_, <columns> FROM <table>", with every name quoted.
std::string SelectText(const std::string& tableName, const std::vector<std::string>& columns);
// Writes the named columns from parameters ?1..?n of the record whose key is parameter ?n+1.
std::string UpdateText(const std::string& tableName, const std::vector<std::string>& columns);
// A new record with the named columns from parameters ?1..?n, the others at their defaults.
std::string InsertText(const std::string& tableName, const std::vector<std::string>& columns);
// Deletes the record whose key is parameter ?1.
std::string DeleteText(const std::string& tableName);
