// The page fetcher against a loopback server: the raw requests byte for
// byte, cookies, bodies and their conversions, proxies, TLS, time-outs; and
// the address and marker operations on their own.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/page_fetcher.h"
#include "testsupport/http_server.h"

namespace {

// Both constants end in CR LF, so finding one in a request also proves that the header line ends
// there and carries nothing after the expected text.
const char kAgentLine[] = "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n";
const char kAcceptLine[] =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";

// The iterator pair copies the whole buffer, zero bytes included, so a body such as "a\0b" keeps
// its length of 3 for comparison.
std::string Text(const ui::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Works on its own copy of the string. The cast to unsigned char is needed because the GBK bytes
// above 0x7F are negative in a signed char, and tolower is undefined for such values.
std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

// The request up to and including its blank line.
std::string Head(const std::string& request) { return request.substr(0, request.find("\r\n\r\n") + 4); }

// Gives everything after the first blank line. A request without a blank line gives an empty
// string, the same as a request with no body.
std::string Body(const std::string& request) {
  size_t end = request.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : request.substr(end + 4);
}

// The header lines of that name (any letter case), each without its CR LF.
std::vector<std::string> HeaderLines(const std::string& request, const std::string& name) {
  std::vector<std::string> found;
  std::string head = Head(request);
  // Starts behind the request line and walks line by line. The head ends with its blank line, so
  // the last round sees an empty line at size - 2, matches nothing, and moves from to head.size(),
  // which ends the loop.
  for (size_t from = head.find("\r\n") + 2; from < head.size();) {
    size_t eol = head.find("\r\n", from);
    std::string line = head.substr(from, eol - from);
    // The colon is part of the comparison, so a name does not match a longer one that starts with
    // it: for "Accept", the first 7 characters of "Accept-Language: zh-cn" are "accept-", not
    // "accept:".
    if (Lower(line.substr(0, name.size() + 1)) == Lower(name) + ":") found.push_back(line);
    from = eol + 2;
  }
  return found;
}

// A loopback port with nothing listening on it.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  // The steady clock never steps back, so a change of the system time during a slow fetch cannot
  // spoil the measured limits.
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Bytes 0..255 over and over, with a mark every KB so a lost or repeated
// piece shows.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  // As 7 is odd, i * 7 cut to one byte runs through all 256 values before repeating: s[1] is 7,
  // s[37] is 259 - 256 = 3. Without the mark every KB would start with 0; with it s[1024] is 1 and
  // s[2048] is 2. The marks themselves start over after 256 KB.
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i % 1024 == 0 ? i / 1024 : i * 7);
  return s;
}

// Sets the body and leaves the other fields at their defaults; tests that need a status, headers,
// framing or a delay change those on the result before passing it to Serve.
drive::Resource Page(std::string body) {
  drive::Resource r;
  r.body = std::move(body);
  return r;
}

// Googletest builds a new fixture object for each TEST_F, so every test begins with its own server
// and an empty list of requests, and counts of requests need no reset.
class Fetcher : public ::testing::Test {
 protected:
  // Gives the one request the test expects. It uses EXPECT because the ASSERT macros cannot be
  // used in a function that returns a value; with no request it returns an empty string, so the
  // caller's own checks fail instead of reading past the end of the list.
  std::string Only() {
    auto requests = server_.Requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? std::string() : requests.back();
  }
  drive::LoopbackServer server_;
};

// ---- the address operations ----

