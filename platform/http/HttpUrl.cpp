#include "platform/http/HttpUrl.h"

#include <cctype>

#include "platform/base/Exception.h"
#include "platform/base/Strings.h"

namespace {

bool IsSchemeText(const std::string& s) {
  if (s.empty() || std::isalpha(static_cast<unsigned char>(s[0])) == 0) return false;
  for (const unsigned char c : s) {
    if (std::isalnum(c) == 0 && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

uint16_t ParsePort(const std::string& text) {
  if (text.empty()) return 80;
  if (text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(text) > 65535) {
    throw EConvertError(Format("'%s' is not a valid port number", text.c_str()));
  }
  return static_cast<uint16_t>(std::stoi(text));
}

// Blanks, control bytes and bytes beyond ASCII cannot stand in a request line: a space would
// end the target early and a line break would let the address write request headers of its
// own. They go as percent escapes, as browsers send them; every other byte goes as written.
std::string EscapeTarget(const std::string& target) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(target.size());
  for (const unsigned char c : target) {
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

THttpUrl ParseHttpUrl(const std::string& url) {
  THttpUrl result;
  std::string rest = url;
  const size_t schemeEnd = url.find("://");
  if (schemeEnd != std::string::npos && IsSchemeText(url.substr(0, schemeEnd))) {
    result.scheme = url.substr(0, schemeEnd);
    rest = url.substr(schemeEnd + 3);
  }
  // The fragment belongs to the reader of the document, never to the server.
  rest = rest.substr(0, rest.find('#'));

  const size_t authorityEnd = rest.find_first_of("/?");
  std::string authority = rest.substr(0, authorityEnd);
  std::string target = authorityEnd == std::string::npos ? std::string() : rest.substr(authorityEnd);
  // An address that ends at the host, or goes on with its query, asks for the root.
  result.target = EscapeTarget(target.starts_with('/') ? target : "/" + target);

  // Credentials in the address are dropped: the client sends no authentication.
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) authority.erase(0, at + 1);

  std::string portText;
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    const size_t hostEnd = close == std::string::npos ? authority.size() : close + 1;
    result.hostField = authority.substr(0, hostEnd);
    result.host = authority.substr(1, hostEnd - (close == std::string::npos ? 1 : 2));
    if (hostEnd < authority.size() && authority[hostEnd] == ':') portText = authority.substr(hostEnd + 1);
  } else {
    const size_t colon = authority.find(':');
    result.hostField = authority.substr(0, colon);
    result.host = result.hostField;
    if (colon != std::string::npos) portText = authority.substr(colon + 1);
  }
  result.port = ParsePort(portText);
  return result;
}
