#include "feeds/RSSParserUnit.h"

#include <memory>
#include <string_view>

#include "platform/base/Stream.h"
#include "platform/base/Strings.h"

TRSSParser::TRSSParser(TComponent* owner) : TComponent(owner) {
  ListedItems = new TRSSListedItemCollection(TRSSListedItem::StaticClass());
}

TRSSParser::~TRSSParser() {
  delete ListedItems;
  ListedItems = nullptr;
}

void TRSSParser::WalkNodes(TdomTreeWalker*) {}

void TRSSParser::ParseDocument() {}

void TRSSParser::ParseFile(const std::string&) {}

void TRSSParser::ParseStream(TStream* stream) {
  if (stream == nullptr) throw Exception("Cannot parse a nil stream");
  ParseText(stream);
}

namespace {

bool IsSeparator(std::string_view line) { return line.empty() || AnsiSameStr(UpToNul(line), "&&"); }

bool HoldsHttpAddress(std::string_view line) { return AnsiPos("http://", line) != 0; }

}  // namespace

void TRSSParser::ParseText(TStream* stream) {
  ListedItems->Clear();

  std::string text;
  {
    auto copy = std::make_unique<TStringStream>();
    // Sized once up front, so that a large text is not regrown chunk by chunk.
    copy->SetSize(stream->Size());
    copy->CopyFrom(stream, 0);
    text = copy->TakeDataString();
  }

  // Lines are views into the text: cutting one never copies the rest.
  std::string_view rest(text);
  std::string_view heldTitle;
  std::string_view heldLink;
  std::string_view heldDescription;
  int counter = 0;
  bool last = false;
  while (!last) {
    std::string_view line;
    const size_t lf = rest.find('\n');
    if (lf == std::string_view::npos) {
      line = rest;
      last = true;
    } else {
      line = rest.substr(0, lf);
      rest.remove_prefix(lf + 1);
    }

    if (IsSeparator(line)) {
      counter = 0;
    } else {
      if (counter == 0) {
        heldTitle = line;
      } else if (HoldsHttpAddress(line)) {
        heldLink = line;
      } else {
        heldDescription = line;
      }
      ++counter;
    }

    if (counter == 3) {
      TRSSListedItem* item = ListedItems->Add();
      item->Title = GuardMemory([&] { return std::string(heldTitle); });
      item->Description = GuardMemory([&] { return std::string(heldDescription); });
      item->Link = GuardMemory([&] { return std::string(heldLink); });
      counter = 0;
    }
  }
}
