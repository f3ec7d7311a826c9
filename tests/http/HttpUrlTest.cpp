#include <gtest/gtest.h>

#include "platform/base/Exception.h"
#include "platform/http/HttpUrl.h"

namespace {

struct UrlCase {
  const char* url;
  const char* hostField;
  const char* host;
  int port;
  const char* target;
};

TEST(HttpUrl, SplitsAddressesIntoHostPortAndTarget) {
  const UrlCase cases[] = {
      {"http://news.example.org/feed.xml", "news.example.org", "news.example.org", 80, "/feed.xml"},
      {"http://News.Example.org:8080/a/b?x=1&y=2", "News.Example.org", "News.Example.org", 8080,
       "/a/b?x=1&y=2"},
      {"http://example.org", "example.org", "example.org", 80, "/"},
      {"http://example.org:", "example.org", "example.org", 80, "/"},
      {"http://example.org?q=1", "example.org", "example.org", 80, "/?q=1"},
      {"http://example.org/a#top", "example.org", "example.org", 80, "/a"},
      {"http://example.org/a?b=c#top?x", "example.org", "example.org", 80, "/a?b=c"},
      {"http://user:secret@example.org:81/", "example.org", "example.org", 81, "/"},
      {"http://[::1]:8080/x", "[::1]", "::1", 8080, "/x"},
      {"http://[fe80::1]/", "[fe80::1]", "fe80::1", 80, "/"},
      {"example.org/rss", "example.org", "example.org", 80, "/rss"},
      {"http://example.org/a b\r\nX: 1", "example.org", "example.org", 80, "/a%20b%0D%0AX:%201"},
      {"http://example.org/caf\xC3\xA9", "example.org", "example.org", 80, "/caf%C3%A9"},
  };
  for (const UrlCase& c : cases) {
    const THttpUrl u = ParseHttpUrl(c.url);
    EXPECT_EQ(u.hostField, c.hostField) << c.url;
    EXPECT_EQ(u.host, c.host) << c.url;
    EXPECT_EQ(u.port, c.port) << c.url;
    EXPECT_EQ(u.target, c.target) << c.url;
  }
}

TEST(HttpUrl, KeepsTheSchemeAsWritten) {
  EXPECT_EQ(ParseHttpUrl("HtTpS://example.org/").scheme, "HtTpS");
  EXPECT_EQ(ParseHttpUrl("example.org/?u=http://x").scheme, "");
}

TEST(HttpUrl, RefusesAPortThatIsNotANumberInRange) {
  for (const char* url :
       {"http://example.org:http/", "http://example.org:65536/", "http://example.org:-1/"}) {
    EXPECT_THROW(ParseHttpUrl(url), EConvertError) << url;
  }
  EXPECT_EQ(ParseHttpUrl("http://example.org:65535/").port, 65535);
}

}  // namespace
