// What the capture does with its records beyond the list: reading them as
// HTTP messages, pairing requests with their responses, a request copied as
// a command or program (run here with the host's bash, curl and python3
// against the loopback server), and HAR files written (checked by
// har-validator) and read back, strictly.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture/capture_record.h"
#include "capture/copy_as.h"
#include "capture/har_reader.h"
#include "capture/har_time.h"
#include "capture/har_writer.h"
#include "capture/http_message.h"
#include "capture/response_text.h"
#include "testsupport/driver.h"
#include "testsupport/host.h"
#include "testsupport/http_server.h"
#include "ui/files.h"
#include "ui/text.h"

namespace {

using capture::CaptureRecord;
using capture::Channel;

ui::Bytes BytesOf(const std::string& s) { return ui::Bytes(s.begin(), s.end()); }
std::string StringOf(const ui::Bytes& b) { return std::string(b.begin(), b.end()); }

capture::HttpRequest Request(const std::string& raw) {
  capture::HttpRequest r;
  EXPECT_TRUE(capture::ParseRequest(BytesOf(raw), &r)) << raw;
  return r;
}

// ---- Messages

TEST(HttpMessages, RequestsAndResponsesAreReadAsTheyWereAndWrittenBackTheSame) {
  const std::string post =
      "POST /form?x=1 HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nX-Note:  a \"b\" \r\nContent-Length: 5\r\n\r\na\0b\r\n";
  const std::string raw(post.data(), post.size());
  const std::string with_zero = std::string("POST /form?x=1 HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nContent-Length: 5\r\n\r\na") +
                                std::string(1, '\0') + "b\r\n";
  capture::HttpRequest r = Request(with_zero);
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/form?x=1");
  EXPECT_EQ(r.version, "HTTP/1.1");
  ASSERT_EQ(r.headers.size(), 2u);
  EXPECT_EQ(StringOf(r.body), std::string("a\0b\r\n", 5)) << "the body byte for byte, zero byte and all";
  EXPECT_EQ(capture::AnnouncedBodySize(r.headers), 5);
  EXPECT_EQ(StringOf(capture::RequestBytes(r)), with_zero);
  EXPECT_EQ(capture::RequestUrl(r, false), "http://127.0.0.1:8080/form?x=1");
  EXPECT_EQ(capture::RequestUrl(r, true), "https://127.0.0.1:8080/form?x=1");

  r = Request(raw);
  EXPECT_EQ(capture::HeaderValue(r.headers, "x-note"), "a \"b\"") << "blanks around a value are not part of it";

  const struct {
    const char* text;
    bool request;
  } lines[] = {
      {"GET / HTTP/1.0\r\n\r\n", true},
      {"M-SEARCH * HTTP/1.1\r\nHost: x\r\n\r\n", true},
      {"GET http://proxy.test/a HTTP/1.1\r\n\r\n", true},
      {"GET /no-version\r\n\r\n", false},
      {"GET  / HTTP/1.1\r\n", false},
      {"POST\r\n", false},
      {"HTTP/1.1 200 OK\r\n\r\n", false},
      {"\x16\x03\x01\x02", false},
      {"", false},
  };
  for (const auto& l : lines) {
    capture::HttpRequest ignored;
    EXPECT_EQ(capture::ParseRequest(BytesOf(l.text), &ignored), l.request) << l.text;
  }
  EXPECT_EQ(capture::RequestUrl(Request("GET http://proxy.test/a HTTP/1.1\r\n\r\n"), false), "http://proxy.test/a");
  EXPECT_EQ(capture::RequestUrl(Request("GET /a HTTP/1.1\r\n\r\n"), false), "") << "no host, no address";

  capture::HttpResponse response;
  ASSERT_TRUE(capture::ParseResponse(BytesOf("HTTP/1.1 404 Not Found\r\nContent-Length: 10\r\n\r\nabc"), &response));
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.reason, "Not Found");
  EXPECT_EQ(StringOf(response.body), "abc");
  EXPECT_FALSE(capture::ParseResponse(BytesOf("HTTP/1.1 2x0 OK\r\n\r\n"), &response));
  EXPECT_FALSE(capture::ParseResponse(BytesOf("HTTPS"), &response));

  EXPECT_EQ(capture::CharsetOf("application/x-www-form-urlencoded; charset=GBK"), "gbk");
  EXPECT_EQ(capture::CharsetOf("text/html;charset=\"utf-8\""), "utf-8");
  EXPECT_EQ(capture::CharsetOf("text/plain"), "");
}

// ---- Pairing

CaptureRecord Record(const std::string& direction, const std::string& data, uint64_t connection,
                     Channel channel = Channel::kPlain, int64_t time_ms = 1765700000000) {
  CaptureRecord r;
  r.direction = direction;
  r.data = BytesOf(data);
  r.connection = connection;
  r.channel = channel;
  r.process_id = 4120;
  r.time_ms = time_ms;
  return r;
}

std::string Shape(const std::vector<capture::Exchange>& exchanges) {
  std::string shape;
  for (const capture::Exchange& e : exchanges) {
    shape += "(" + std::to_string(e.request);
    for (int c : e.continuation) shape += "+" + std::to_string(c);
    shape += "," + std::to_string(e.response) + ")";
  }
  return shape;
}

