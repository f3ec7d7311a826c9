#pragma once
// The parser's items as plain values, so that tests compare whole lists at once.

#include <ostream>
#include <string>
#include <vector>

#include "feeds/RSSParserUnit.h"

struct Item {
  std::string title, link, description;
  bool operator==(const Item&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Item& i) {
  return os << "(" << i.title << "; " << i.link << "; " << i.description << ")";
}

inline std::vector<Item> Items(const TRSSParser& parser) {
  std::vector<Item> out;
  for (int i = 0; i < parser.ListedItems->Count(); ++i) {
    const TRSSListedItem* it = parser.ListedItems->GetItem(i);
    out.push_back({it->Title, it->Link, it->Description});
  }
  return out;
}
