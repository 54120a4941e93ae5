// Response bodies as a person or another tool reads them: the chunked
// framing and gzip or deflate undone (bounded), the charset found (the
// header's, the page's own, UTF-8, GBK), what the data box shows of a
// record, and HAR files whose content.text is the decoded body (checked by
// har-validator) that load back as the bytes that came.
#include <gtest/gtest.h>

#include <windows.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "capture/body_decoder.h"
#include "capture/charset_sniff.h"
#include "capture/charsets.h"
#include "capture/har_reader.h"
#include "capture/har_writer.h"
#include "capture/response_text.h"
#include "testsupport/host.h"
#include "testsupport/http_bodies.h"
#include "ui/files.h"

namespace {

using capture::BodyFailure;
using capture::HeaderLine;

ui::Bytes BytesOf(const std::string& s) { return ui::Bytes(s.begin(), s.end()); }
std::string StringOf(const ui::Bytes& b) { return std::string(b.begin(), b.end()); }

// A page of some length, so that compression has something to do.
std::string Page(const std::string& charset_meta, const std::string& text) {
  std::string page = "<html><head>" + charset_meta + "<title>t</title></head><body>";
  for (int i = 0; i < 40; ++i) page += "<p>" + text + " " + std::to_string(i) + "</p>\n";
  return page + "</body></html>";
}

const char kUtf8Chinese[] = "\xE4\xB8\xAD\xE6\x96\x87";  // 中文 in UTF-8
const char kGbkChinese[] = "\xD6\xD0\xCE\xC4";           // 中文 in GBK

TEST(BodyDecoder, ChunkedGzipAndDeflateComeBackAsTheBody) {
  const std::string page = Page("", "body");
  const struct {
    const char* what;
    std::vector<HeaderLine> headers;
    std::string body;
    std::vector<std::string> undone;
    std::string expected = {};  // the page when empty
  } cases[] = {
      {"no codings", {}, page, {}},
      {"identity", {{"Content-Encoding", "identity"}}, page, {}},
      {"chunked", {{"Transfer-Encoding", "chunked"}}, drive::Chunked(page), {"chunked"}},
      {"chunked: an extension, padding, a bare line end, trailers",
       {{"transfer-encoding", "Chunked"}},
       "5;name=v\r\n<html\nA  \r\n<head><tit\r\n0\r\nExpires: 0\r\n\r\n",
       {"chunked"},
       "<html<head><tit"},
      {"gzip", {{"Content-Encoding", "gzip"}}, drive::Gzip(page), {"gzip"}},
      {"x-gzip", {{"Content-Encoding", "x-gzip"}}, drive::Gzip(page), {"gzip"}},
      {"two gzip members", {{"Content-Encoding", "gzip"}}, drive::Gzip(page.substr(0, 100)) + drive::Gzip(page.substr(100)),
       {"gzip"}},
      {"deflate in the zlib format", {{"Content-Encoding", "deflate"}}, drive::ZlibDeflate(page), {"deflate"}},
      {"raw deflate under that name", {{"Content-Encoding", "deflate"}}, drive::RawDeflate(page), {"deflate"}},
      {"gzip, chunked",
       {{"Transfer-Encoding", "chunked"}, {"Content-Encoding", "gzip"}},
       drive::Chunked(drive::Gzip(page), 7),
       {"chunked", "gzip"}},
      {"gzip then deflate, in one header", {{"Content-Encoding", "gzip, deflate"}},
       drive::ZlibDeflate(drive::Gzip(page)), {"deflate", "gzip"}},
      {"gzip then deflate, in two headers", {{"Content-Encoding", "gzip"}, {"Content-Encoding", "deflate"}},
       drive::ZlibDeflate(drive::Gzip(page)), {"deflate", "gzip"}},
      {"transfer-coded gzip", {{"Transfer-Encoding", "gzip, chunked"}}, drive::Chunked(drive::Gzip(page)),
       {"chunked", "gzip"}},
  };
  for (const auto& c : cases) {
    const capture::DecodedBody d = capture::DecodeBody(c.headers, BytesOf(c.body));
    EXPECT_EQ(d.failure, BodyFailure::kNone) << c.what;
    EXPECT_EQ(StringOf(d.bytes), c.expected.empty() ? page : c.expected) << c.what;
    EXPECT_TRUE(d.whole) << c.what;
    EXPECT_EQ(d.undone, c.undone) << c.what;
  }
}

// What was captured of a body may end anywhere: each start of a chunked
// gzip stream decodes to a start of the page, said to be partial.
TEST(BodyDecoder, ACutBodyDecodesAsFarAsItWasCaptured) {
  const std::string page = Page("", "cut short");
  const std::string wire = drive::Chunked(drive::Gzip(page), 50);
  const std::vector<HeaderLine> headers = {{"Transfer-Encoding", "chunked"}, {"Content-Encoding", "gzip"}};
  size_t longest = 0;
  for (size_t n = 0; n < wire.size(); ++n) {
    const capture::DecodedBody d = capture::DecodeBody(headers, BytesOf(wire.substr(0, n)));
    ASSERT_EQ(d.failure, BodyFailure::kNone) << n << " bytes";
    const std::string got = StringOf(d.bytes);
    ASSERT_EQ(page.compare(0, got.size(), got), 0) << n << " bytes give no start of the page";
    EXPECT_FALSE(d.whole && n > 0 && n < wire.size() - 5) << n;
    EXPECT_GE(got.size(), longest) << "more bytes never decode to less";
    longest = got.size();
  }
  EXPECT_EQ(capture::DecodeBody(headers, BytesOf(wire)).whole, true);
}

TEST(BodyDecoder, WhatIsNotWhatItsCodingSaysOrGrowsTooLargeIsNotDecoded) {
  const std::string page = Page("", "x");
  const struct {
    const char* what;
    std::vector<HeaderLine> headers;
    std::string body;
    BodyFailure failure;
    std::string coding;
  } cases[] = {
      {"brotli", {{"Content-Encoding", "br"}}, "\x1b\x03\x00", BodyFailure::kUnknownCoding, "br"},
      {"zstd after gzip", {{"Content-Encoding", "gzip, zstd"}}, drive::Gzip(page), BodyFailure::kUnknownCoding, "zstd"},
      {"compress", {{"Content-Encoding", "compress"}}, "\x1f\x9d", BodyFailure::kUnknownCoding, "compress"},
      {"plain text said to be gzip", {{"Content-Encoding", "gzip"}}, page, BodyFailure::kBroken, "gzip"},
      {"gzip of a method there is none of", {{"Content-Encoding", "gzip"}}, "\x1f\x8b\x09" + drive::Gzip(page).substr(3),
       BodyFailure::kBroken, "gzip"},
      {"not chunked at all", {{"Transfer-Encoding", "chunked"}}, page, BodyFailure::kBroken, "chunked"},
      {"a chunk without its line end", {{"Transfer-Encoding", "chunked"}}, "3\r\nabcX\r\n0\r\n\r\n", BodyFailure::kBroken,
       "chunked"},
  };
  for (const auto& c : cases) {
    const capture::DecodedBody d = capture::DecodeBody(c.headers, BytesOf(c.body));
    EXPECT_EQ(d.failure, c.failure) << c.what;
    EXPECT_EQ(d.failed_coding, c.coding) << c.what;
    EXPECT_TRUE(d.bytes.empty()) << c.what;
  }
  // A bomb: 64 MB of zeros in some 64 KB of gzip, and a small one under a
  // small limit. Neither is decoded past the limit.
  const std::string bomb = drive::Gzip(std::string(64u << 20, '\0'));
  ASSERT_LT(bomb.size(), 100000u);
  capture::DecodedBody d = capture::DecodeBody({{"Content-Encoding", "gzip"}}, BytesOf(bomb));
  EXPECT_EQ(d.failure, BodyFailure::kTooLarge);
  EXPECT_TRUE(d.bytes.empty());
  d = capture::DecodeBody({{"Content-Encoding", "deflate"}}, BytesOf(drive::ZlibDeflate(std::string(10000, 'a'))), 9999);
  EXPECT_EQ(d.failure, BodyFailure::kTooLarge);
  d = capture::DecodeBody({{"Content-Encoding", "deflate"}}, BytesOf(drive::ZlibDeflate(std::string(10000, 'a'))), 10000);
  EXPECT_EQ(d.failure, BodyFailure::kNone);
  EXPECT_EQ(d.bytes.size(), 10000u);
}

TEST(CharsetSniff, ThePagesOwnCharsetIsFoundWhereBrowsersLook) {
  const struct {
    std::string page;
    const char* charset;
  } cases[] = {
      {"<html><head><meta charset=\"GBK\"><title>", "gbk"},
      {"<meta charset=utf-8>", "utf-8"},
      {"<META  CHARSET = ' gb2312 ' />", "gb2312"},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", "gb2312"},
      {"<META CONTENT='text/html; charset=Big5' HTTP-EQUIV='content-type'>", "big5"},
      {"<meta name=\"description\" content=\"charset=big5\"><meta charset=gbk>", "gbk"},
      {"<!-- <meta charset=big5> --><meta charset=gbk>", "gbk"},
      {"<a title='<meta charset=big5>'>x</a><meta charset=gbk>", "gbk"},
      {"<metadata charset=big5><meta charset=gbk>", "gbk"},
      {"<?xml version=\"1.0\" encoding=\"GB18030\"?><root/>", "gb18030"},
      {"\xEF\xBB\xBF<html><meta charset=gbk>", "utf-8"},
      {std::string(1100, ' ') + "<meta charset=gbk>", ""},
      {"<meta charset=\"x;y\">", ""},
      {"<p>no charset named</p>", ""},
      {"<!-- never closed <meta charset=gbk>", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(capture::SniffCharset(c.page), c.charset) << c.page;
}

capture::HttpResponse Response(const std::string& head, const std::string& body) {
  capture::HttpResponse r;
  const std::string raw = head + "\r\n" + body;
  EXPECT_TRUE(capture::ParseResponse(BytesOf(raw), &r)) << head;
  return r;
}

// The charset: the header's, else the page's own, else UTF-8, else GBK;
// bytes none of them reads are no text.
TEST(ResponseText, TheBodyIsReadInTheCharsetItsHeaderItselfOrItsBytesSay) {
  const std::string gbk_page = Page("", kGbkChinese), utf8_page = Page("", kUtf8Chinese);
  const std::string meta_page = Page("<meta charset=gbk>", kGbkChinese);
  const struct {
    const char* what;
    std::string head, body;
    bool text;
    const char* charset;
    bool named;
  } cases[] = {
      {"named GBK", "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=GBK\r\n", gbk_page, true, "gbk", true},
      {"named UTF-8", "HTTP/1.1 200 OK\r\nContent-Type: text/html;charset=\"utf-8\"\r\n", utf8_page, true, "utf-8", true},
      {"the page's meta", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n", meta_page, true, "gbk", false},
      {"UTF-8 by its bytes", "HTTP/1.1 200 OK\r\n", utf8_page, true, "utf-8", false},
      {"a Chinese page that is not UTF-8", "HTTP/1.1 200 OK\r\n", gbk_page, true, "gbk", false},
      {"named UTF-8 but GBK", "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n", gbk_page, true, "gbk",
       false},
      {"Big5", "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=big5\r\n", "\xA4\xA4\xA4\xE5", true, "big5", true},
      {"a picture", "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       false, "", false},
  };
  for (const auto& c : cases) {
    const capture::ResponseText t = capture::ReadResponseText(Response(c.head, c.body), false);
    EXPECT_EQ(t.text, c.text) << c.what;
    EXPECT_EQ(t.charset, c.charset) << c.what;
    EXPECT_EQ(t.charset_named, c.named) << c.what;
  }
  // A charset not known here: the bytes are kept, and the name told.
  const capture::ResponseText koi = capture::ReadResponseText(
      Response("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=koi8-u\r\n", "\xf0\xd2\xc9\xd7\xa6\xd4\xff\xfe"),
      false);
  EXPECT_FALSE(koi.text);
  EXPECT_EQ(koi.unknown_charset, "koi8-u");
}

capture::CaptureRecord Record(const std::string& direction, const std::string& data) {
  capture::CaptureRecord r;
  r.direction = direction;
  r.data = BytesOf(data);
  return r;
}

// The data box: a response row's headers as they came and its body as
// text, with a line that says what was done; the bytes as they came when
// asked, or when they do not decode.
TEST(DataBox, AResponseRowShowsItsBodyDecodedAndTheRawBytesWhenAsked) {
  static const char kGif[] = "HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\n\r\nGIF89a\x01\0\x01\0";
  const std::string page = Page("<meta charset=gbk>", kGbkChinese);
  const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n\r\n";
  const capture::CaptureRecord gzipped = Record("Recv", head + drive::Chunked(drive::Gzip(page), 100));

  capture::DataBoxView v = capture::RecordForDataBox(gzipped, true);
  EXPECT_TRUE(v.decoded);
  EXPECT_EQ(v.text, head + page);
  EXPECT_EQ(v.note, "正文：分块 gzip → GBK");
  v = capture::RecordForDataBox(gzipped, false);
  EXPECT_FALSE(v.decoded);
  EXPECT_EQ(v.text, gzipped.text()) << "the bytes as the list has them";
  EXPECT_EQ(v.note, "正文：原始数据");

  const std::string utf8_head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 400\r\n\r\n";
  v = capture::RecordForDataBox(Record("Recv", utf8_head + kUtf8Chinese), true);
  EXPECT_EQ(v.text, utf8_head + "中文") << "UTF-8 shown in the box's GBK";
  EXPECT_EQ(v.note, "正文：UTF-8");

  const struct {
    std::string data;
    const char* note;
  } kept[] = {
      {"HTTP/1.1 200 OK\r\nContent-Encoding: br\r\n\r\n\x1b\x03", "正文：br 无法解码"},
      {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\nplain", "正文：gzip 数据有误"},
      {"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=koi8-u\r\n\r\n\xf0\xd2\xc9\xd7\xff\xfe", "正文：不认识字符集 koi8-u"},
      {std::string(kGif, sizeof(kGif) - 1), "正文：不是文字"},
  };
  for (const auto& k : kept) {
    v = capture::RecordForDataBox(Record("Recv", k.data), true);
    EXPECT_FALSE(v.decoded) << k.note;
    EXPECT_EQ(v.text, Record("Recv", k.data).text()) << k.note;
    EXPECT_EQ(v.note, k.note);
  }

  // A request row, and a response without a body, are shown as they came.
  for (const std::string& data : {std::string("POST /x HTTP/1.1\r\nContent-Encoding: gzip\r\n\r\nabc"),
                                 std::string("HTTP/1.1 304 Not Modified\r\nContent-Encoding: gzip\r\n\r\n")}) {
    v = capture::RecordForDataBox(Record(data[0] == 'P' ? "Send" : "Recv", data), true);
    EXPECT_EQ(v.text, data);
    EXPECT_TRUE(v.note.empty());
  }
  // A body a HAR file gave decoded is not decoded again.
  capture::CaptureRecord loaded = Record("Recv", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n<p>plain</p>");
  loaded.body_decoded = true;
  v = capture::RecordForDataBox(loaded, true);
  EXPECT_EQ(v.note, "正文：UTF-8");
  EXPECT_EQ(v.text, loaded.text());
}

using Json = nlohmann::ordered_json;

std::string Utf8(const std::string& gbk) { return capture::ToUtf8(gbk, capture::kGbkPage); }

// Captured responses, each a request and its answer on a connection of
// its own, as they came over the wire.
std::vector<capture::CaptureRecord> Exchanges(const std::vector<std::string>& responses) {
  std::vector<capture::CaptureRecord> records;
  for (size_t i = 0; i < responses.size(); ++i) {
    for (const std::string& data : {"GET /" + std::to_string(i) + " HTTP/1.1\r\nHost: h\r\n\r\n", responses[i]}) {
      capture::CaptureRecord r = Record(records.size() % 2 ? "Recv" : "Send", data);
      r.connection = i + 1;
      r.number = static_cast<int32_t>(records.size());
      r.time_ms = 1765700000000 + static_cast<int64_t>(records.size());
      records.push_back(r);
    }
  }
  return records;
}

// HAR 1.2's content.text is the body decoded, content.size its size,
// bodySize what came over the wire; the file passes har-validator and
// loads back as the bytes that came.
TEST(Har, ResponsesAreSavedDecodedAndLoadBackAsTheyCame) {
  const std::string gbk_page = Page("<meta charset=gbk>", kGbkChinese), utf8_page = Page("", kUtf8Chinese);
  const std::string gzipped = drive::Chunked(drive::Gzip(gbk_page), 64), deflated = drive::ZlibDeflate(utf8_page);
  const std::string cut = gzipped.substr(0, gzipped.size() * 2 / 3);
  const std::vector<std::string> responses = {
      "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n\r\n" +
          gzipped,
      "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Encoding: deflate\r\nContent-Length: " +
          std::to_string(deflated.size()) + "\r\n\r\n" + deflated,
      "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Encoding: br\r\nContent-Length: 4\r\n\r\n\x8b\x03\xff\xfe",
      "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n\r\n" + cut,
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=gbk\r\nContent-Length: 4\r\n\r\n" + std::string(kGbkChinese),
  };
  const std::vector<capture::CaptureRecord> records = Exchanges(responses);
  const std::string har = capture::WriteHar(records, "1.08");
  const Json file = Json::parse(har);
  const Json& entries = file["log"]["entries"];
  ASSERT_EQ(entries.size(), responses.size());

  const Json& gz = entries[0]["response"];
  EXPECT_EQ(gz["content"]["text"], Utf8(gbk_page)) << "the page's text, in UTF-8";
  EXPECT_EQ(gz["content"]["size"], gbk_page.size());
  EXPECT_EQ(gz["content"]["_charset"], "gbk");
  EXPECT_EQ(gz["bodySize"], gzipped.size());
  EXPECT_FALSE(gz["content"].contains("_cut"));
  EXPECT_FALSE(gz["content"].contains("encoding"));

  const Json& df = entries[1]["response"];
  EXPECT_EQ(df["content"]["text"], utf8_page);
  EXPECT_EQ(df["content"]["size"], utf8_page.size());
  EXPECT_EQ(df["content"]["compression"], static_cast<int64_t>(utf8_page.size()) - static_cast<int64_t>(deflated.size()));
  EXPECT_EQ(df["bodySize"], deflated.size());
  EXPECT_FALSE(df["content"].contains("_charset")) << "the header names UTF-8";

  const Json& br = entries[2]["response"];
  EXPECT_EQ(br["content"]["_notDecoded"], "br");
  EXPECT_EQ(br["content"]["encoding"], "base64") << "the bytes as they came";

  const Json& part = entries[3]["response"];
  EXPECT_EQ(part["content"]["_cut"], true);
  const std::string part_text = part["content"]["text"].get<std::string>();
  EXPECT_FALSE(part_text.empty());
  EXPECT_EQ(Utf8(gbk_page).compare(0, part_text.size(), part_text), 0) << "a start of the page";

  const Json& plain = entries[4]["response"];
  EXPECT_EQ(plain["content"]["text"], Utf8(kGbkChinese));
  EXPECT_FALSE(plain["content"].contains("_wire")) << "nothing was undone";

  std::string said;
  EXPECT_TRUE(drive::HarValidOnHost(har, "decoded.har", &said)) << said;

  capture::HarContents loaded;
  std::string error;
  ASSERT_TRUE(capture::ReadHar(har, &loaded, &error)) << error;
  ASSERT_EQ(loaded.records.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(StringOf(loaded.records[i].data), StringOf(records[i].data)) << i;
    EXPECT_FALSE(loaded.records[i].body_decoded) << i;
  }
}

}  // namespace