TEST(Exchanges, ResponsesGoToTheOldestUnansweredRequestOfTheirConnection) {
  const std::string get = "GET /a HTTP/1.1\r\nHost: h\r\n\r\n";
  const std::string post_head = "POST /f HTTP/1.1\r\nHost: h\r\nContent-Length: 6\r\n\r\n";
  const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
  const struct {
    const char* what;
    std::vector<CaptureRecord> records;
    std::string shape;
  } cases[] = {
      {"request, response", {Record("Send", get, 7), Record("Recv", ok, 7)}, "(0,1)"},
      {"two connections interleaved",
       {Record("Send", get, 7), Record("Send", get, 8), Record("Recv", ok, 8), Record("Recv", ok, 7)},
       "(0,3)(1,2)"},
      {"pipelined on one connection",
       {Record("Send", get, 7), Record("Send", get, 7), Record("Recv", ok, 7), Record("Recv", ok, 7)},
       "(0,2)(1,3)"},
      {"the same socket number over TLS is another connection",
       {Record("Send", get, 7, Channel::kTls), Record("Recv", ok, 7)},
       "(0,-1)(-1,1)"},
      {"a body sent after its headers",
       {Record("Send", post_head, 7), Record("Send", "abc", 7), Record("Send", "def", 7), Record("Recv", ok, 7)},
       "(0+1+2,3)"},
      {"no more than the headers announce",
       {Record("Send", post_head, 7), Record("Send", "abcdef", 7), Record("Send", "more", 7)},
       "(0+1,-1)(2,-1)"},
      {"an unknown connection pairs with nothing", {Record("Send", get, 0), Record("Recv", ok, 0)}, "(0,-1)(-1,1)"},
      {"bytes that are no request stand alone", {Record("Send", "\x16\x03\x01", 7), Record("Recv", ok, 7)},
       "(0,-1)(-1,1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shape(capture::PairExchanges(c.records)), c.shape) << c.what;

  const std::vector<CaptureRecord> split = cases[4].records;
  capture::HttpRequest joined;
  ASSERT_TRUE(capture::ExchangeRequest(split, capture::PairExchanges(split)[0], &joined));
  EXPECT_EQ(StringOf(joined.body), "abcdef");
}

// ---- Copy as

const char kNote[] = "say \"hi\" $HOME 100% `id` \\n 'q'";

// A request's header lines, those the tool sets itself left out, in order.
std::vector<std::string> HeaderLines(const std::string& raw, const std::vector<std::string>& tools_own) {
  capture::HttpRequest r = Request(raw);
  std::vector<std::string> lines;
  for (const capture::HeaderLine& h : r.headers) {
    bool own = false;
    for (const std::string& name : tools_own) own = own || capture::SameHeaderName(h.name, name);
    if (!own) lines.push_back(h.name + ": " + h.value);
  }
  return lines;
}

// What a tool's run of the command made the server see, against the request.
void ExpectSameRequest(const std::string& sent, const std::string& original, const std::vector<std::string>& tools_own,
                       const std::string& what) {
  const capture::HttpRequest a = Request(sent), b = Request(original);
  EXPECT_EQ(a.method, b.method) << what;
  EXPECT_EQ(a.target, b.target) << what;
  EXPECT_EQ(HeaderLines(sent, tools_own), HeaderLines(original, tools_own)) << what << "\n" << sent;
  EXPECT_EQ(StringOf(a.body), StringOf(b.body)) << what;
}

std::string Unescaped(const std::string& target) {
  std::string out;
  for (size_t i = 0; i < target.size(); ++i) {
    if (target[i] == '%' && i + 2 < target.size()) {
      out += static_cast<char>(std::stoi(target.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += target[i];
    }
  }
  return out;
}

TEST(CopyAs, CurlAndPythonSendTheRequestAgainByteForByte) {
  drive::LoopbackServer server;
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  const std::string gbk_form = "name=中文&note=a b\"$x'\\%41";
  const std::string binary("\0\x01\xff\r\n'\"\\%s", 11);
  const struct {
    const char* what;
    std::string method, target, extra, body;
  } requests[] = {
      {"a GET", "GET", "/page?q=%E4&x=[1]", "", ""},
      {"a GBK form", "POST", "/form", "Content-Type: application/x-www-form-urlencoded; charset=gbk\r\n", gbk_form},
      {"bytes with a zero", "PUT", "/bin", "Content-Type: application/octet-stream\r\n", binary},
      {"a body without a type", "POST", "/raw", "", "line one\r\nline two\n"},
      {"an empty POST", "POST", "/empty", "", ""},
  };
  for (const auto& r : requests) {
    std::string raw = r.method + " " + r.target + " HTTP/1.1\r\nHost: " + host +
                      "\r\nUser-Agent: Korrin-Test/1.0\r\nAccept: text/html\r\nX-Note: " + kNote +
                      "\r\nCookie: a=1\r\nCookie: b=\"2\"\r\n" + r.extra;
    if (r.method != "GET") raw += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    raw += "\r\n" + r.body;
    const capture::HttpRequest request = Request(raw);
    const std::string url = capture::RequestUrl(request, false);

    // curl joins nothing: the two Cookie lines stay two.
    size_t before = server.Requests().size();
    std::string output;
    int status = -1;
    const std::string curl = capture::CopyRequestAs(capture::CopyAs::kCurlBash, request, url);
    ASSERT_TRUE(drive::RunOnHost(curl + " >/dev/null", &output, &status)) << curl;
    EXPECT_EQ(status, 0) << r.what << "\n" << curl << output;
    ASSERT_GT(server.Requests().size(), before) << r.what << "\n" << curl;
    ExpectSameRequest(server.Requests().back(), raw, {"Host", "Content-Length"}, std::string("curl: ") + r.what);

    // requests joins the lines of one name into one.
    before = server.Requests().size();
    const std::string python = capture::CopyRequestAs(capture::CopyAs::kPython, request, url);
    ASSERT_TRUE(drive::RunOnHost("/usr/bin/python3 - >/dev/null <<'KORRIN_PY'\n" + python + "KORRIN_PY", &output, &status));
    EXPECT_EQ(status, 0) << r.what << "\n" << python << output;
    ASSERT_GT(server.Requests().size(), before) << r.what << "\n" << python;
    const capture::HttpRequest seen = Request(server.Requests().back());
    EXPECT_EQ(seen.method, request.method) << r.what;
    // urllib3 writes characters a URL may not hold ('[', ']') in %XX form.
    EXPECT_EQ(Unescaped(seen.target), Unescaped(request.target)) << r.what;
    EXPECT_EQ(capture::HeaderValue(seen.headers, "X-Note"), kNote);
    EXPECT_EQ(capture::HeaderValue(seen.headers, "User-Agent"), "Korrin-Test/1.0");
    EXPECT_EQ(capture::HeaderValue(seen.headers, "Cookie"), "a=1; b=\"2\"");
    EXPECT_EQ(StringOf(seen.body), r.body) << r.what;
  }
}

TEST(CopyAs, BashAndPythonQuotingGiveBackEveryByte) {
  const std::string texts[] = {"plain", "it's", "$HOME `id` \"q\" \\ %PATH% !x", "中文，全角　空格", "a\r\nb\tc",
                               std::string("\x01\x7f\x80\xff", 4), "\\x41\\n"};
  for (const std::string& t : texts) {
    std::string output;
    int status = -1;
    ASSERT_TRUE(drive::RunOnHost("printf %s " + capture::BashQuote(t), &output, &status));
    EXPECT_EQ(output, t) << capture::BashQuote(t);
    const std::string py = "import sys\nx = " + capture::PythonLiteral(t) +
                           "\nsys.stdout.buffer.write(x if isinstance(x, bytes) else x.encode('ascii'))\n";
    ASSERT_TRUE(drive::RunOnHost("/usr/bin/python3 - <<'KORRIN_PY'\n" + py + "KORRIN_PY", &output, &status));
    EXPECT_EQ(output, t) << capture::PythonLiteral(t);
  }
}

// A control character in any part but the body would reach the command as
// it is: a line end pasted into a console ends the command and runs what
// follows, a tab completes a file name. Such requests are not copied, in
// any form.
TEST(CopyAs, NoControlCharacterOfAMethodAddressOrHeaderReachesACommand) {
  capture::HttpRequest clean;
  clean.method = "POST";
  clean.target = "/form";
  clean.version = "HTTP/1.1";
  clean.headers = {{"Host", "127.0.0.1:81"}, {"X-Note", "a"}};
  const std::string clean_url = "http://127.0.0.1:81/form";
  EXPECT_EQ(capture::UncopyablePart(clean, clean_url), "");
  const capture::CopyAs kinds[] = {capture::CopyAs::kCurlBash, capture::CopyAs::kCurlCmd, capture::CopyAs::kPython,
                                   capture::CopyAs::kPowerShell};
  for (int b = 0; b < 0x80; ++b) {
    if (b >= 0x20 && b < 0x7F) continue;
    const std::string c(1, static_cast<char>(b));
    struct Part {
      const char* name;
      capture::HttpRequest request;
      std::string url;
    };
    std::vector<Part> parts;
    capture::HttpRequest r = clean;
    r.method = "PO" + c + "ST";
    parts.push_back({"请求方法", r, clean_url});
    parts.push_back({"地址", clean, "http://127.0.0.1:81/fo" + c + "rm"});
    r = clean;
    r.headers[1].name = "X-" + c + "Note";
    parts.push_back({"协议头的名字", r, clean_url});
    r = clean;
    r.headers[1].value = "a" + c + "b";
    parts.push_back({"协议头 X-Note", r, clean_url});
    for (const Part& p : parts) {
      EXPECT_EQ(capture::UncopyablePart(p.request, p.url), p.name) << "byte " << b;
      for (const capture::CopyAs kind : kinds)
        EXPECT_EQ(capture::CopyRequestAs(kind, p.request, p.url), "") << p.name << ", byte " << b;
    }
  }
}

// Bodies go to curl on its input (bash) or in a file (cmd.exe), never as an
// argument: given as one, a body that begins with '@' names a file of the
// user's for curl to upload. Every byte arrives; nothing of a body starts
// a line of the command.
TEST(CopyAs, BodiesOfEveryByteArriveAndNoneNamesAFile) {
  drive::LoopbackServer server;
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  std::string every;
  for (int b = 0; b < 0x100; ++b) every += static_cast<char>(b);
  const std::string bodies[] = {"@/etc/passwd", "@-", "-n -e x", "--data x", "-", "@", every,
                                "a\r\nb\r\n\r\nGET / HTTP/1.1", "\x7f\x1b[31m",
                                std::string("-v\0x", 3)};
  for (const std::string& body : bodies) {
    const std::string raw = "POST /b HTTP/1.1\r\nHost: " + host +
                            "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body;
    const capture::HttpRequest request = Request(raw);
    const std::string url = capture::RequestUrl(request, false);
    const std::string curl = capture::CopyRequestAs(capture::CopyAs::kCurlBash, request, url);
    EXPECT_EQ(curl.find("--data-binary '@"), std::string::npos) << curl;
    const size_t before = server.Requests().size();
    std::string output;
    int status = -1;
    ASSERT_TRUE(drive::RunOnHost(curl + " >/dev/null", &output, &status)) << curl;
    EXPECT_EQ(status, 0) << curl << output;
    ASSERT_GT(server.Requests().size(), before) << curl;
    EXPECT_EQ(StringOf(Request(server.Requests().back()).body), body) << curl;

    // cmd.exe: the body only as hex; every line of the text is one of its
    // own, and curl takes the body from the file.
    const std::string cmd = capture::CopyRequestAs(capture::CopyAs::kCurlCmd, request, url);
    EXPECT_NE(cmd.find("--data-binary \"@%TEMP%\\korrin-body.bin\""), std::string::npos) << cmd;
    size_t at = 0;
    while (at < cmd.size()) {
      const size_t end = cmd.find('\n', at);
      ASSERT_NE(end, std::string::npos) << cmd;
      const std::string line = cmd.substr(at, end - at);
      for (unsigned char ch : line) EXPECT_GE(ch, 0x20) << line;
      const bool own = line.rfind(">\"%TEMP%", 0) == 0 || line.rfind(">>\"%TEMP%", 0) == 0 ||
                       line.rfind("certutil -f -decodehex ", 0) == 0 || line.rfind("curl ^\"", 0) == 0 ||
                       line.rfind("  -", 0) == 0;
      EXPECT_TRUE(own) << line;
      at = end + 1;
    }
  }
}

// cmd.exe and PowerShell are not here: their texts are checked as written.
TEST(CopyAs, CmdAndPowerShellTextsAreTheExpectedOnes) {
  const capture::HttpRequest form = Request(
      "POST /form?q=1 HTTP/1.1\r\nHost: example.test\r\nX-Note: say \"hi\" $HOME 100%\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 12\r\n\r\na=1&b=\"x\"%20");
  const std::string url = capture::RequestUrl(form, false);
  EXPECT_EQ(capture::CopyRequestAs(capture::CopyAs::kCurlCmd, form, url),
            ">\"%TEMP%\\korrin-body.hex\" echo 613d3126623d227822253230\n"
            "certutil -f -decodehex \"%TEMP%\\korrin-body.hex\" \"%TEMP%\\korrin-body.bin\" >nul\n"
            "curl ^\"http://example.test/form?q=1^\" ^\n"
            "  -H ^\"X-Note: say \\^\"hi\\^\" $HOME 100^%^\" ^\n"
            "  -H ^\"Content-Type: application/x-www-form-urlencoded^\" ^\n"
            "  --data-binary \"@%TEMP%\\korrin-body.bin\"\n");
  EXPECT_EQ(capture::CopyRequestAs(capture::CopyAs::kPowerShell, form, url),
            "$headers = @{\n"
            "    'X-Note' = 'say \"hi\" $HOME 100%'\n"
            "}\n"
            "$body = 'a=1&b=\"x\"%20'\n"
            "$response = Invoke-WebRequest -UseBasicParsing -Uri 'http://example.test/form?q=1' -Method 'POST' "
            "-Headers $headers -ContentType 'application/x-www-form-urlencoded' -Body $body\n"
            "$response.StatusCode\n"
            "$response.Content\n");

  // Bytes beyond ASCII and line ends: through a file certutil decodes for
  // cmd.exe, as Base64 bytes for PowerShell.
  const capture::HttpRequest gbk = Request(
      "PUT /f\xD6\xD0 HTTP/1.1\r\nHost: example.test\r\nUser-Agent: K\r\nConnection: close\r\n"
      "Content-Type: text/plain; charset=gbk\r\nContent-Length: 9\r\n\r\nname=\xD6\xD0\r\n");
  const std::string gbk_url = capture::RequestUrl(gbk, false);
  EXPECT_EQ(capture::CopyRequestAs(capture::CopyAs::kCurlCmd, gbk, gbk_url),
            ">\"%TEMP%\\korrin-body.hex\" echo 6e616d653dd6d00d0a\n"
            "certutil -f -decodehex \"%TEMP%\\korrin-body.hex\" \"%TEMP%\\korrin-body.bin\" >nul\n"
            "curl ^\"http://example.test/f\xD6\xD0^\" ^\n"
            "  -X ^\"PUT^\" ^\n"
            "  -H ^\"User-Agent: K^\" ^\n"
            "  -H ^\"Connection: close^\" ^\n"
            "  -H ^\"Content-Type: text/plain; charset=gbk^\" ^\n"
            "  --data-binary \"@%TEMP%\\korrin-body.bin\"\n");
  EXPECT_EQ(capture::CopyRequestAs(capture::CopyAs::kPowerShell, gbk, gbk_url),
            "$headers = @{\n"
            "}\n"
            "$body = [System.Convert]::FromBase64String('bmFtZT3W0A0K')\n"
            "$response = Invoke-WebRequest -UseBasicParsing -Uri 'http://example.test/f%D6%D0' -Method 'PUT' "
            "-Headers $headers -ContentType 'text/plain; charset=gbk' -UserAgent 'K' -DisableKeepAlive -Body $body\n"
            "$response.StatusCode\n"
            "$response.Content\n");

  const struct {
    std::string text, cmd, powershell;
  } quotes[] = {
      {"a\\\"b", "^\"a\\\\\\^\"b^\"", "'a\\\"b'"},
      {"end\\", "^\"end\\\\^\"", "'end\\'"},
      {"(x) <y> | z ^ !w", "^\"^(x^) ^<y^> ^| z ^^ ^!w^\"", "'(x) <y> | z ^ !w'"},
      {"it's \xA1\xAEq\xA1\xAF", "^\"it's \xA1\xAEq\xA1\xAF^\"", "'it''s \xA1\xAE\xA1\xAEq\xA1\xAF\xA1\xAF'"},
  };
  for (const auto& q : quotes) {
    EXPECT_EQ(capture::CmdQuote(q.text), q.cmd) << q.text;
    EXPECT_EQ(capture::PowerShellQuote(q.text), q.powershell) << q.text;
  }
}

// ---- HAR

std::vector<CaptureRecord> SampleRecords() {
  const int64_t t = 1765700000000;  // 2025-12-14T08:13:20Z
  std::vector<CaptureRecord> records = {
      Record("Send", "GET /page?q=%D6%D0&x=1 HTTP/1.1\r\nHost: 127.0.0.1:81\r\nCookie: a=1; b=2\r\n\r\n", 7,
             Channel::kPlain, t),
      Record("Send",
             "POST /form HTTP/1.1\r\nHost: localhost:8443\r\nContent-Type: application/x-www-form-urlencoded; "
             "charset=gbk\r\nContent-Length: 11\r\n\r\nname=中文&x",
             9, Channel::kTls, t + 5),
      Record("Recv", "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\nContent-Length: 4\r\n\r\n中文", 7,
             Channel::kPlain, t + 30),
      Record("Recv",
             "HTTP/1.1 302 Found\r\nLocation: /next\r\nSet-Cookie: s=9; Path=/\r\nContent-Length: 1000\r\n\r\npart", 9,
             Channel::kTls, t + 45),
      Record("Send", std::string("PUT /bin HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\n\r\n\0\x01\xff\x80", 51), 11,
             Channel::kPlain, t + 50),
      Record("Send", "\x16\x03\x01\x00\x05hello", 12, Channel::kPlain, t + 60),
      Record("Recv", "HTTP/1.1 204 No Content\r\n\r\n", 13, Channel::kPlain, t + 70),
      Record("Send", "POST /utf HTTP/1.1\r\nHost: h\r\nContent-Length: 6\r\n\r\n\xE4\xB8\xAD\xE6\x96\x87", 14,
             Channel::kPlain, t + 80),
  };
  // Numbers as the list has them after a row was deleted.
  const int numbers[] = {0, 1, 3, 4, 5, 6, 7, 8};
  for (size_t i = 0; i < records.size(); ++i) records[i].number = numbers[i];
  return records;
}

TEST(Har, SavedRecordsPassTheSchemaAndLoadBackAsTheSameRows) {
  const std::vector<CaptureRecord> records = SampleRecords();
  const std::string har = capture::WriteHar(records, "1.08");
  EXPECT_NE(har.find("\"startedDateTime\": \"2025-12-14T08:13:20.000Z\""), std::string::npos) << har.substr(0, 600);
  EXPECT_NE(har.find("name=\xE4\xB8\xAD\xE6\x96\x87&x"), std::string::npos) << "a GBK body as UTF-8 text";
  EXPECT_NE(har.find("\"_cut\": true"), std::string::npos) << "the 302's body was captured in part";

  // The schema check, by har-validator on the host.
  std::string said;
  EXPECT_TRUE(drive::HarValidOnHost(har, "saved.har", &said)) << said;

  capture::HarContents loaded;
  std::string error;
  ASSERT_TRUE(capture::ReadHar(har, &loaded, &error)) << error;
  ASSERT_EQ(loaded.records.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(loaded.records[i].number, records[i].number) << i;
    EXPECT_EQ(loaded.records[i].direction, records[i].direction) << i;
    EXPECT_EQ(StringOf(loaded.records[i].data), StringOf(records[i].data)) << i;
    EXPECT_EQ(loaded.records[i].over_tls(), records[i].over_tls()) << i;
    EXPECT_EQ(loaded.records[i].time_ms, records[i].time_ms) << i;
  }
  // Saved again, the pairs are the same pairs.
  EXPECT_EQ(Shape(capture::PairExchanges(loaded.records)), Shape(capture::PairExchanges(records)));
}

// A HAR file as a browser's developer tools save it (HTTP/2 pseudo headers,
// no Host, a decoded body, a data: entry), written by hand after the format.
TEST(Har, ABrowsersFileLoadsAndItsPostIsARequestAgain) {
  const ui::Bytes file = ui::ReadFileBytes(drive::HostPath(drive::HostSourceDir() + "/tests/fixtures/devtools.har"));
  ASSERT_FALSE(file.empty());
  capture::HarContents loaded;
  std::string error;
  ASSERT_TRUE(capture::ReadHar(StringOf(file), &loaded, &error)) << error;
  EXPECT_EQ(loaded.skipped, 1) << "the data: address";
  ASSERT_EQ(loaded.records.size(), 4u);
  const std::string get = loaded.records[0].text();
  EXPECT_EQ(get.rfind("GET /search?q=%E4%B8%AD HTTP/1.1\r\nHost: www.example.com\r\n", 0), 0u) << get;
  EXPECT_EQ(get.find(":authority"), std::string::npos);
  EXPECT_EQ(loaded.records[1].direction, "Recv");
  EXPECT_EQ(loaded.records[1].text().rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << loaded.records[1].text();
  EXPECT_NE(loaded.records[1].text().find("<p>中文</p>"), std::string::npos) << "UTF-8 text in the page's GBK";

  const CaptureRecord& post = loaded.records[2];
  EXPECT_TRUE(post.over_tls());
  capture::HttpRequest request;
  ASSERT_TRUE(capture::ParseRequest(post.data, &request));
  EXPECT_EQ(capture::RequestUrl(request, post.over_tls()), "https://www.example.com/login");
  EXPECT_EQ(StringOf(request.body), "user=%E5%BC%A0&pass=a%26b");
  EXPECT_EQ(capture::HeaderValue(request.headers, "Content-Length"), "25") << "the length of the body given";
  EXPECT_EQ(loaded.records[3].direction, "Recv");
}

// {"log":{"entries":[{},{},...]}}: 2 values a {} and 2 of the log's own.
std::string EmptyEntries(size_t entries) {
  std::string text = "{\"log\":{\"entries\":[";
  for (size_t i = 0; i < entries; ++i) text += i ? ",{}" : "{}";
  return text + "]}}";
}

TEST(Har, AFileAtTheValueBudgetIsParsed) {
  capture::HarContents contents;
  std::string error;
  EXPECT_FALSE(capture::ReadHar(EmptyEntries(capture::kHarMaxValues / 2 - 1), &contents, &error));
  EXPECT_NE(error.find("log.entries[0] 缺少 \"startedDateTime\""), std::string::npos)
      << "parsed, then refused for what it holds: " << ui::Utf8(ui::Wide(error));
}

TEST(Har, BrokenFilesAreRefusedWithWhatIsWrongAndWhere) {
  const std::string good = capture::WriteHar(SampleRecords(), "1.08");
  const std::string entry =
      "{\"startedDateTime\":\"2026-01-01T00:00:00Z\",\"time\":1,\"request\":{\"method\":\"GET\",\"url\":\"http://a/\","
      "\"httpVersion\":\"HTTP/1.1\",\"headers\":[]},\"response\":{\"status\":0,\"content\":{\"mimeType\":\"\"}}}";
  const auto with = [&](std::string from, const std::string& to) {
    std::string text = "{\"log\":{\"entries\":[" + entry + "]}}";
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // A file Korrin wrote, whose fields of our own are read.
  const auto ours = [&](std::string from, const std::string& to) {
    return with(from, to).insert(8, "\"creator\":{\"name\":\"Korrin\",\"version\":\"1.08\"},");
  };
  const struct {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"cut short", good.substr(0, good.size() / 2), "不是正确的 JSON"},
      {"not JSON", "HTTP/1.1 200 OK", "第 1 行第 1 列不是正确的 JSON"},
      {"empty", "", "不是正确的 JSON"},
      {"no log", "{\"entries\":[]}", "文件 缺少 \"log\""},
      {"entries not a list", "{\"log\":{\"entries\":{}}}", "log.entries 应当是数组"},
      {"url a number", with("\"url\":\"http://a/\"", "\"url\":5"), "log.entries[0].request.url 应当是文本"},
      {"no method", with("\"method\":\"GET\",", ""), "log.entries[0].request 缺少 \"method\""},
      {"status a text", with("\"status\":0", "\"status\":\"200\""), "log.entries[0].response.status 应当是整数"},
      {"a bad time", with("2026-01-01T00:00:00Z", "yesterday"), "log.entries[0].startedDateTime 不是正确的时间"},
      {"a header's name across lines", with("\"headers\":[]", "\"headers\":[{\"name\":\"X\\r\\nEvil\",\"value\":\"a\"}]"),
       "log.entries[0].request.headers[0].name 含有换行"},
      {"a header's name of blanks", with("\"headers\":[]", "\"headers\":[{\"name\":\" \\t \",\"value\":\"a\"}]"),
       "log.entries[0].request.headers[0].name 是空的"},
      {"a zero byte in a header's value", with("\"headers\":[]", "\"headers\":[{\"name\":\"X\",\"value\":\"a\\u0000b\"}]"),
       "log.entries[0].request.headers[0].value 含有零字节"},
      {"a text it needs given as null", with("\"method\":\"GET\"", "\"method\":null"),
       "log.entries[0].request.method 应当是文本"},
      {"a URL without a host", with("http://a/", "http:///x"), "log.entries[0].request.url 没有主机"},
      {"bad Base64",
       ours("\"headers\":[]}", "\"headers\":[],\"postData\":{\"mimeType\":\"\",\"text\":\"@@\",\"_encoding\":\"base64\"}}"),
       "log.entries[0].request.postData.text 不是正确的 Base64"},
      {"our bytes as they came not Base64",
       ours("\"status\":0,\"content\":{\"mimeType\":\"\"}",
            "\"status\":200,\"statusText\":\"OK\",\"httpVersion\":\"HTTP/1.1\",\"headers\":[],"
            "\"content\":{\"mimeType\":\"\",\"_wire\":\"@@\"}"),
       "log.entries[0].response.content._wire 不是正确的 Base64"},
      {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), "嵌套超过 64 层"},
      {"a huge string where a list belongs", "{\"log\":{\"entries\":\"" + std::string(20 << 20, 'x') + "\"}}",
       "log.entries 应当是数组"},
      // Empty objects cost the parsed tree most a byte of the file: one past
      // the budget is refused before anything is parsed.
      {"more values than the budget", EmptyEntries(capture::kHarMaxValues / 2), "值超过 4000000 个"},
  };
  for (const auto& c : cases) {
    capture::HarContents contents;
    contents.skipped = 77;  // left as it was
    std::string error;
    EXPECT_FALSE(capture::ReadHar(c.text, &contents, &error)) << c.what;
    EXPECT_EQ(error.rfind("无法打开这个 HAR 文件：", 0), 0u) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": got " << ui::Utf8(ui::Wide(error));
    EXPECT_EQ(contents.skipped, 77) << c.what;
  }
}

// The header lines of the names given, in order, as the message holds them.
std::vector<std::string> LinesNamed(const std::vector<capture::HeaderLine>& headers, const std::vector<std::string>& names) {
  std::vector<std::string> lines;
  for (const capture::HeaderLine& h : headers)
    for (const std::string& name : names)
      if (capture::SameHeaderName(h.name, name)) {
        lines.push_back(h.name + ": " + h.value);
        break;
      }
  return lines;
}

std::vector<std::string> NamesOf(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    const std::string name = line.substr(0, line.find(':'));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

// What real files hold that is no fault: the reader's strictness ends
// where the tools' habits begin.
TEST(Har, TheQuirksOfRealFilesLoad) {
  const std::string entry =
      "{\"startedDateTime\":\"2026-01-01T00:00:00Z\",\"time\":1,\"request\":{\"method\":\"GET\",\"url\":\"http://a/\","
      "\"httpVersion\":\"HTTP/1.1\",\"headers\":[]},\"response\":{\"status\":200,\"statusText\":\"OK\","
      "\"httpVersion\":\"HTTP/1.1\",\"headers\":[ ],\"content\":{\"mimeType\":\"text/plain\",\"text\":\"x\"}}}";
  const auto with = [&](std::vector<std::pair<std::string, std::string>> changes, std::string log = "") {
    std::string text = "{\"log\":{" + log + "\"entries\":[" + entry + "]}}";
    for (const auto& [from, to] : changes) {
      const size_t at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
  };
  const std::string kRequestHeaders = "\"headers\":[]", kResponseHeaders = "\"headers\":[ ]";
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> request, response;  // the lines of the names these give
    std::string body = "x";
  } cases[] = {
      {"several Set-Cookie in one value, a line each (Firefox)",
       with({{kResponseHeaders,
              "\"headers\":[{\"name\":\"Set-Cookie\",\"value\":\"a=1; Path=/\\nb=2\\nc=3; HttpOnly\"}]"}}),
       {},
       {"Set-Cookie: a=1; Path=/", "Set-Cookie: b=2", "Set-Cookie: c=3; HttpOnly"}},
      {"values on CR LF lines, blank lines among them",
       with({{kResponseHeaders, "\"headers\":[{\"name\":\"Link\",\"value\":\"</a.css>\\r\\n\\r\\n</b.js>\\r\\n\"}]"}}), {},
       {"Link: </a.css>", "Link: </b.js>"}},
      {"a long value folded onto a line that begins with a blank",
       with({{kResponseHeaders,
              "\"headers\":[{\"name\":\"Cache-Control\",\"value\":\"private, no-store,\\r\\n must-revalidate\"}]"}}),
       {}, {"Cache-Control: private, no-store, must-revalidate"}},
      {"folded with tabs, in a request",
       with({{kRequestHeaders, "\"headers\":[{\"name\":\"X-Long\",\"value\":\"one\\n\\ttwo\\n   three\"}]"}}),
       {"X-Long: one two three"}, {}},
      {"a name with blanks around it",
       with({{kRequestHeaders, "\"headers\":[{\"name\":\" X-Padded\\t\",\"value\":\"1\"},{\"name\":\" :authority\",\"value\":\"a\"}]"}}),
       {"X-Padded: 1"}, {}},
      {"a line that looks like a header stays a value of its own header",
       with({{kRequestHeaders, "\"headers\":[{\"name\":\"X\",\"value\":\"a\\r\\nEvil: 1\"}]"}}), {"X: a", "X: Evil: 1"},
       {}},
      {"null where a text or a number may be left out",
       with({{"\"time\":1", "\"time\":null,\"comment\":null,\"serverIPAddress\":null"},
             {"\"text\":\"x\"}", "\"text\":null,\"encoding\":null,\"comment\":null},\"redirectURL\":null"}}),
       {}, {}, ""},
      {"version 1.1, a time with its zone",
       with({{"2026-01-01T00:00:00Z", "2010-01-02T15:38:27.457+01:00"}},
            "\"version\":\"1.1\",\"creator\":{\"name\":\"Firebug\",\"version\":\"1.5\"},"),
       {}, {}},
      {"negative sizes and the browsers' own fields",
       with({{"\"time\":1", "\"time\":1,\"connection\":\"81\",\"_initiator\":{\"type\":\"other\"},\"_priority\":\"High\""},
             {"\"text\":\"x\"}", "\"text\":\"x\",\"size\":-1},\"headersSize\":-1,\"bodySize\":-1,\"_transferSize\":230"}}),
       {}, {}},
      {"fields named as ours in another tool's file, of other types",
       with({{"\"time\":1", "\"time\":1,\"_row\":\"first\""},
             {"\"text\":\"x\"}", "\"text\":\"x\",\"_cut\":1,\"_wire\":\"@@\",\"_charset\":5,\"_decoded\":\"no\"},"
                               "\"_row\":\"x\",\"_number\":1e99,\"_raw\":\"yes\",\"_notCaptured\":0"}},
            "\"creator\":{\"name\":\"Fiddler\",\"version\":\"5\"},"),
       {}, {}},
  };
  for (const auto& c : cases) {
    capture::HarContents contents;
    std::string error;
    ASSERT_TRUE(capture::ReadHar(c.text, &contents, &error)) << c.what << ": " << ui::Utf8(ui::Wide(error));
    ASSERT_EQ(contents.records.size(), 2u) << c.what;
    capture::HttpRequest request;
    capture::HttpResponse response;
    ASSERT_TRUE(capture::ParseRequest(contents.records[0].data, &request)) << c.what;
    ASSERT_TRUE(capture::ParseResponse(contents.records[1].data, &response)) << c.what;
    EXPECT_EQ(LinesNamed(request.headers, NamesOf(c.request)), c.request) << c.what;
    EXPECT_EQ(LinesNamed(response.headers, NamesOf(c.response)), c.response) << c.what;
    EXPECT_FALSE(capture::HasHeader(request.headers, "Evil")) << c.what;
    EXPECT_EQ(StringOf(response.body), c.body) << c.what;
    EXPECT_TRUE(contents.records[1].body_decoded) << c.what << ": another tool's text is the body decoded";
  }
}

// Files written by hand after the habits of the tools that write them
// (tests/fixtures/har): each loads with its rows and headers, and its
// decoded bodies read as text in the data box, whatever codings their
// headers name.
TEST(Har, FilesOfOtherToolsLoadWithTheirRowsAndHeaders) {
  const struct {
    const char* file;
    size_t rows;
    int row;  // a row whose header lines are looked at
    std::vector<std::string> lines;
    int text_row;           // a response row, and what the data box says of it
    const char* shows;      // a piece of its text (GBK)
    const char* note;
  } files[] = {
      {"firefox.har", 2, 1,
       {"set-cookie: sid=31d4d96e; Path=/; HttpOnly", "set-cookie: lang=zh-CN; Path=/; Max-Age=31536000",
        "set-cookie: theme=dark; Path=/", "content-encoding: gzip"},
       1, "<a href=\"/home\">跳转</a>", "正文：UTF-8"},
      {"firebug.har", 4, 1,
       {"Set-Cookie: BAIDUID=8AF2C2:FG=1; expires=Sun, 02-Jan-11 14:38:27 GMT; path=/; domain=.example.com",
        "Set-Cookie: BDSTAT=1; path=/", "Content-Encoding: gzip"},
       1, "<body>百度一下</body>", "正文：GB2312"},
      {"httpwatch.har", 2, 1,
       {"Cache-Control: private, no-cache, no-store, must-revalidate, max-age=0",
        "P3P: CP=\"CURa ADMa DEVa PSAo PSDo OUR BUS UNI PUR INT DEM STA PRE COM NAV OTC NOI DSP COR\""},
       1, "<p>第二页新闻</p>", "正文：GB2312"},
      {"pingdom.har", 4, 2, {"Host: static.example.net"}, 3, "var a = 1;", "正文：UTF-8"},
      {"chrome.har", 2, 1, {"Content-Encoding: br", "Transfer-Encoding: chunked", "Set-Cookie: seen=1; Path=/"}, 1,
       "{\"items\":[{\"name\":\"茶杯\",\"n\":2}]}", "正文：UTF-8"},
  };
  for (const auto& f : files) {
    const ui::Bytes bytes =
        ui::ReadFileBytes(drive::HostPath(drive::HostSourceDir() + "/tests/fixtures/har/" + f.file));
    ASSERT_FALSE(bytes.empty()) << f.file;
    capture::HarContents contents;
    std::string error;
    ASSERT_TRUE(capture::ReadHar(StringOf(bytes), &contents, &error)) << f.file << ": " << ui::Utf8(ui::Wide(error));
    ASSERT_EQ(contents.records.size(), f.rows) << f.file;
    for (size_t i = 0; i < contents.records.size(); ++i)
      EXPECT_EQ(contents.records[i].direction, i % 2 ? "Recv" : "Send") << f.file << " row " << i;
    const CaptureRecord& r = contents.records[f.row];
    std::vector<capture::HeaderLine> headers;
    capture::HttpRequest request;
    capture::HttpResponse response;
    if (r.direction == "Send") {
      ASSERT_TRUE(capture::ParseRequest(r.data, &request)) << f.file;
      headers = request.headers;
    } else {
      ASSERT_TRUE(capture::ParseResponse(r.data, &response)) << f.file;
      headers = response.headers;
    }
    EXPECT_EQ(LinesNamed(headers, NamesOf(f.lines)), f.lines) << f.file;

    const capture::DataBoxView shown = capture::RecordForDataBox(contents.records[f.text_row], true);
    EXPECT_TRUE(shown.decoded) << f.file;
    EXPECT_NE(shown.text.find(f.shows), std::string::npos) << f.file << "\n" << ui::Utf8(ui::Wide(shown.text));
    EXPECT_EQ(shown.note, f.note) << f.file;

    // Saved here and loaded again: the same rows, the bodies still decoded.
    capture::HarContents again;
    ASSERT_TRUE(capture::ReadHar(capture::WriteHar(contents.records, "1.08"), &again, &error)) << f.file;
    ASSERT_EQ(again.records.size(), contents.records.size()) << f.file;
    for (size_t i = 0; i < again.records.size(); ++i) {
      EXPECT_EQ(StringOf(again.records[i].data), StringOf(contents.records[i].data)) << f.file << " row " << i;
      EXPECT_EQ(again.records[i].body_decoded, contents.records[i].body_decoded) << f.file << " row " << i;
    }
  }
}

TEST(Har, TimesAreReadInEveryFormTheFormatAllows) {
  const struct {
    const char* text;
    int64_t ms;
  } times[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2025-12-14T08:13:20.000Z", 1765700000000},
      {"2025-12-14T16:13:20.5+08:00", 1765700000500},
      {"2025-12-14T03:13:20.123456-0500", 1765700000123},
      {"1969-12-31T23:59:59.999Z", -1},
  };
  for (const auto& t : times) {
    int64_t ms = 0;
    EXPECT_TRUE(capture::ParseHarTime(t.text, &ms)) << t.text;
    EXPECT_EQ(ms, t.ms) << t.text;
  }
  EXPECT_EQ(capture::HarTime(1765700000123), "2025-12-14T08:13:20.123Z");
  EXPECT_EQ(capture::HarTime(-1), "1969-12-31T23:59:59.999Z");
  for (const char* bad : {"2025-12-14", "2025-13-01T00:00:00Z", "2025-12-14T08:13:20", "2025-12-14T08:13:20Zjunk"}) {
    int64_t ms = 0;
    EXPECT_FALSE(capture::ParseHarTime(bad, &ms)) << bad;
  }
}

}  // namespace
