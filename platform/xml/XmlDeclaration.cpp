#include "platform/xml/XmlDeclaration.h"

#include <iconv.h>

#include <cctype>
#include <cstring>

#include "platform/base/Strings.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over the declaration that follows its grammar and gives up on the first mismatch.
class DeclarationReader {
 public:
  explicit DeclarationReader(std::string_view text) : text_(text) {}

  size_t pos() const { return pos_; }
  bool Spaces() {
    const size_t start = pos_;
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    return pos_ > start;
  }
  bool Literal(std::string_view s) {
    if (text_.substr(pos_, s.size()) != s) return false;
    pos_ += s.size();
    return true;
  }
  // S? '=' S? then a quoted value whose characters satisfy ok(index, c).
  template <typename Ok>
  bool QuotedValue(std::string& value, Ok ok) {
    Spaces();
    if (!Literal("=")) return false;
    Spaces();
    if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) return false;
    const char quote = text_[pos_++];
    const size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != quote) {
      if (!ok(pos_ - start, text_[pos_])) return false;
      ++pos_;
    }
    if (pos_ >= text_.size()) return false;
    value.assign(text_.substr(start, pos_ - start));
    ++pos_;
    return true;
  }
  // S name, leaving the cursor where it was when the name does not follow.
  bool Attribute(std::string_view name) {
    const size_t start = pos_;
    if (Spaces() && Literal(name)) return true;
    pos_ = start;
    return false;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// Encoding names that feeds declare and iconv does not know, each with the name iconv uses.
struct EncodingAlias {
  const char* name;
  const char* iconvName;
};
constexpr EncodingAlias kAliases[] = {
    {"Latin-1", "ISO-8859-1"},  {"Latin-2", "ISO-8859-2"},         {"Latin-3", "ISO-8859-3"},
    {"Latin-4", "ISO-8859-4"},  {"Cyrillic", "ISO-8859-5"},        {"Arabic", "ISO-8859-6"},
    {"Greek", "ISO-8859-7"},    {"Hebrew", "ISO-8859-8"},          {"Latin-5", "ISO-8859-9"},
    {"Latin-6", "ISO-8859-10"}, {"Latin-7", "ISO-8859-13"},        {"Latin-8", "ISO-8859-14"},
    {"Latin-9", "ISO-8859-15"}, {"cp10000_MacRoman", "MACINTOSH"},
};

bool IsUtf8Name(std::string_view name) { return AnsiSameText(name, "UTF-8") || AnsiSameText(name, "UTF8"); }

// True when iconv converts name to UTF-8 and leaves the declaration's ASCII bytes as they are. A
// name like UTF-16 or an EBCDIC page, written in ASCII, cannot be the truth about these bytes; such
// a document is read as UTF-8, like one whose encoding is unknown.
bool UsableEncoding(const std::string& name, std::string_view asciiSample) {
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(asciiSample);
  std::string out(in.size() * 4 + 16, '\0');
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  return rc != static_cast<size_t>(-1) && inLeft == 0 &&
         std::string_view(out.data(), out.size() - outLeft) == asciiSample;
}

// Per thread, so that parsers on other threads neither race on it nor blur a test's count.
thread_local size_t bytesSearched = 0;

}  // namespace

XmlDeclaration ReadXmlDeclaration(std::string_view text) {
  XmlDeclaration result;
  DeclarationReader r(text);
  if (!r.Literal("<?xml")) return result;
  std::string version;
  if (!r.Attribute("version") ||
      !r.QuotedValue(version, [](size_t, char c) { return IsDigit(c) || c == '.'; }) || version.size() < 3 ||
      version.compare(0, 2, "1.") != 0 || version.find('.', 2) != std::string::npos) {
    return result;
  }
  if (r.Attribute("encoding")) {
    const bool ok = r.QuotedValue(result.encoding, [](size_t i, char c) {
      return IsAsciiLetter(c) || (i > 0 && (IsDigit(c) || c == '.' || c == '_' || c == '-'));
    });
    if (!ok || result.encoding.empty()) return result;
  }
  if (r.Attribute("standalone")) {
    result.standaloneAt = r.pos() - std::strlen("standalone");
    std::string value;
    if (!r.QuotedValue(value, [](size_t, char) { return true; }) || (value != "yes" && value != "no")) {
      return result;
    }
    result.standaloneLength = r.pos() - result.standaloneAt;
  }
  r.Spaces();
  if (!r.Literal("?>")) return result;
  result.end = r.pos();
  result.found = true;
  return result;
}

size_t FindDeclarationEnd(std::string_view text, std::string_view what, size_t from) {
  const size_t at = text.find(what, from);
  const size_t stop = at == std::string_view::npos ? text.size() : at + what.size();
  if (stop > from) bytesSearched += stop - from;
  return at;
}

size_t DeclarationBytesSearched() { return bytesSearched; }

XmlEncodingChoice ChooseXmlEncoding(std::string_view prefix) {
  XmlEncodingChoice choice;
  auto startsWith = [&](std::string_view bytes) { return prefix.substr(0, bytes.size()) == bytes; };
  if (startsWith("\xFF\xFE")) return {"UTF-16LE", 2};
  if (startsWith("\xFE\xFF")) return {"UTF-16BE", 2};
  if (startsWith("\xEF\xBB\xBF")) return {"", 3};

  const XmlDeclaration declaration = ReadXmlDeclaration(prefix);
  if (!declaration.found || declaration.encoding.empty() || IsUtf8Name(declaration.encoding)) return choice;
  std::string name = declaration.encoding;
  for (const EncodingAlias& alias : kAliases) {
    if (AnsiSameText(name, alias.name)) name = alias.iconvName;
  }
  // EncName admits no '/', so iconv's suffixes (which would drop bad bytes) cannot be named here.
  if (UsableEncoding(name, prefix.substr(0, declaration.end))) choice.iconvName = name;
  return choice;
}
