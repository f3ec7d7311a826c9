#pragma once
// String functions. The program's 8-bit strings are std::string holding UTF-8, the code page of
// this platform.

#include <cstdint>
#include <string>
#include <string_view>

// Sets the user's default locale for the process; when that locale's character set is not
// UTF-8, character classes fall back to C.UTF-8 so that case rules cover all of Unicode.
void InitLocale();

// printf-style formatting into a std::string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Whole-string comparison without regard to case under the user's locale. Every byte counts,
// an embedded NUL too; only equality is reported.
bool AnsiSameText(std::string_view a, std::string_view b);

// Whole-string comparison that heeds case under the user's locale; for the names and markers
// the program compares, the locale's rules reduce to an exact match.
inline bool AnsiSameStr(std::string_view a, std::string_view b) { return a == b; }

// Byte-wise, case-sensitive search of sub in s, each read up to its first NUL. Returns the
// 1-based position of the first match, 0 when there is none (or sub is empty).
int AnsiPos(std::string_view sub, std::string_view s);

// The part of s before its first NUL (all of s when it has none).
std::string_view UpToNul(std::string_view s);

std::string IntToStr(int64_t value);
// Decimal integer with optional sign and surrounding blanks refused; EConvertError
// "'%s' is not a valid integer value" otherwise, also on overflow.
int StrToInt(const std::string& s);
