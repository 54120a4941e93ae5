#include "capture/response_text.h"

#include <cctype>

#include "capture/charset_sniff.h"
#include "capture/charsets.h"

namespace capture {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The line beside the data box (GBK): what was undone and what the body
// was read as, or why it is shown as it came.
std::string Note(const ResponseText& t) {
  const std::string kBody = "正文：";
  switch (t.decoded.failure) {
    case BodyFailure::kUnknownCoding:
      return kBody + t.decoded.failed_coding + " 无法解码";
    case BodyFailure::kBroken:
      return kBody + t.decoded.failed_coding + " 数据有误";
    case BodyFailure::kTooLarge:
      return kBody + "解码后超过 " + std::to_string(kMaxDecodedBody >> 20) + " MB";
    case BodyFailure::kNone:
      break;
  }
  if (!t.text) return kBody + (t.unknown_charset.empty() ? "不是文字" : "不认识字符集 " + t.unknown_charset);
  std::string note = kBody;
  for (const std::string& coding : t.decoded.undone) note += (coding == "chunked" ? "分块" : coding) + " ";
  if (!t.decoded.undone.empty()) note += "→ ";
  note += Upper(t.charset);
  if (!t.decoded.whole) note += "（不完整）";
  return note;
}

}  // namespace

ResponseText ReadResponseText(const HttpResponse& response, bool already_decoded, size_t limit) {
  ResponseText out;
  if (already_decoded)
    out.decoded.bytes = response.body;
  else
    out.decoded = DecodeBody(response.headers, response.body, limit);
  if (out.decoded.failure != BodyFailure::kNone) return out;
  const std::string bytes(out.decoded.bytes.begin(), out.decoded.bytes.end());
  // A zero byte ends text in every window and tool that shows it.
  if (bytes.find('\0') != std::string::npos) return out;
  const auto read_as = [&](const std::string& charset, bool named) {
    const unsigned page = CodePageOfCharset(charset);
    if (!page) {
      if (out.unknown_charset.empty()) out.unknown_charset = charset;
      return false;
    }
    std::string utf8;
    if (!ToUtf8Exact(bytes, page, &utf8)) return false;
    out.text = true;
    out.charset = charset;
    out.charset_named = named;
    out.utf8 = std::move(utf8);
    return true;
  };
  const std::string named = CharsetOf(HeaderValue(response.headers, "Content-Type"));
  if (!named.empty() && read_as(named, true)) return out;
  const std::string own = SniffCharset(bytes);
  if (!own.empty() && own != named && read_as(own, false)) return out;
  if (read_as("utf-8", false) || read_as("gbk", false)) return out;
  return out;
}

DataBoxView RecordForDataBox(const CaptureRecord& record, bool decode) {
  DataBoxView view;
  view.text = record.text();
  HttpResponse response;
  if (record.direction != "Recv" || !ParseResponse(record.data, &response) || response.body.empty()) return view;
  if (!decode) {
    view.note = "正文：原始数据";
    return view;
  }
  const ResponseText t = ReadResponseText(response, record.body_decoded);
  view.note = Note(t);
  if (!t.text) return view;
  const std::string head(record.data.begin(), record.data.begin() + static_cast<std::ptrdiff_t>(response.header_size));
  view.text = head.substr(0, head.find('\0')) + FromUtf8(t.utf8, kGbkPage);
  view.decoded = true;
  return view;
}

}  // namespace capture
