#include <gtest/gtest.h>

#include "util/address.h"

namespace norv::address {
namespace {

TEST(ParseUrl, NormalisesWhatTheShellCompares) {
  struct Case {
    const char* text;
    const char* serialized;
    const char* origin;
  };
  for (const Case& c : {
           Case{"HTTPS://User:Pw@EXAMPLE.com:443/a b?q=1#frag", "https://User:Pw@example.com/a%20b?q=1#frag",
                "https://example.com"},
           Case{"  http://Example.COM  ", "http://example.com/", "http://example.com"},
           Case{"\t\nhttps://a.com/x\n", "https://a.com/x", "https://a.com"},
           Case{"https://a.com:8443", "https://a.com:8443/", "https://a.com:8443"},
           Case{"http://a.com:443/", "http://a.com:443/", "http://a.com:443"},
           Case{"http://[::1]:8080/x", "http://[::1]:8080/x", "http://[::1]:8080"},
           Case{"http://[2001:DB8::1]/", "http://[2001:db8::1]/", "http://[2001:db8::1]"},
           Case{"norv://localhost/index.html", "norv://localhost/index.html", "norv://localhost"},
           Case{"https://a.com/../b/./c", "https://a.com/b/c", "https://a.com"},
           Case{"https://a.com\\path\\x?q=\\", "https://a.com/path/x?q=\\", "https://a.com"},
           Case{"http:example.com/x", "http://example.com/x", "http://example.com"},
           Case{"about:blank", "about:blank", "null"},
           Case{"ABOUT:blank?x#y", "about:blank?x#y", "null"},
           Case{"mailto:someone@example.com", "mailto:someone@example.com", "null"},
           Case{"file:///tmp/a.txt", "file:///tmp/a.txt", "null"},
       }) {
    auto url = parse_url(c.text);
    ASSERT_TRUE(url.ok()) << c.text << ": " << url.error();
    EXPECT_EQ(url.value().serialize(), c.serialized) << c.text;
    EXPECT_EQ(url.value().origin(), c.origin) << c.text;
  }
}

TEST(ParseUrl, RefusesWhatIsNoAbsoluteAddress) {
  for (const char* text : {"", "   ", "index.html", "/x", "//host/x", "https://", "https://a.com:99999/",
                           "1http://a.com", "https://a b.com/"}) {
    auto url = parse_url(text);
    EXPECT_FALSE(url.ok()) << text << " -> " << (url.ok() ? url.value().serialize() : "");
    if (!url.ok()) EXPECT_FALSE(url.error().empty());
  }
  EXPECT_EQ(parse_url("index.html").error(), "relative URL without a base");
  // A NUL byte would cut the text short for libcurl: never a shorter address.
  EXPECT_EQ(parse_url(std::string("https://a.com/x\0.evil", 21)).error(), "the address holds a NUL byte");
  EXPECT_EQ(resolve_url(parse_url("https://a.com/").value(), std::string("/x\0y", 4)).error(),
            "the address holds a NUL byte");
}

TEST(ParseUrl, DropsCredentialsAndFragmentOnRequest) {
  auto url = parse_url("https://user:secret@a.com:8443/p?q=1#top");
  ASSERT_TRUE(url.ok());
  const Url clean = url.value().without_credentials_and_fragment();
  EXPECT_EQ(clean.serialize(), "https://a.com:8443/p?q=1");
  EXPECT_EQ(url.value().user, "user");
  EXPECT_EQ(url.value().password, "secret");
  EXPECT_EQ(url.value().effective_port(), 8443);
}

TEST(ResolveUrl, ResolvesLocationsAgainstTheirBase) {
  auto base = parse_url("https://a.com/dir/file?x=1#f");
  ASSERT_TRUE(base.ok());
  struct Case {
    const char* reference;
    const char* resolved;
  };
  for (const Case& c : {Case{"other", "https://a.com/dir/other"}, Case{"../up", "https://a.com/up"},
                        Case{"/root?q", "https://a.com/root?q"}, Case{"//cdn.b.org/x", "https://cdn.b.org/x"},
                        Case{"http://C.org:80/y", "http://c.org/y"}, Case{"?z=2", "https://a.com/dir/file?z=2"},
                        Case{" next ", "https://a.com/dir/next"}, Case{"..\\win", "https://a.com/win"}}) {
    auto resolved = resolve_url(base.value(), c.reference);
    ASSERT_TRUE(resolved.ok()) << c.reference << ": " << resolved.error();
    EXPECT_EQ(resolved.value().serialize(), c.resolved) << c.reference;
  }
  auto blank = parse_url("about:blank");
  ASSERT_TRUE(blank.ok());
  EXPECT_FALSE(resolve_url(blank.value(), "x").ok());
  EXPECT_TRUE(resolve_url(blank.value(), "https://a.com").ok());
}

TEST(SameOrigin, ComparesSchemeHostAndEffectivePort) {
  const auto same = [](const char* a, const char* b) {
    return same_origin(parse_url(a).value(), parse_url(b).value());
  };
  EXPECT_TRUE(same("https://a.com/x", "https://A.com:443/y?z"));
  EXPECT_TRUE(same("https://u:p@a.com/x", "https://a.com/"));
  EXPECT_FALSE(same("https://a.com/", "http://a.com/"));
  EXPECT_FALSE(same("https://a.com/", "https://a.com:8443/"));
  EXPECT_FALSE(same("https://a.com/", "https://b.a.com/"));
  EXPECT_FALSE(same("about:blank", "about:blank"));
  EXPECT_EQ(default_port("socks5"), 1080);
  EXPECT_EQ(default_port("norv"), std::nullopt);
}

}  // namespace
}  // namespace norv::address
