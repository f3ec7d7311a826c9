/*
 * Sets up the locale, formats strings printf-style, and compares, searches and converts text.
 * Case-insensitive comparison decodes UTF-8 one sequence at a time and folds each code point with
 * towlower. towlower depends on the character type that InitLocale sets.
 */
#include "platform/base/Strings.h"

#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <vector>

#include "platform/base/Exception.h"

void InitLocale() {
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  // When the user's locale is not UTF-8, only the character type is switched to C.UTF-8, and the
  // other categories stay as the user set them.
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

std::string Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  // A first pass with a null buffer measures the output. The copy is needed because a va_list can
  // be walked only once.
  const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out;
  if (needed > 0) {
    out.resize(static_cast<size_t>(needed));
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  }
  va_end(args);
  return out;
}

namespace {

// Decodes one UTF-8 sequence at s[i]; a byte that starts no valid sequence stands for itself in
// a private range, so that invalid text still compares byte for byte.
char32_t DecodeOne(std::string_view s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  auto invalid = [&]() {
    ++i;
    // Values above 0x10FFFF are no code points, so each invalid byte gets its own distinct value,
    // which Fold leaves unchanged.
    return static_cast<char32_t>(0x110000u + b);
  };
  if (b < 0x80) {
    ++i;
    return b;
  }
  int len;
  char32_t cp;
  if ((b & 0xE0) == 0xC0) {
    len = 2;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4;
    cp = b & 0x07;
  } else {
    return invalid();
  }
  if (i + len > s.size()) return invalid();
  for (int k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return invalid();
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, values past 0x10FFFF and surrogates. Example: C0 80 decodes to 0,
  // below the two-byte minimum of 0x80.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return invalid();
  i += len;
  return cp;
}

char32_t Fold(char32_t c) {
  if (c > 0x10FFFF) return c;
  return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
}

}  // namespace

bool AnsiSameText(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (Fold(DecodeOne(a, i)) != Fold(DecodeOne(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

std::string_view UpToNul(std::string_view s) {
  const size_t nul = s.find('\0');
  return nul == std::string_view::npos ? s : s.substr(0, nul);
}

int AnsiPos(std::string_view sub, std::string_view s) {
  sub = UpToNul(sub);
  s = UpToNul(s);
  if (sub.empty()) return 0;
  const size_t at = s.find(sub);
  // Positions count from 1, so 0 means not found, and an empty sub also gives 0.
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

int StrToInt(const std::string& s) {
  const char* p = s.c_str();
  // Leading blanks are tolerated; trailing characters are not.
  while (*p == ' ') ++p;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(p, &end, 10);
  // strtol also skips tabs and newlines, so digitsOnly requires the consumed part to hold only
  // signs and digits.
  const bool digitsOnly = end != p && std::strspn(p, "+-0123456789") == static_cast<size_t>(end - p);
  if (*p == '\0' || end == p || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX ||
      !digitsOnly || s.size() != std::strlen(s.c_str())) {
    throw EConvertError(Format(SInvalidInteger, s.c_str()));
  }
  return static_cast<int>(v);
}
