// A pasted curl command read as curl would get it: the words as the host's
// bash gives them to a program, as cmd.exe and a program's C runtime do,
// curl's options made into the request, "复制为 curl"'s own commands read
// back as the request they were made from, and what the POST tester's
// boxes get of it. (What the tester sends is compared with what the
// host's curl sends in capture_test.)
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "capture/copy_as.h"
#include "capture/curl_command.h"
#include "capture/post_test_paste.h"
#include "capture/shell_words.h"
#include "testsupport/host.h"

namespace {

using capture::CurlRequest;

std::string Bytes(const char* text, size_t size) { return std::string(text, size); }

// The words the host's bash gives a program for the line.
std::vector<std::string> HostBashWords(const std::string& line) {
  std::string output;
  int status = -1;
  EXPECT_TRUE(drive::RunOnHost("printf '%s\\0' " + line, &output, &status)) << line;
  EXPECT_EQ(status, 0) << line << "\n" << output;
  std::vector<std::string> words;
  for (size_t at = 0; at < output.size();) {
    const size_t end = output.find('\0', at);
    if (end == std::string::npos) break;
    words.push_back(output.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

TEST(CurlWords, BashGivesTheWordsTheHostsBashGives) {
  const std::string lines[] = {
      "plain  words\tand tabs",
      "'single $HOME \"q\" \\' \"double \\\"q\\\" \\$ \\\\ \\` a\\b\"",
      "$'\\x41\\102\\n\\t\\u4e2d\\U0001F600\\cA\\e\\'\\\\\\\"\\?\\x7'",
      "a\\ b c\\\\d 'it'\\''s' \\$x",
      "joined\"half\"'half'$'half'\\\"",
      "\"line one\\\ncontinued\" next \\\nword",
      "'' \"\" $''",
      "$'cut\\0here'after $'\\x00'",
      "x # a comment $'\\x41'",
      "'\xD6\xD0\xCE\xC4' \"\xE4\xB8\xAD=1\" $'\\xd6\\xd0'",
      "url-a=1\\&b=2 'a;b|c&d'",
  };
  for (const std::string& line : lines) EXPECT_EQ(capture::BashWords(line), HostBashWords(line)) << line;
}

TEST(CurlWords, CmdAndTheRuntimeGiveTheWordsTheyWould) {
  const struct {
    std::string line;
    std::vector<std::string> words;
  } cases[] = {
      {"curl ^\"https://a/b?c=1^&d=2^\"", {"curl", "https://a/b?c=1&d=2"}},
      {"-H ^\"x: \\^\"q\\^\"^\"", {"-H", "x: \"q\""}},
      // As "Copy as cURL (cmd)" writes a JSON body.
      {"--data-raw ^\"^{^\\^\"k^\\^\":^\\^\"v w^\\^\"^}^\"", {"--data-raw", "{\"k\":\"v w\"}"}},
      {"\"a b\" c\\\\d \"e\\\\\\\"f\" \"g\"\"h\"", {"a b", "c\\\\d", "e\\\"f", "g\"h"}},
      {"\"^%PATH^%\" ^%PATH^% %%", {"^%PATH^%", "%PATH%", "%%"}},
      {"^\"a^\n\nb^\"", {"a\nb"}},
      {"x ^\r\n  y ^\n z", {"x", "y", "z"}},
      {"\"quoted & not a command\" a", {"quoted & not a command", "a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(capture::CmdWords(c.line), c.words) << c.line;
}

// What "复制为 curl" quotes comes back as it was, in both shells.
TEST(CurlWords, OurQuotingReadsBackAsTheText) {
  const std::string texts[] = {
      "a\"b", "\\", "a\\\\\"b\\", "100% & | < > ^ ( ) ! ;", "$HOME `x`", "it's", "\xD6\xD0\xCE\xC4", "tab\there",
      Bytes("\x01\x7f\xff", 3), "trailing\\", "", "  spaced  ",
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(capture::BashWords("p " + capture::BashQuote(text)), (std::vector<std::string>{"p", text})) << text;
    if (text.find_first_of("\t\x01\x7f") == std::string::npos) {
      EXPECT_EQ(capture::CmdWords("p " + capture::CmdQuote(text)), (std::vector<std::string>{"p", text})) << text;
    }
  }
}

CurlRequest Parse(const std::string& command) {
  CurlRequest r;
  std::string error;
  EXPECT_TRUE(capture::IsCurlCommand(command)) << command;
  EXPECT_TRUE(capture::ParseCurlCommand(command, &r, &error)) << command << ": " << error;
  return r;
}

std::vector<std::string> Lines(const std::vector<capture::HeaderLine>& headers) {
  std::vector<std::string> lines;
  for (const capture::HeaderLine& h : headers) lines.push_back(h.name + ": " + h.value);
  return lines;
}

TEST(CurlCommand, OptionsGiveTheRequestCurlWouldSend) {
  const struct {
    std::string command;
    std::string method, url;
    std::vector<std::string> headers, omitted;
    std::string body;
    std::vector<std::string> left_out;
  } cases[] = {
      {"curl http://h/p", "GET", "http://h/p", {}, {}, "", {}},
      {"curl -d a=1 -d 'b=2 3' http://h/", "POST", "http://h/",
       {"Content-Type: application/x-www-form-urlencoded"}, {}, "a=1&b=2 3", {}},
      {"curl --data-raw '@notafile' -H 'Content-Type: text/plain' http://h/", "POST", "http://h/",
       {"Content-Type: text/plain"}, {}, "@notafile", {}},
      {"curl -G --data-urlencode 'q=\xE4\xB8\xAD \xE6\x96\x87' --data-urlencode '=a&b' -d x=1 'http://h/s?p=1#top'", "GET",
       "http://h/s?p=1&q=%e4%b8%ad+%e6%96%87&a%26b&x=1", {}, {}, "", {}},
      {"curl --data-urlencode 'q=a b*~' --data-urlencode 'r=%41' http://h/", "POST", "http://h/",
       {"Content-Type: application/x-www-form-urlencoded"}, {}, "q=a+b%2A~&r=%2541", {}},
      {"curl -I http://h/", "HEAD", "http://h/", {}, {}, "", {}},
      {"curl -X PUT --json '{\"a\":1}' http://h/", "PUT", "http://h/",
       {"Content-Type: application/json", "Accept: application/json"}, {}, "{\"a\":1}", {}},
      {"curl -u 'user:p@ss' -b 'a=1; b=2' -b c=3 -A 'Agent/1' -e 'http://r/;auto' http://h/", "GET", "http://h/",
       {"Authorization: Basic dXNlcjpwQHNz", "User-Agent: Agent/1", "Referer: http://r/", "Cookie: a=1; b=2;c=3"}, {},
       "", {}},
      {"curl -H 'Cookie: x=9' -b a=1 -H 'X-Empty;' -H 'Accept:' -A '' http://h/", "GET", "http://h/",
       {"Cookie: x=9", "X-Empty: "}, {"Accept", "User-Agent"}, "", {}},
      {"curl -sSLk -XPOST -HX-A:1 --compressed -m 5 --oauth2-bearer t0k http://h/", "POST", "http://h/",
       {"Authorization: Bearer t0k", "X-A: 1"}, {}, "", {}},
      {"curl -F 'f=@a.png' -o out.html -T up.bin -K cfg -b cookies.txt -d @body.json -u user -H @headers.txt "
       "--url http://h/ http://other/",
       "GET", "http://h/", {}, {}, "",
       {"-F f=@a.png", "-o out.html", "-T up.bin", "-K cfg", "-b cookies.txt", "-d @body.json", "-u user",
        "-H @headers.txt", "http://other/"}},
      {"printf -- 'a\\0b\\303\\251%%' | curl --data-binary @- -H 'Content-Type:' http://h/", "POST", "http://h/", {},
       {"Content-Type"}, Bytes("a\0b\xc3\xa9%", 6), {}},
      {"curl -d @- http://h/ <<'EOF'\n{\"a\":\n 1}\nEOF\n", "POST", "http://h/",
       {"Content-Type: application/x-www-form-urlencoded"}, {}, "{\"a\": 1}", {}},
      {"echo -n 'x=1' | curl -d @- http://h/ < /etc/passwd", "POST", "http://h/",
       {"Content-Type: application/x-www-form-urlencoded"}, {}, "x=1", {"</etc/passwd"}},
      {"curl -H \"Authorization: Bearer $TOKEN\" \"http://h/$(whoami)\"", "GET", "http://h/$(whoami)",
       {"Authorization: Bearer $TOKEN"}, {}, "", {"$TOKEN", "$(whoami)"}},
      {"curl ^\"http://h/api^\" ^\r\n  -H ^\"accept: application/json^\" ^\r\n  -H ^\"content-type: application/json^\" "
       "^\r\n  --data-raw ^\"^{^\\^\"name^\\^\":^\\^\"a b^\\^\"^}^\" ^\r\n  --compressed",
       "POST", "http://h/api", {"accept: application/json", "content-type: application/json"}, {},
       "{\"name\":\"a b\"}", {}},
      {"curl --frobnicate -Z http://h/", "GET", "http://h/", {}, {}, "", {"--frobnicate", "-Z"}},
      {"curl http://a/ && curl http://b/", "GET", "http://a/", {}, {}, "", {"curl ..."}},
      {"curl -x http://127.0.0.1:3128 -x socks5://p:1 http://h/", "GET", "http://h/", {}, {}, "",
       {"-x socks5://p:1"}},
  };
  for (const auto& c : cases) {
    const CurlRequest r = Parse(c.command);
    EXPECT_EQ(r.method, c.method) << c.command;
    EXPECT_EQ(r.url, c.url) << c.command;
    EXPECT_EQ(Lines(r.headers), c.headers) << c.command;
    EXPECT_EQ(r.omitted, c.omitted) << c.command;
    EXPECT_EQ(r.body, c.body) << c.command;
    EXPECT_EQ(r.left_out, c.left_out) << c.command;
  }
  EXPECT_EQ(Parse("curl -x http://127.0.0.1:3128 http://h/").proxy, "127.0.0.1:3128");
}

TEST(CurlCommand, TextsThatAreNoCurlCommandAreNotTakenForOne) {
  for (const char* text : {"http://example.com/a?b=1", "curly braces", "ls -l; curl http://h/", "", "   ",
                           "echo curl http://h/", "wget http://h/"})
    EXPECT_FALSE(capture::IsCurlCommand(text)) << text;
  CurlRequest r;
  std::string error;
  EXPECT_FALSE(capture::ParseCurlCommand("curl -s -H 'X: 1'", &r, &error));
  EXPECT_EQ(error, "curl 命令中没有地址");
}

// A short text can stand for much: a format used again for every
// argument, the same input taken for many bodies. What a paste makes is no
// more than a command may be; the rest is left out and told.
TEST(CurlCommand, WhatAPasteMakesIsNoMoreThanACommandMayBe) {
  std::string args;
  for (int i = 0; i < 300; ++i) args += " x";
  const std::string format(64 * 1024, 'f');
  CurlRequest r = Parse("printf -- '" + format + "%s'" + args + " | curl --data-binary @- http://h/");
  EXPECT_TRUE(r.body.empty());
  ASSERT_FALSE(r.left_out.empty());
  EXPECT_EQ(r.left_out.front().rfind("printf ", 0), 0u);

  std::string bodies;
  for (int i = 0; i < 300; ++i) bodies += " --data-binary @-";
  r = Parse("printf -- '" + format + "' | curl" + bodies + " http://h/");
  EXPECT_LE(r.body.size(), capture::kMaxCurlCommandBytes + 300);
  EXPECT_GT(r.body.size(), format.size() * 200);
  EXPECT_EQ(r.left_out.size(), 300u - r.body.size() / format.size()) << "each body past the limit is told";
}

capture::HttpRequest Request(const std::string& raw) {
  capture::HttpRequest r;
  EXPECT_TRUE(capture::ParseRequest(ui::Bytes(raw.begin(), raw.end()), &r)) << raw;
  return r;
}

// "复制为 curl" and "复制为 curl (cmd)" pasted back: the method, address,
// every header but those curl sets itself, and the body byte for byte.
TEST(CurlCommand, OurOwnCopiesReadBackAsTheRequestTheyWereMadeFrom) {
  const std::string requests[] = {
      "GET /page?q=1&w=%D6%D0 HTTP/1.1\r\nHost: h:8080\r\nAccept: */*\r\nX-Note: say \"hi\" $HOME 100% ^ & |\r\n"
      "Cookie: a=1; b=2\r\n\r\n",
      "POST /form HTTP/1.1\r\nHost: h\r\nContent-Length: 9\r\n\r\nname=\xD6\xD0" + std::string(1, '\0') + "\xff",
      "PUT /bin HTTP/1.1\r\nHost: h\r\nContent-Type: application/octet-stream\r\nX-Empty: \r\nContent-Length: 3\r\n\r\n"
      "'\"\\",
      "HEAD / HTTP/1.1\r\nHost: h\r\nX-GBK: \xD6\xD0\xCE\xC4\r\n\r\n",
      "DELETE /item/7 HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n",
  };
  for (const std::string& raw : requests) {
    const capture::HttpRequest request = Request(raw);
    const std::string url = capture::RequestUrl(request, false);
    for (capture::CopyAs kind : {capture::CopyAs::kCurlBash, capture::CopyAs::kCurlCmd}) {
      const std::string command = capture::CopyRequestAs(kind, request, url);
      const char* shell = kind == capture::CopyAs::kCurlBash ? "bash" : "cmd";
      const CurlRequest r = Parse(command);
      EXPECT_EQ(r.method, request.method) << shell << "\n" << command;
      EXPECT_EQ(r.url, url) << shell;
      std::vector<capture::HeaderLine> expected;
      for (const capture::HeaderLine& h : request.headers)
        if (!capture::SameHeaderName(h.name, "Host") && !capture::SameHeaderName(h.name, "Content-Length"))
          expected.push_back(h);
      EXPECT_EQ(Lines(r.headers), Lines(expected)) << shell << "\n" << command;
      EXPECT_EQ(r.body, std::string(request.body.begin(), request.body.end())) << shell << "\n" << command;
      const bool body = !request.body.empty() || capture::HasHeader(request.headers, "Content-Length");
      EXPECT_EQ(r.has_body, body) << shell;
      const bool untyped = body && !capture::HasHeader(request.headers, "Content-Type");
      EXPECT_EQ(r.omitted, untyped ? std::vector<std::string>{"Content-Type"} : std::vector<std::string>{}) << shell;
      EXPECT_TRUE(r.left_out.empty()) << shell << ": " << r.left_out.front() << "\n" << command;
    }
  }
}

// The boxes show the command's texts; the tester sends the command's bytes
// while a box is unchanged, and a changed text in UTF-8.
TEST(PostTestPaste, TheBoxesShowTheCommandAndTheTesterSendsItsBytes) {
  CurlRequest r = Parse(
      "curl -X PATCH 'http://h/\xE4\xB8\xAD' -H 'X-A: \xE4\xB8\xAD\xE6\x96\x87' -H $'X-B: 1\\r\\nX-C: 2' "
      "-H 'Content-Type:' -H 'X-E;' --data-binary $'{\"v\":\"\xE4\xB8\xAD\"}\\xff'");
  capture::PostTestPaste paste = capture::PasteCurlCommand(r);
  EXPECT_EQ(paste.method_index, 3) << "PATCH";
  EXPECT_EQ(paste.address.shown, "http://h/中");
  EXPECT_EQ(paste.address.bytes, "http://h/\xE4\xB8\xAD");
  EXPECT_EQ(paste.headers.bytes, "X-A: \xE4\xB8\xAD\xE6\x96\x87\r\nX-E;\r\nContent-Type:\r\n");
  EXPECT_EQ(paste.headers.shown, "X-A: 中文\r\nX-E;\r\nContent-Type:\r\n");
  EXPECT_EQ(paste.body.bytes, "{\"v\":\"\xE4\xB8\xAD\"}\xff");
  EXPECT_EQ(paste.note.rfind("已按粘贴的 curl 命令填好：PATCH http://h/中", 0), 0u) << paste.note;
  EXPECT_NE(paste.note.find("没有用到：-H X-B: 1  X-C: 2"), std::string::npos) << paste.note;
  EXPECT_FALSE(paste.set_proxy);

  EXPECT_EQ(capture::SentAfterPaste(paste.body, paste.body.shown), paste.body.bytes);
  EXPECT_EQ(capture::SentAfterPaste(paste.body, "{\"v\":\"文\"}"), "{\"v\":\"\xE6\x96\x87\"}") << "edited: UTF-8";
  EXPECT_EQ(capture::SentAfterPaste(paste.address, paste.address.shown), paste.address.bytes);

  r = Parse("curl -X PROPFIND -d x http://h/");
  paste = capture::PasteCurlCommand(r);
  EXPECT_EQ(paste.method_index, -1);
  EXPECT_NE(paste.note.find("方法框中没有 PROPFIND"), std::string::npos) << paste.note;
  r = Parse("curl -X GET -d x -x 10.0.0.1:8080 http://h/");
  paste = capture::PasteCurlCommand(r);
  EXPECT_EQ(paste.method_index, 1);
  EXPECT_NE(paste.note.find("GET 请求不带正文"), std::string::npos) << paste.note;
  EXPECT_TRUE(paste.set_proxy);
  EXPECT_EQ(paste.proxy, "10.0.0.1:8080");
}

}  // namespace