TEST(Address, HostPathAndPortFollowTheAddress) {
  // The host is lower-cased and keeps its port text, while the path keeps its letter case and its
  // query; an address that ends at the host gets the path "/". The port is 80 when none is
  // written, and 0 for every https address here, even with 8443 written out. TargetOf, tested
  // below, is what gives https a usable port.
  struct Case {
    std::string address, host, path;
    int port;
  } cases[] = {
      {"http://WWW.Example.COM/Dir/Page.asp?Q=1&r=A", "www.example.com", "/Dir/Page.asp?Q=1&r=A", 80},
      {"http://www.a.com", "www.a.com", "/", 80},
      {"http://www.a.com/", "www.a.com", "/", 80},
      {"http://www.a.com:8080/x", "www.a.com:8080", "/x", 8080},
      {"https://www.a.com/x", "www.a.com", "/x", 0},
      {"https://www.a.com:8443/x", "www.a.com:8443", "/x", 0},
      {"www.a.com:81/x", "www.a.com:81", "/x", 81},
      {"www.a.com", "www.a.com", "/", 80},
      {"HTTP://a.com:90/", "http:", "//a.com:90/", 90},  // only a lower-case scheme is taken off
      {"http://a.com/?u=http://b.com/c", "a.com", "/?u=http://b.com/c", 80},
      {"http://a.com:/", "a.com:", "/", 0},
      // 丄 is 0x81 0x41: its second byte is no capital A to lower.
      {"http://X丄Y.com/路径", "x丄y.com", "/路径", 80},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::UrlHost(c.address), c.host) << c.address;
    EXPECT_EQ(core::UrlPath(c.address), c.path) << c.address;
    EXPECT_EQ(core::UrlPort(c.address), c.port) << c.address;
  }
}

TEST(Address, HttpsGoesToItsOwnPortOrFourFortyThree) {
  struct Case {
    std::string address, server;
    int port;
    bool secure;
  } cases[] = {
      {"https://www.a.com/x", "www.a.com", 443, true},      {"https://WWW.A.com:8443/x", "www.a.com", 8443, true},
      {"https://a.com:", "a.com", 443, true},               {"http://www.a.com:8080/x", "www.a.com", 8080, false},
      {"http://www.a.com/x", "www.a.com", 80, false},       {"http://a.com:0/", "a.com", 80, false},
  };
  for (const auto& c : cases) {
    core::ConnectionTarget t = core::TargetOf(c.address);
    EXPECT_EQ(t.server, c.server) << c.address;
    EXPECT_EQ(t.port, c.port) << c.address;
    EXPECT_EQ(t.secure, c.secure) << c.address;
  }
}

