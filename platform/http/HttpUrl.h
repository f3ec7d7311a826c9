#pragma once
// A URL as the HTTP client needs it: where to connect and what to ask for.

#include <cstdint>
#include <string>

struct THttpUrl {
  std::string scheme;     // the text before "://", empty when the URL has none
  std::string hostField;  // the host as written, brackets of an IPv6 literal kept: the Host header
  std::string host;       // the name or address to connect to
  uint16_t port = 80;
  std::string target;  // path and query, "/" for an empty path; no fragment
};

// Splits url; raises EConvertError for a port that is not a number from 0 to 65535.
THttpUrl ParseHttpUrl(const std::string& url);
