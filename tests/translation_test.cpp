// Translation and pinyin requests, checked byte for byte on a loopback server.
#include <gtest/gtest.h>

#include <windows.h>

#include "testsupport/http_server.h"
#include "core/encoding.h"
#include "tools/translation.h"

namespace {

// Content-Length counts bytes, so the body has to be UTF-8 already when it comes in.
std::string Response(const std::string& utf8_body, const std::string& type = "text/plain; charset=utf-8") {
  return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(utf8_body.size()) +
         "\r\nConnection: close\r\n\r\n" + utf8_body;
}

// Points the three services at the same loopback server, so a test tells their requests apart by
// path and method.
tools::TranslationSettings At(const drive::LoopbackServer& server) {
  tools::TranslationSettings settings;
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  settings.google = base;
  settings.google_referer = base + "/";
  settings.youdao = base;
  settings.microsoft = base;
  settings.microsoft_app_id = "TESTAPP";
  return settings;
}

// The body starts after the first blank line; the request must contain one.
std::string Body(const std::string& request) { return request.substr(request.find("\r\n\r\n") + 4); }
// Matches a whole line between two line breaks, so a longer value with the same beginning does not
// count. The request line has no break before it and cannot match.
bool HasHeader(const std::string& request, const std::string& line) {
  return request.find("\r\n" + line + "\r\n") != std::string::npos;
}

TEST(TextBetween, CutsBetweenTheMarkers) {
  EXPECT_EQ(tools::TranslationClient::TextBetween("<a>abc</a>", "<a>", "</a>"), "abc");
  EXPECT_EQ(tools::TranslationClient::TextBetween("abc</a>", "<a>", "</a>"), "");
  // The end marker is looked for only after the start marker. The </a> in front does not count, so
  // nothing is found.
  EXPECT_EQ(tools::TranslationClient::TextBetween("</a>x<a>abc", "<a>", "</a>"), "");
  EXPECT_EQ(tools::TranslationClient::TextBetween("[[\"你好\",\"ni\"", "[[\"", "\",\""), "你好");
}

TEST(Translation, YoudaoPostsTheFormAndReadsTheTarget) {
  drive::LoopbackServer server;
  // The literals are GBK while the service answers in UTF-8; the client has to give GBK back.
  server.SetResponse(Response(core::GbkToUtf8("<s><p><tgt><![CDATA[你好]]></tgt></s></p>"), "text/xml; charset=utf-8"));
  tools::TranslationClient client(At(server));
  EXPECT_EQ(client.TranslateYoudao("ab", 0), "你好");
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string request = server.Requests()[0];
  EXPECT_EQ(request.rfind("POST /translate HTTP/1.1\r\n", 0), 0u) << request;
  // The bytes of the text are escaped even where they are letters: ab becomes %61%62. Pair 0 goes
  // out as type=AUTO.
  EXPECT_EQ(Body(request), "ue=UTF-8&keyfrom=fanyi.web&o=&action=%E7%BF%BB%E8%AF%91&type=AUTO&i=%61%62");
  EXPECT_TRUE(HasHeader(request, "Referer: " + At(server).youdao + "/translate")) << request;
  EXPECT_TRUE(HasHeader(request, "Content-Type: application/x-www-form-urlencoded")) << request;
}

TEST(Translation, GoogleAndMicrosoftSendTheirAddresses) {
  drive::LoopbackServer server;
  server.SetResponse(Response("[[\"hello\",\"ab\",\"\"]]"));
  tools::TranslationClient client(At(server));
  // Pair 2 is Chinese to English, as sl and tl below show. Pair 1, used for Microsoft, is the
  // reverse.
  EXPECT_EQ(client.TranslateGoogle("中", 2), "hello");
  ASSERT_EQ(server.Requests().size(), 1u);
  std::string request = server.Requests()[0];
  EXPECT_EQ(request.rfind("GET /translate_a/t?client=t&text=%E4%B8%AD&hl=zh-CN&multires=1&otf=1&pc=0&sc=1&sl=zh-CN&tl=en "
                          "HTTP/1.1\r\n",
                          0),
            0u)
      << request;
  EXPECT_TRUE(HasHeader(request, "Referer: " + At(server).google_referer)) << request;
  EXPECT_NE(request.find("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; QQDownload 663;"),
            std::string::npos);

  server.SetResponse(Response(
      core::GbkToUtf8("<string xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/\">你好</string>"),
      "application/xml; charset=utf-8"));
  EXPECT_EQ(client.TranslateMicrosoft("hi", 1), "你好");
  // The server keeps the requests of both calls, so the second is at index 1.
  ASSERT_EQ(server.Requests().size(), 2u);
  request = server.Requests()[1];
  EXPECT_EQ(request.rfind("GET /v2/Http.svc/Translate?appId=TESTAPP&text=%68%69&from=en&to=zh-CHS HTTP/1.1\r\n", 0), 0u)
      << request;
}

TEST(Translation, PairsOutsideTheTableSendNothing) {
  drive::LoopbackServer server;
  tools::TranslationClient client(At(server));
  // One value above the table and one below it.
  for (int pair : {5, -1}) {
    EXPECT_EQ(client.TranslateYoudao("ab", pair), "");
    EXPECT_EQ(client.TranslateGoogle("ab", pair), "");
    EXPECT_EQ(client.TranslateMicrosoft("ab", pair), "");
  }
  // A request of a pair in the table after them, answered: any of theirs
  // would have been received first.
  client.TranslateYoudao("ab", 0);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u) << "only the later request arrived";
  EXPECT_NE(requests[0].find("POST "), std::string::npos) << requests[0];
}

TEST(Pinyin, IsTheSixthQuotedPieceAndTheTextIsEscaped) {
  drive::LoopbackServer server;
  // Cut at the quotes, the answer gives the brackets, 你好, a comma, 你好, a comma and then, as sixth
  // piece, the pinyin.
  server.SetResponse(Response(core::GbkToUtf8("[[[\"你好\",\"你好\",\"Nǐ hǎo\",\"Nǐ hǎo\"]]]")));
  auto pinyin = tools::FetchPinyin("a b&c#中", At(server));
  ASSERT_TRUE(pinyin.has_value());
  // The expected text goes through UTF-8 and back as the answer does, so the check does not depend
  // on how the accented letters survive the trip.
  EXPECT_EQ(*pinyin, core::Utf8ToGbk(core::GbkToUtf8("Nǐ hǎo")));
  ASSERT_EQ(server.Requests().size(), 1u);
  // Unescaped, the & would begin another parameter and the # would cut the address short.
  EXPECT_EQ(server.Requests()[0].rfind("GET /translate_a/t?client=t&text=%61%20%62%26%63%23%E4%B8%AD&sl=auto&tl=zh-CN&pc=0 "
                                       "HTTP/1.1\r\n",
                                       0),
            0u)
      << server.Requests()[0];
}

TEST(Pinyin, FailsCleanlyWithoutAnAnswer) {
  tools::TranslationSettings settings;
  settings.google = "http://127.0.0.1:1";  // nothing listens there
  EXPECT_FALSE(tools::FetchPinyin("你好", settings).has_value());
  drive::LoopbackServer server;
  // An answer arrives this time, but it has no quotes and so no sixth piece. That counts as no
  // pinyin, just like the failed connection above.
  server.SetResponse(Response("<html>error</html>"));
  EXPECT_FALSE(tools::FetchPinyin("你好", At(server)).has_value());
}

}  // namespace