// The result is empty when either marker is not found and also when nothing stands between them,
// so a caller cannot tell these cases apart. Of several pairs the first counts. A plain byte
// search would go wrong on GBK text: in "[ab丂c@]" it would stop at the second byte of 丂 and return
// "ab" with half a character.
TEST(Extract, CutsBetweenMarkersStepsOverDoubleByteCharacters) {
  struct Case {
    std::string text, start, end;
    bool ignore_case;
    std::string result;
  } cases[] = {
      {"x[ab]y", "[", "]", false, "ab"},
      {"x[ab", "[", "]", false, ""},
      {"x[]y", "[", "]", false, ""},
      {"xab]y", "[", "]", false, ""},
      {"xaby", "[", "]", false, ""},
      {"x[", "[", "]", false, ""},
      {"]x[ab]", "[", "]", false, "ab"},  // the end marker is looked for after the start
      {"<v>1</v><v>2</v>", "<v>", "</v>", false, "1"},
      {"版本：<ver>1.09</ver>", "<ver>", "</ver>", false, "1.09"},
      {"【中文】", "【", "】", false, "中文"},
      // 乕 is 0x81 0x5B: its second byte is no "[".
      {"乕x[y]", "[", "]", false, "y"},
      // 丂 is 0x81 0x40: the end marker "@" is not its second byte.
      {"[ab丂c@]", "[", "@", false, "ab丂c"},
      {"<TITLE>t</TITLE>", "<title>", "</title>", true, "t"},
      {"<TITLE>t</TITLE>", "<title>", "</title>", false, ""},
      // 丄 (0x81 0x41) and 乤 (0x81 0x61) differ only in a letter-like byte: never folded.
      {"<乤>v</乤>", "<丄>", "</丄>", true, ""},
      {"<乤>v</乤>", "<乤>", "</乤>", true, "v"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(core::ExtractBetween(c.text, c.start, c.end, c.ignore_case), c.result) << c.text << " " << c.start << c.end;
}

TEST(Cookies, SetCookieLinesGiveNameAndDataWithAttributes) {
  // Covers the parsing rules: the header name matches in any letter case but must begin the line,
  // so X-Set-Cookie is passed over; the first "=" divides name from data, so later ones stay in
  // the data; a line without "=" yields no cookie. Of the five lines that look like cookies, three
  // remain.
  std::string raw =
      "HTTP/1.1 200 OK\r\n"
      "Set-Cookie: sid=abc; path=/; expires=Wed, 01 Jan 2031 00:00:00 GMT\r\n"
      "Content-Type: text/html\r\n"
      "set-cookie: 名字=值=2\r\n"
      "X-Set-Cookie: no=1\r\n"
      "Set-Cookie: noequals\r\n"
      "SET-COOKIE: last=z\r\n\r\n";
  auto cookies = core::ResponseCookies(raw);
  // ASSERT rather than EXPECT, because the checks below index the first three elements.
  ASSERT_EQ(cookies.size(), 3u);
  EXPECT_EQ(cookies[0].name, "sid");
  EXPECT_EQ(cookies[0].data, "abc; path=/; expires=Wed, 01 Jan 2031 00:00:00 GMT");
  EXPECT_EQ(cookies[1].name, "名字");
  EXPECT_EQ(cookies[1].data, "值=2");
  EXPECT_EQ(cookies[2].name, "last");
  EXPECT_EQ(cookies[2].data, "z");
  EXPECT_TRUE(core::ResponseCookies("HTTP/1.1 200 OK\r\n\r\n").empty());
}

// ---- requests as the server sees them ----

TEST_F(Fetcher, GetSendsTheFixedLinesAfterTheClientsOwn) {
  server_.Serve("/page", Page("the body"));
  // The character 中 must reach the request line as its raw GBK bytes, not percent-encoded. The
  // page is registered as "/page" alone and is still served for an address with a query.
  std::string address = server_.Url("/page?q=1&w=中");
  EXPECT_EQ(Text(core::FetchPage(core::FetchRequest(address))), "the body");
  std::string request = Only();
  // Searching backwards from position 0 can match only at position 0, so this is a test for a
  // prefix. The same form is used for the request lines in the other tests.
  EXPECT_EQ(request.rfind("GET /page?q=1&w=中 HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_EQ(HeaderLines(request, "Host"), std::vector<std::string>{"Host: 127.0.0.1:" + std::to_string(server_.port())});
  EXPECT_NE(request.find(kAgentLine), std::string::npos) << request;
  // The completed lines in their order, one each.
  std::string ours = std::string(kAcceptLine) + "Referer: " + address + "\r\nAccept-Language: zh-cn\r\n";
  // One joined string is searched for, which proves at once that the three lines are present, in
  // this order, and with nothing between them.
  EXPECT_NE(request.find(ours), std::string::npos) << request;
  EXPECT_EQ(HeaderLines(request, "Accept").size(), 1u);
  EXPECT_TRUE(HeaderLines(request, "Content-Type").empty());
  EXPECT_TRUE(Body(request).empty());
}

TEST_F(Fetcher, AnAddressWithoutSchemeGetsHttpInFront) {
  server_.Serve("/x", Page("x"));
  std::string bare = "127.0.0.1:" + std::to_string(server_.port()) + "/x";
  EXPECT_EQ(Text(core::FetchPage(core::FetchRequest(bare).WithMethod("GET"))), "x");
  EXPECT_EQ(HeaderLines(Only(), "Referer"), std::vector<std::string>{"Referer: http://" + bare});
  // A scheme in capitals is still the scheme, not the start of a host name.
  drive::LoopbackServer other;
  // UrlHost takes "http:" for the host of such an address, but FetchPage must still connect to the
  // right server. The page is not registered, so the server's standard answer is expected.
  std::string capitals = "HTTP://127.0.0.1:" + std::to_string(other.port()) + "/C";
  EXPECT_EQ(Text(core::FetchPage(core::FetchRequest(capitals).WithMethod("GET"))), "<html>hello</html>\r\n");
  ASSERT_EQ(other.Requests().size(), 1u);
  EXPECT_EQ(other.Requests()[0].rfind("GET /C HTTP/1.1\r\n", 0), 0u) << other.Requests()[0];
}

// A null pointer in the table means that the default line is expected. Each comparison is with a
// list of exactly one line, so it also fails if the default were sent beside the caller's line.
TEST_F(Fetcher, CallersLinesReplaceTheDefaultsInAnyLetterCase) {
  struct Case {
    std::string lines;
    const char *accept, *referer, *language;  // the line expected for each
  } cases[] = {
      {"accept: text/plain\r\n", "accept: text/plain", nullptr, "Accept-Language: zh-cn"},
      {"REFERER: http://elsewhere/\r\n", nullptr, "REFERER: http://elsewhere/", "Accept-Language: zh-cn"},
      {"Accept-language: en\r\n", nullptr, nullptr, "Accept-language: en"},
      {"X-Extra: 1\r\nACCEPT-LANGUAGE: fr\r\naccept: */*\r\nReferer: r\r\n", "accept: */*", "Referer: r",
       "ACCEPT-LANGUAGE: fr"},
  };
  for (const auto& c : cases) {
    // A new server for each case, so that Requests()[0] belongs to this case and the count of 1
    // holds.
    drive::LoopbackServer server;
    std::string address = server.Url("/h");
    core::FetchPage(core::FetchRequest(address).WithMethod("GET").WithHeaderLines(c.lines));
    ASSERT_EQ(server.Requests().size(), 1u) << c.lines;
    std::string request = server.Requests()[0];
    auto accept = HeaderLines(request, "Accept"), referer = HeaderLines(request, "Referer"),
         language = HeaderLines(request, "Accept-Language");
    // HeaderLines returns lines without CR LF, so the last two characters of the constant are cut
    // off before comparing.
    EXPECT_EQ(accept, std::vector<std::string>{c.accept ? c.accept : std::string(kAcceptLine, strlen(kAcceptLine) - 2)})
        << request;
    EXPECT_EQ(referer, std::vector<std::string>{c.referer ? c.referer : "Referer: " + address}) << request;
    EXPECT_EQ(language, std::vector<std::string>{c.language}) << request;
    EXPECT_NE(request.find(c.lines), std::string::npos) << "the caller's lines go as given\n" << request;
  }
}

TEST_F(Fetcher, GbkInHeaderLinesReachesTheServerUnchanged) {
  core::FetchPage(core::FetchRequest(server_.Url("/g")).WithMethod("GET").WithHeaderLines("X-Name: 中文名\r\n"));
  EXPECT_EQ(HeaderLines(Only(), "X-Name"), std::vector<std::string>{"X-Name: 中文名"});
}

TEST_F(Fetcher, PostSendsFormTypeAndLengthOnlyWithABody) {
  // Three requests in a row, told apart by their place in the server's list: a body in capitals
  // POST, no body in lower case, and a body with extra header lines in mixed case. All three
  // spellings must be recognised as POST.
  core::FetchPage(core::FetchRequest(server_.Url("/form")).WithMethod("POST").WithBody("a=1"));
  core::FetchPage(core::FetchRequest(server_.Url("/form")).WithMethod("post"));
  core::FetchPage(core::FetchRequest(server_.Url("/form")).WithMethod("Post").WithHeaderLines("X-A: 1\r\n").WithBody("名=值&b=2"));
  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 3u);

  EXPECT_EQ(requests[0].rfind("POST /form HTTP/1.1\r\n", 0), 0u) << requests[0];
  EXPECT_EQ(HeaderLines(requests[0], "Content-Type"),
            std::vector<std::string>{"Content-Type: application/x-www-form-urlencoded"});
  EXPECT_EQ(HeaderLines(requests[0], "Content-Length"), std::vector<std::string>{"Content-Length: 3"});
  EXPECT_NE(requests[0].find("Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
            std::string::npos)
      << "the form lines follow the completed lines\n" << requests[0];
  EXPECT_EQ(Body(requests[0]), "a=1");

  EXPECT_EQ(requests[1].rfind("post /form HTTP/1.1\r\n", 0), 0u) << "the method goes as given\n" << requests[1];
  EXPECT_TRUE(HeaderLines(requests[1], "Content-Type").empty()) << requests[1];
  // The loop accepts both outcomes: no Content-Length line at all, or one that says 0.
  for (const auto& line : HeaderLines(requests[1], "Content-Length"))
    EXPECT_EQ(line, "Content-Length: 0") << "only the client's own zero, if any";
  EXPECT_TRUE(Body(requests[1]).empty());

  // The length counts bytes, not characters: 名 and 值 take two each in GBK, and "=", "&", "b", "=",
  // "2" one each, which makes 9.
  EXPECT_EQ(HeaderLines(requests[2], "Content-Length"), std::vector<std::string>{"Content-Length: 9"});
  EXPECT_EQ(Body(requests[2]), "名=值&b=2");
}

// The POST tester's method box: each method goes as given, with the body's
// bytes where the method takes one.
TEST_F(Fetcher, TheSevenMethodsAreSentAndThoseWithABodyCarryIt) {
  // UTF-8 JSON, a zero byte and a control byte: every byte as it is.
  const char kBody[] = "{\"n\":\"\xE4\xB8\xAD\"}\0\x01";
  const std::string body(kBody, sizeof(kBody) - 1);
  const struct {
    const char* method;
    bool body;
  } methods[] = {{"GET", false},    {"HEAD", false},  {"POST", true},   {"put", true},
                 {"PATCH", true},   {"DELETE", true}, {"OPTIONS", true}};
  for (const auto& m : methods) {
    drive::LoopbackServer server;
    core::FetchPage(core::FetchRequest(server.Url("/m?x=1")).WithMethod(m.method).WithBody(body));
    ASSERT_EQ(server.Requests().size(), 1u) << m.method;
    const std::string request = server.Requests()[0];
    EXPECT_EQ(request.rfind(std::string(m.method) + " /m?x=1 HTTP/1.1\r\n", 0), 0u) << request;
    if (m.body) {
      EXPECT_EQ(Body(request), body) << m.method;
      EXPECT_EQ(HeaderLines(request, "Content-Length"),
                std::vector<std::string>{"Content-Length: " + std::to_string(body.size())})
          << m.method;
      EXPECT_EQ(HeaderLines(request, "Content-Type"),
                std::vector<std::string>{"Content-Type: application/x-www-form-urlencoded"})
          << m.method;
    } else {
      EXPECT_TRUE(Body(request).empty()) << m.method;
      EXPECT_TRUE(HeaderLines(request, "Content-Type").empty()) << m.method;
    }
  }
}

// curl's ways with -H, which a pasted command brings: a Content-Type of the
// caller's stands in for the form's, "Name:" sends no such header (not even
// a default) and "Name;" sends it empty.
TEST_F(Fetcher, HeaderLinesNameTheBodysTypeOrLeaveHeadersOut) {
  const struct {
    std::string lines;
    std::vector<std::string> content_type, referer, empty;
  } cases[] = {
      {"Content-Type: application/json\r\n", {"Content-Type: application/json"}, {"Referer: "}, {}},
      {"content-type: text/plain\r\nX-A: 1\r\n", {"content-type: text/plain"}, {"Referer: "}, {}},
      {"Content-Type:\r\nReferer:\r\n", {}, {}, {}},
      {"X-Empty;\r\nReferer: r\r\n", {"Content-Type: application/x-www-form-urlencoded"}, {"Referer: r"},
       {"X-Empty:"}},
  };
  for (const auto& c : cases) {
    drive::LoopbackServer server;
    const std::string address = server.Url("/t");
    core::FetchPage(core::FetchRequest(address).WithMethod("POST").WithHeaderLines(c.lines).WithBody("{}"));
    ASSERT_EQ(server.Requests().size(), 1u) << c.lines;
    const std::string request = server.Requests()[0];
    EXPECT_EQ(HeaderLines(request, "Content-Type"), c.content_type) << request;
    std::vector<std::string> referer = c.referer;
    if (referer == std::vector<std::string>{"Referer: "}) referer[0] += address;
    EXPECT_EQ(HeaderLines(request, "Referer"), referer) << request;
    std::vector<std::string> empty = HeaderLines(request, "X-Empty");
    for (std::string& line : empty) line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_EQ(empty, c.empty) << request;
    EXPECT_EQ(Body(request), "{}");
  }
}

// A header box's last line, typed without Enter after it, is a line of its
// own still.
TEST_F(Fetcher, ALastHeaderLineWithoutItsLineEndIsALineStill) {
  core::FetchPage(core::FetchRequest(server_.Url("/l")).WithMethod("GET").WithHeaderLines("X-A: 1\r\nX-B: 2"));
  const std::string request = Only();
  EXPECT_EQ(HeaderLines(request, "X-B"), std::vector<std::string>{"X-B: 2"}) << request;
  EXPECT_EQ(HeaderLines(request, "Accept").size(), 1u) << request;
}

TEST_F(Fetcher, OtherMethodsSendNothing) {
  for (const char* method : {"PROPFIND", "TRACE", "GETS", " GET", "POST "})
    EXPECT_TRUE(core::FetchPage(core::FetchRequest(server_.Url("/m")).WithMethod(method).WithBody("body")).empty()) << method;
  // A request after them, answered: any of theirs would have been received first.
  core::FetchPage(core::FetchRequest(server_.Url("/after")).WithMethod("GET"));
  EXPECT_EQ(Only().rfind("GET /after ", 0), 0u) << "only the later request arrived";
}

TEST_F(Fetcher, ProxyGetsTheWholeAddress) {
  // The address names a closed port: only a request through the proxy is answered.
  std::string address = "http://127.0.0.1:" + std::to_string(drive::ClosedLoopbackPort()) + "/via?x=1";
  server_.Serve("/via", Page("proxied"));
  std::string proxy = "127.0.0.1:" + std::to_string(server_.port());
  EXPECT_EQ(Text(core::FetchPage(core::FetchRequest(address).WithMethod("GET").WithProxy(proxy))), "proxied");
  std::string request = Only();
  // Through a proxy the request line carries the full address with scheme and host, since the
  // proxy has to learn from it where the request is meant to go; a direct request carries only the
  // path.
  EXPECT_EQ(request.rfind("GET " + address + " HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("Referer: " + address + "\r\n"), std::string::npos) << request;

  // A proxy text of spaces is no proxy.
  drive::LoopbackServer direct;
  EXPECT_EQ(Text(core::FetchPage(core::FetchRequest(direct.Url("/d")).WithMethod("GET").WithProxy("   "))), "<html>hello</html>\r\n");
  ASSERT_EQ(direct.Requests().size(), 1u);
  EXPECT_EQ(direct.Requests()[0].rfind("GET /d HTTP/1.1\r\n", 0), 0u);
}

TEST_F(Fetcher, CookiesFromOneResponseGoWithTheNextRequest) {
  // A value of this run's own, and a path of their own, so other tests' requests do not carry them.
  std::string value = std::to_string(GetTickCount64());
  drive::Resource set = Page("set");
  set.headers = "Set-Cookie: korrin_a=" + value + "; path=/jar\r\nSet-Cookie: korrin_b=two; path=/jar\r\n";
  server_.Serve("/jar/set", set);
  server_.Serve("/jar/next", Page("next"));
  EXPECT_EQ(Text(core::FetchPage(core::FetchRequest(server_.Url("/jar/set")))), "set");
  EXPECT_EQ(Text(core::FetchPage(core::FetchRequest(server_.Url("/jar/next")))), "next");
  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // Both addresses lie under /jar, so a cookie left from elsewhere for that path would already
  // show in this first request. Its being empty proves that the cookies checked below come from
  // the first response.
  EXPECT_TRUE(HeaderLines(requests[0], "Cookie").empty()) << requests[0];
  auto cookie = HeaderLines(requests[1], "Cookie");
  ASSERT_EQ(cookie.size(), 1u) << requests[1];
  // The two names are looked up separately, so their order within the Cookie line does not matter.
  EXPECT_NE(cookie[0].find("korrin_a=" + value), std::string::npos) << cookie[0];
  EXPECT_NE(cookie[0].find("korrin_b=two"), std::string::npos) << cookie[0];
}

// ---- bodies ----

TEST_F(Fetcher, KindsConvertUtf8AndBig5ToGbk) {
  // Bodies with a zero byte are built with an explicit length, as a plain literal would end at the
  // zero: 3 bytes of UTF-8, the zero and "tail" make 8. Without conversion the zero byte is kept;
  // with conversion the body counts as text and ends there.
  struct Case {
    std::string body;
    core::ResponseKind kind;
    std::string result;
  } cases[] = {
      {"\xE4\xB8\xAD\xE6\x96\x87 ok", core::kResponseUtf8, "中文 ok"},
      {"\xA4\xA4\xB5\xD8", core::kResponseBig5, "中华"},  // 中華 in Big5 comes back simplified
      {"\xE4\xB8\xAD", core::kResponseAsReceived, "\xE4\xB8\xAD"},
      {std::string("a\0b", 3), core::kResponseAsReceived, std::string("a\0b", 3)},
      {std::string("\xE4\xB8\xAD\0tail", 8), core::kResponseUtf8, "中"},  // as text: up to the zero byte
  };
  for (const auto& c : cases) {
    // Serving the same path again replaces the page of the round before, so each case gets its own
    // body.
    server_.Serve("/k", Page(c.body));
    EXPECT_EQ(Text(core::FetchPage(core::FetchRequest(server_.Url("/k")).WithMethod("GET").WithKind(c.kind))), c.result) << c.kind;
  }
}

TEST_F(Fetcher, ErrorStatusBodyIsReturned) {
  drive::Resource missing = Page("<h1>no such page</h1>");
  missing.status = 404;
  missing.status_body = true;
  server_.Serve("/missing", missing);
  EXPECT_EQ(Text(core::FetchPage(core::FetchRequest(server_.Url("/missing")))), "<h1>no such page</h1>");
}

TEST_F(Fetcher, LargeBodiesComeWholeHoweverTheyAreFramed) {
  // 3,145,805 bytes. The extra 77 keep the end off a whole KB, so the last piece is a partial one
  // for any buffer size that is a power of two from 1 KB up.
  const std::string big = Pattern(3 * 1024 * 1024 + 77);
  struct Case {
    const char* name;
    bool length, chunked;
  } cases[] = {{"length", true, false}, {"closed", false, false}, {"chunked", true, true}};
  for (const auto& c : cases) {
    drive::Resource r = Page(big);
    r.length = c.length;
    r.chunked = c.chunked;
    server_.Serve("/big", r);
    ui::Bytes got = core::FetchPage(core::FetchRequest(server_.Url("/big")));
    EXPECT_EQ(got.size(), big.size()) << c.name;
    // Compared inside EXPECT_TRUE, so that a failure does not print two texts of 3 MB; the size
    // check above tells whether bytes were lost or added.
    EXPECT_TRUE(Text(got) == big) << c.name;
  }
}

TEST_F(Fetcher, RedirectsAreFollowed) {
  drive::Resource moved;
  moved.status = 302;
  // The target is given as a path only, so the client has to complete it with the server and port
  // of the first address. The caller sees just the final body, while the server records both
  // requests.
  moved.headers = "Location: /new\r\n";
  server_.Serve("/old", moved);
  server_.Serve("/new", Page("moved here"));
  EXPECT_EQ(Text(core::FetchPage(core::FetchRequest(server_.Url("/old")))), "moved here");
  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].rfind("GET /new HTTP/1.1\r\n", 0), 0u) << requests[1];
}

TEST_F(Fetcher, FetchPageTextStopsAtTheFirstZeroByte) {
  // 版本 is four bytes in GBK, so with the zero byte and "rest" the length is 9. FetchPage would
  // hand over all of them; the text form ends at the zero.
  server_.Serve("/t", Page(std::string("版本\0rest", 9)));
  EXPECT_EQ(core::FetchPageText(server_.Url("/t")), "版本");
}

// ---- https, failures, time-outs, the window ----

TEST_F(Fetcher, HttpsStartsATlsHandshakeAndNeverSpeaksPlainly) {
  std::string address = "https://127.0.0.1:" + std::to_string(server_.port()) + "/secret?key=1";
  EXPECT_TRUE(core::FetchPage(core::FetchRequest(address).WithMethod("POST").WithHeaderLines("X-Token: t\r\n").WithBody("pass=word")).empty());
  auto requests = server_.Requests();
  // Needed before the loop: with an empty list its checks would not run at all, and the test would
  // pass without having seen a connection.
  ASSERT_FALSE(requests.empty());
  EXPECT_GE(server_.TlsHandshakes(), 1);
  for (const auto& r : requests) {
    // The server keeps the raw bytes it received, so the first byte shows whether the client
    // opened with a handshake record or with readable HTTP. Neither the path nor the body may
    // appear in any connection, including a repeated attempt.
    EXPECT_EQ(r[0], drive::kTlsHandshakeByte);
    EXPECT_EQ(r.find("secret"), std::string::npos);
    EXPECT_EQ(r.find("pass=word"), std::string::npos);
  }
}

TEST_F(Fetcher, UnreachableOrSilentServersGiveUpSoon) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(core::FetchPage(core::FetchRequest("http://127.0.0.1:" + std::to_string(drive::ClosedLoopbackPort()) + "/")).empty());
  EXPECT_LT(SecondsSince(start), 15);

  // From here on the server takes requests but sends no answer, which tests the wait for a
  // response, where the closed port above tests the connection.
  server_.SetSilent(true);
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(core::FetchPage(core::FetchRequest(server_.Url("/silent"))).empty());
  EXPECT_LT(SecondsSince(start), 20) << "a silent server holds the program no longer than the time-out";
  // Shows that the request did arrive, so the empty result came from waiting for the answer and
  // not from a failed connection.
  EXPECT_FALSE(server_.Requests().empty());
}

TEST_F(Fetcher, CutOffBodyGivesWhatArrived) {
  drive::Resource cut = Page(Pattern(200000));
  cut.cut_after = 50000;
  cut.cut_times = 1;
  server_.Serve("/cut", cut);
  ui::Bytes got = core::FetchPage(core::FetchRequest(server_.Url("/cut")));
  // The number of bytes that arrive before the cut is not fixed, so every length from 0 to 50000
  // is accepted. What did arrive must be the start of the body, unchanged.
  EXPECT_LE(got.size(), 50000u);
  EXPECT_TRUE(Text(got) == Pattern(200000).substr(0, got.size()));
}

TEST_F(Fetcher, SeveralThreadsFetchAtOnceEachItsOwnBody) {
  // The windows fetch from workers, several at a time (logos, a POST test).
  for (int i = 0; i < 4; ++i) {
    // Each page is one byte longer than the one before and otherwise begins with the same bytes,
    // so a mixed-up body shows by its length.
    drive::Resource page = Page(Pattern(100000 + i));
    page.delay_ms = 20;
    server_.Serve("/page" + std::to_string(i), page);
  }
  // Sized before the threads start, so each thread writes only to its own element and the vector
  // never moves; no lock is needed. The index is captured by value because the loop goes on
  // changing its own.
  std::vector<ui::Bytes> got(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] { got[i] = core::FetchPage(core::FetchRequest(server_.Url("/page" + std::to_string(i)))); });
  // All threads must be joined before got is read, and before the vector of threads is destroyed,
  // as destroying a running thread object ends the program.
  for (auto& t : threads) t.join();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Text(got[i]) == Pattern(100000 + i)) << i;
}

}  // namespace
