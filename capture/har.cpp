#include "capture/har.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "capture/charsets.h"
#include "capture/copy_as.h"

namespace capture {

namespace {

using Json = nlohmann::ordered_json;

// ---- Text in charsets

// GBK text of the records as JSON text, and back.
std::string U8(const std::string& gbk) { return ToUtf8(gbk, kGbkPage); }
std::string Gbk(const std::string& utf8) { return FromUtf8(utf8, kGbkPage); }

std::string AsString(const ui::Bytes& b) { return std::string(b.begin(), b.end()); }

// A body as HAR text: in the charset the message names, else UTF-8, else
// GBK; `charset` says which when it is not the one named. Base64 when none
// gives every byte back.
struct BodyText {
  std::string text;
  std::string charset;  // empty: the named one, or UTF-8 when none is named
  bool base64 = false;
};
BodyText BodyAsText(const ui::Bytes& body, const std::string& content_type) {
  const std::string bytes = AsString(body);
  const std::string named = CharsetOf(content_type);
  const unsigned named_page = CodePageOfCharset(named);
  BodyText out;
  if (named_page && ToUtf8Exact(bytes, named_page, &out.text)) return out;
  if (ToUtf8Exact(bytes, kUtf8Page, &out.text)) {
    if (!named.empty()) out.charset = "utf-8";
    return out;
  }
  if (ToUtf8Exact(bytes, kGbkPage, &out.text)) {
    out.charset = "gbk";
    return out;
  }
  out.text = Base64(body);
  out.base64 = true;
  return out;
}

// ---- Base64 in

bool FromBase64(const std::string& text, ui::Bytes* out) {
  out->clear();
  uint32_t bits = 0;
  int count = 0;
  size_t padding = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+' || c == '-') v = 62;
    else if (c == '/' || c == '_') v = 63;
    else if (c == '=') { ++padding; continue; }
    else if (c == '\r' || c == '\n' || c == ' ') continue;
    else return false;
    if (padding) return false;  // nothing after the padding
    bits = (bits << 6) | static_cast<uint32_t>(v);
    if (++count == 4) {
      out->push_back(static_cast<uint8_t>(bits >> 16));
      out->push_back(static_cast<uint8_t>(bits >> 8));
      out->push_back(static_cast<uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  if (count == 1 || padding > 2) return false;
  if (count == 2) out->push_back(static_cast<uint8_t>(bits >> 4));
  if (count == 3) {
    out->push_back(static_cast<uint8_t>(bits >> 10));
    out->push_back(static_cast<uint8_t>(bits >> 2));
  }
  return true;
}

// ---- Time

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// ---- Writing

Json HeadersJson(const std::vector<HeaderLine>& headers) {
  Json list = Json::array();
  for (const HeaderLine& h : headers) list.push_back({{"name", U8(h.name)}, {"value", U8(h.value)}});
  return list;
}

Json RequestCookies(const std::vector<HeaderLine>& headers) {
  Json list = Json::array();
  for (const HeaderLine& h : headers) {
    if (!SameHeaderName(h.name, "Cookie")) continue;
    size_t at = 0;
    while (at < h.value.size()) {
      size_t end = h.value.find(';', at);
      if (end == std::string::npos) end = h.value.size();
      std::string pair = h.value.substr(at, end - at);
      pair.erase(0, pair.find_first_not_of(' '));
      const size_t eq = pair.find('=');
      if (!pair.empty()) list.push_back({{"name", U8(pair.substr(0, eq))}, {"value", eq == std::string::npos ? "" : U8(pair.substr(eq + 1))}});
      at = end + 1;
    }
  }
  return list;
}

Json ResponseCookies(const std::vector<HeaderLine>& headers) {
  Json list = Json::array();
  for (const HeaderLine& h : headers) {
    if (!SameHeaderName(h.name, "Set-Cookie")) continue;
    const std::string pair = h.value.substr(0, h.value.find(';'));
    const size_t eq = pair.find('=');
    list.push_back({{"name", U8(pair.substr(0, eq))}, {"value", eq == std::string::npos ? "" : U8(pair.substr(eq + 1))}});
  }
  return list;
}

std::string PercentDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += s[i] == '+' ? ' ' : s[i];
    }
  }
  return out;
}

// A query's value as readable text where it decodes, else as written.
std::string QueryText(const std::string& raw) {
  const std::string decoded = PercentDecoded(raw);
  std::string text;
  if (ToUtf8Exact(decoded, kUtf8Page, &text) || ToUtf8Exact(decoded, kGbkPage, &text)) return text;
  return U8(raw);
}

Json QueryJson(const std::string& url) {
  Json list = Json::array();
  const size_t q = url.find('?');
  if (q == std::string::npos) return list;
  const std::string query = url.substr(q + 1, url.find('#', q) - q - 1);
  size_t at = 0;
  while (at <= query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(at, end - at);
    const size_t eq = pair.find('=');
    if (!pair.empty())
      list.push_back({{"name", QueryText(pair.substr(0, eq))}, {"value", eq == std::string::npos ? "" : QueryText(pair.substr(eq + 1))}});
    at = end + 1;
  }
  return list;
}

void PutRow(Json* side, int row, const CaptureRecord& r) {
  (*side)["_row"] = row;
  (*side)["_number"] = r.number;
}

Json NotCapturedRequest() {
  return {{"method", ""},  {"url", "about:blank"}, {"httpVersion", ""},   {"cookies", Json::array()},
          {"headers", Json::array()}, {"queryString", Json::array()}, {"headersSize", -1}, {"bodySize", -1},
          {"_notCaptured", true}};
}

Json NotCapturedResponse() {
  return {{"status", 0},
          {"statusText", ""},
          {"httpVersion", ""},
          {"cookies", Json::array()},
          {"headers", Json::array()},
          {"content", {{"size", 0}, {"mimeType", ""}}},
          {"redirectURL", ""},
          {"headersSize", -1},
          {"bodySize", -1},
          {"_notCaptured", true}};
}

Json PostDataJson(const ui::Bytes& body, const std::string& mime_type) {
  BodyText b = BodyAsText(body, mime_type);
  Json post = Json::object();
  post["mimeType"] = U8(mime_type);
  post["text"] = std::move(b.text);
  if (!b.charset.empty()) post["_charset"] = b.charset;
  if (b.base64) post["_encoding"] = "base64";
  return post;
}

Json RequestJson(const std::vector<CaptureRecord>& records, const Exchange& e, std::string* url_out) {
  HttpRequest request;
  if (e.request < 0) return NotCapturedRequest();
  const CaptureRecord& r = records[e.request];
  Json out;
  if (!ExchangeRequest(records, e, &request)) {
    out = {{"method", ""},
           {"url", "about:blank"},
           {"httpVersion", ""},
           {"cookies", Json::array()},
           {"headers", Json::array()},
           {"queryString", Json::array()},
           {"postData", PostDataJson(r.data, "application/octet-stream")},
           {"headersSize", -1},
           {"bodySize", static_cast<int64_t>(r.data.size())},
           {"_raw", true}};
    PutRow(&out, e.request, r);
    return out;
  }
  const std::string url = RequestUrl(request, r.over_tls());
  *url_out = url;
  // Assigned a field at a time: a braced list would copy every subtree.
  out["method"] = U8(request.method);
  out["url"] = U8(url.empty() ? request.target : url);
  out["httpVersion"] = U8(request.version);
  out["cookies"] = RequestCookies(request.headers);
  out["headers"] = HeadersJson(request.headers);
  out["queryString"] = QueryJson(request.target);
  const long long announced = AnnouncedBodySize(request.headers);
  if (!request.body.empty() || announced >= 0) {
    Json post = PostDataJson(request.body, HeaderValue(request.headers, "Content-Type"));
    if (announced > static_cast<long long>(request.body.size())) post["_cut"] = true;
    out["postData"] = std::move(post);
  }
  out["headersSize"] = request.headers_ended ? static_cast<int64_t>(request.header_size) : -1;
  out["bodySize"] = static_cast<int64_t>(request.body.size());
  PutRow(&out, e.request, r);
  return out;
}

// Whether a chunked body's last chunk is among the bytes captured.
bool ChunkedBodyEnds(const ui::Bytes& body) {
  const std::string text = AsString(body);
  return text.size() >= 5 && (text.compare(0, 5, "0\r\n\r\n") == 0 || text.find("\r\n0\r\n\r\n") != std::string::npos);
}

Json ResponseJson(const std::vector<CaptureRecord>& records, const Exchange& e) {
  if (e.response < 0) return NotCapturedResponse();
  const CaptureRecord& r = records[e.response];
  HttpResponse response;
  Json out;
  if (!ParseResponse(r.data, &response)) {
    BodyText b = BodyAsText(r.data, "");
    Json content = Json::object();
    content["size"] = static_cast<int64_t>(r.data.size());
    content["mimeType"] = "application/octet-stream";
    content["text"] = std::move(b.text);
    if (b.base64) content["encoding"] = "base64";
    if (!b.charset.empty()) content["_charset"] = b.charset;
    out = NotCapturedResponse();
    out.erase("_notCaptured");
    out["content"] = std::move(content);
    out["_raw"] = true;
    PutRow(&out, e.response, r);
    return out;
  }
  const std::string content_type = HeaderValue(response.headers, "Content-Type");
  const long long announced = AnnouncedBodySize(response.headers);
  const bool chunked = HasHeader(response.headers, "Transfer-Encoding");
  const bool cut = !response.headers_ended || (announced >= 0 && announced > static_cast<long long>(response.body.size())) ||
                   (chunked && !ChunkedBodyEnds(response.body));
  BodyText b = BodyAsText(response.body, content_type);
  const int64_t size = announced >= 0 ? announced : static_cast<int64_t>(response.body.size());
  Json content = Json::object();
  content["size"] = size;
  content["mimeType"] = U8(content_type);
  content["text"] = std::move(b.text);
  if (b.base64) content["encoding"] = "base64";
  if (!b.charset.empty()) content["_charset"] = b.charset;
  if (cut) content["_cut"] = true;
  content["_captured"] = static_cast<int64_t>(response.body.size());
  out["status"] = response.status;
  out["statusText"] = U8(response.reason);
  out["httpVersion"] = U8(response.version);
  out["cookies"] = ResponseCookies(response.headers);
  out["headers"] = HeadersJson(response.headers);
  out["content"] = std::move(content);
  out["redirectURL"] = U8(HeaderValue(response.headers, "Location"));
  out["headersSize"] = response.headers_ended ? static_cast<int64_t>(response.header_size) : -1;
  out["bodySize"] = size;
  PutRow(&out, e.response, r);
  return out;
}

// ---- Reading: every field checked before it is used

struct HarError {
  std::string message;  // GBK
};

[[noreturn]] void Fail(const std::string& path, const std::string& what) { throw HarError{path + " " + what}; }

const Json& Field(const Json& object, const std::string& path, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) Fail(path, std::string("缺少 \"") + key + "\"");
  return *it;
}
const Json* OptionalField(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const Json& ObjectAt(const Json& v, const std::string& path) {
  if (!v.is_object()) Fail(path, "应当是对象");
  return v;
}
const Json& ArrayAt(const Json& v, const std::string& path) {
  if (!v.is_array()) Fail(path, "应当是数组");
  return v;
}
const std::string& StringAt(const Json& v, const std::string& path) {
  if (!v.is_string()) Fail(path, "应当是文本");
  return v.get_ref<const std::string&>();
}
int64_t IntegerAt(const Json& v, const std::string& path) {
  if (!v.is_number_integer()) Fail(path, "应当是整数");
  return v.get<int64_t>();
}
double NumberAt(const Json& v, const std::string& path) {
  if (!v.is_number()) Fail(path, "应当是数字");
  return v.get<double>();
}
bool FlagAt(const Json& object, const std::string& path, const char* key) {
  const Json* v = OptionalField(object, key);
  if (!v) return false;
  if (!v->is_boolean()) Fail(path + "." + key, "应当是 true 或 false");
  return v->get<bool>();
}
// A header's text: no line ends, no zero bytes, which would make it two lines.
std::string LineAt(const Json& v, const std::string& path) {
  const std::string& text = StringAt(v, path);
  if (text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) Fail(path, "含有换行");
  return Gbk(text);
}

std::vector<HeaderLine> HeadersAt(const Json& object, const std::string& path) {
  const std::string p = path + ".headers";
  const Json& list = ArrayAt(Field(object, path, "headers"), p);
  std::vector<HeaderLine> headers;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string hp = p + "[" + std::to_string(i) + "]";
    const Json& h = ObjectAt(list[i], hp);
    HeaderLine line{LineAt(Field(h, hp, "name"), hp + ".name"), LineAt(Field(h, hp, "value"), hp + ".value")};
    if (line.name.empty()) Fail(hp + ".name", "是空的");
    if (line.name[0] == ':') continue;  // HTTP/2's pseudo headers: their parts are in the start line
    headers.push_back(std::move(line));
  }
  return headers;
}

// A body given as text (in the charset "_charset" or the MIME type names,
// else UTF-8) or as Base64.
ui::Bytes BodyAt(const Json& holder, const std::string& path, const std::string& text, bool base64,
                 const std::string& fallback_type) {
  if (base64) {
    ui::Bytes bytes;
    if (!FromBase64(text, &bytes)) Fail(path + ".text", "不是正确的 Base64");
    return bytes;
  }
  std::string charset;
  if (const Json* c = OptionalField(holder, "_charset")) charset = StringAt(*c, path + "._charset");
  if (charset.empty()) {
    if (const Json* m = OptionalField(holder, "mimeType")) charset = CharsetOf(StringAt(*m, path + ".mimeType"));
  }
  if (charset.empty()) charset = CharsetOf(fallback_type);
  const unsigned page = CodePageOfCharset(charset);
  if (!page || page == kUtf8Page) return ui::Bytes(text.begin(), text.end());
  const std::string bytes = FromUtf8(text, page);
  return ui::Bytes(bytes.begin(), bytes.end());
}

// Content-Length made to say what the body holds, for messages put
// together from their parts.
void SetContentLength(std::vector<HeaderLine>* headers, size_t size, bool add) {
  for (HeaderLine& h : *headers) {
    if (SameHeaderName(h.name, "Content-Length")) {
      h.value = std::to_string(size);
      return;
    }
  }
  if (add) headers->push_back({"Content-Length", std::to_string(size)});
}

struct Url {
  std::string scheme, authority, target;
};
// False for an address that is no HTTP address; a malformed one fails.
bool ParseUrl(const std::string& url, const std::string& path, Url* out) {
  const size_t colon = url.find("://");
  std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https" && scheme != "ws" && scheme != "wss") return false;
  const size_t start = colon + 3;
  const size_t end = std::min(url.find_first_of("/?#", start), url.size());
  out->scheme = scheme;
  out->authority = url.substr(start, end - start);
  if (out->authority.empty()) Fail(path, "没有主机");
  out->target = url.substr(end, url.find('#', end) == std::string::npos ? std::string::npos : url.find('#', end) - end);
  if (out->target.empty() || out->target[0] != '/') out->target = "/" + out->target;
  if (out->target.find_first_of(" \t\r\n") != std::string::npos) Fail(path, "含有空白");
  return true;
}

std::string HttpVersionOf(const std::string& v) { return v == "HTTP/1.0" || v == "HTTP/1.1" ? v : "HTTP/1.1"; }

struct LoadedRow {
  int64_t row = -1;  // its place when saved here; -1 when the file does not say
  bool numbered = false;
  CaptureRecord record;
};

void RowOf(const Json& side, const std::string& path, LoadedRow* row) {
  if (const Json* r = OptionalField(side, "_row")) row->row = IntegerAt(*r, path + "._row");
  if (const Json* n = OptionalField(side, "_number")) {
    const int64_t number = IntegerAt(*n, path + "._number");
    if (number < INT32_MIN || number > INT32_MAX) Fail(path + "._number", "超出范围");
    row->record.number = static_cast<int32_t>(number);
    row->numbered = true;
  }
}

// The request's record; false when the entry says it was not captured or
// its address is not HTTP (`skipped`).
bool RequestRow(const Json& request, const std::string& path, LoadedRow* row, bool* skipped) {
  row->record.direction = "Send";
  RowOf(request, path, row);
  if (FlagAt(request, path, "_notCaptured")) return false;
  const std::string& method = StringAt(Field(request, path, "method"), path + ".method");
  const std::string& url = StringAt(Field(request, path, "url"), path + ".url");
  const Json* post = OptionalField(request, "postData");
  const std::string pp = path + ".postData";
  if (post) ObjectAt(*post, pp);
  const auto body_of = [&](const std::string& type) -> ui::Bytes {
    if (!post) return {};
    StringAt(Field(*post, pp, "mimeType"), pp + ".mimeType");
    const Json* text = OptionalField(*post, "text");
    std::string encoding;
    if (const Json* e = OptionalField(*post, "_encoding")) encoding = StringAt(*e, pp + "._encoding");
    if (!encoding.empty() && encoding != "base64") Fail(pp + "._encoding", "不认识");
    if (text) return BodyAt(*post, pp, StringAt(*text, pp + ".text"), encoding == "base64", type);
    // Only parameters: a form sent as its fields.
    const Json* params = OptionalField(*post, "params");
    if (!params) return {};
    const Json& list = ArrayAt(*params, pp + ".params");
    std::string form;
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string ip = pp + ".params[" + std::to_string(i) + "]";
      const Json& p = ObjectAt(list[i], ip);
      form += (i ? "&" : "") + StringAt(Field(p, ip, "name"), ip + ".name");
      if (const Json* v = OptionalField(p, "value")) form += "=" + StringAt(*v, ip + ".value");
    }
    return ui::Bytes(form.begin(), form.end());
  };
  if (FlagAt(request, path, "_raw")) {
    row->record.data = body_of("");
    return true;
  }
  if (method.empty() || method.find_first_of(" \t\r\n") != std::string::npos) Fail(path + ".method", "不是请求方法");
  Url u;
  if (!ParseUrl(url, path + ".url", &u)) {
    *skipped = true;
    return false;
  }
  HttpRequest r;
  r.method = Gbk(method);
  r.target = Gbk(u.target);
  r.version = HttpVersionOf(StringAt(Field(request, path, "httpVersion"), path + ".httpVersion"));
  r.headers = HeadersAt(request, path);
  if (!HasHeader(r.headers, "Host")) r.headers.insert(r.headers.begin(), {"Host", Gbk(u.authority)});
  r.body = body_of(HeaderValue(r.headers, "Content-Type"));
  const bool cut = post && FlagAt(*post, pp, "_cut");
  if (!cut) SetContentLength(&r.headers, r.body.size(), !r.body.empty());
  row->record.data = RequestBytes(r);
  row->record.channel = u.scheme == "https" || u.scheme == "wss" ? Channel::kTls : Channel::kPlain;
  return true;
}

bool ResponseRow(const Json& response, const std::string& path, LoadedRow* row) {
  row->record.direction = "Recv";
  RowOf(response, path, row);
  if (FlagAt(response, path, "_notCaptured")) return false;
  const int64_t status = IntegerAt(Field(response, path, "status"), path + ".status");
  const bool raw = FlagAt(response, path, "_raw");
  const std::string cp = path + ".content";
  const Json& content = ObjectAt(Field(response, path, "content"), cp);
  StringAt(Field(content, cp, "mimeType"), cp + ".mimeType");
  std::string encoding;
  if (const Json* e = OptionalField(content, "encoding")) encoding = StringAt(*e, cp + ".encoding");
  if (!encoding.empty() && encoding != "base64") Fail(cp + ".encoding", "不认识");
  std::string text;
  if (const Json* t = OptionalField(content, "text")) text = StringAt(*t, cp + ".text");
  if (raw) {
    row->record.data = BodyAt(content, cp, text, encoding == "base64", "");
    return true;
  }
  // A response the browser never had (blocked, failed) has status 0.
  if (status == 0) return false;
  if (status < 100 || status > 999) Fail(path + ".status", "不是 HTTP 状态");
  HttpResponse r;
  r.version = HttpVersionOf(StringAt(Field(response, path, "httpVersion"), path + ".httpVersion"));
  r.status = static_cast<int>(status);
  r.reason = LineAt(Field(response, path, "statusText"), path + ".statusText");
  r.headers = HeadersAt(response, path);
  r.body = BodyAt(content, cp, text, encoding == "base64", HeaderValue(r.headers, "Content-Type"));
  if (!FlagAt(content, cp, "_cut")) SetContentLength(&r.headers, r.body.size(), false);
  row->record.data = ResponseBytes(r);
  return true;
}

// Whether arrays and objects lie deeper than the limit, read before the
// parser, which would otherwise take them all in.
bool NestedDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

std::string Where(std::string_view text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return "第 " + std::to_string(line) + " 行第 " + std::to_string(column) + " 列";
}

}  // namespace

std::string HarTime(int64_t ms) {
  // Years 0 to 9999: four digits, as the format writes them.
  ms = std::max<int64_t>(ms, -62167219200000LL);
  ms = std::min<int64_t>(ms, 253402300799999LL);
  const int64_t days = (ms >= 0 ? ms : ms - 86399999) / 86400000;
  const int64_t in_day = ms - days * 86400000;
  // Civil date from days since 1970 (Howard Hinnant's algorithm).
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
  char text[40];
  std::snprintf(text, sizeof(text), "%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<long long>(y), m, d,
                static_cast<int>(in_day / 3600000), static_cast<int>(in_day / 60000 % 60),
                static_cast<int>(in_day / 1000 % 60), static_cast<int>(in_day % 1000));
  return text;
}

bool ParseHarTime(std::string_view t, int64_t* ms) {
  const auto digits = [&](size_t at, size_t n, int* value) {
    if (at + n > t.size()) return false;
    *value = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
      *value = *value * 10 + (t[i] - '0');
    }
    return true;
  };
  int y, mo, d, h, mi, s;
  if (!digits(0, 4, &y) || t.size() < 19 || t[4] != '-' || !digits(5, 2, &mo) || t[7] != '-' || !digits(8, 2, &d) ||
      (t[10] != 'T' && t[10] != ' ') || !digits(11, 2, &h) || t[13] != ':' || !digits(14, 2, &mi) || t[16] != ':' ||
      !digits(17, 2, &s))
    return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return false;
  size_t at = 19;
  int fraction_ms = 0;
  if (at < t.size() && t[at] == '.') {
    size_t n = 0;
    int scale = 100;
    for (++at; at < t.size() && std::isdigit(static_cast<unsigned char>(t[at])); ++at, ++n) {
      fraction_ms += (t[at] - '0') * scale;
      scale /= 10;
    }
    if (n == 0) return false;
  }
  int offset_minutes = 0;
  if (at < t.size() && (t[at] == 'Z' || t[at] == 'z')) {
    ++at;
  } else if (at < t.size() && (t[at] == '+' || t[at] == '-')) {
    int oh, om;
    const int sign = t[at] == '-' ? -1 : 1;
    if (!digits(at + 1, 2, &oh)) return false;
    size_t m_at = at + 3;
    if (m_at < t.size() && t[m_at] == ':') ++m_at;
    if (!digits(m_at, 2, &om) || oh > 23 || om > 59) return false;
    offset_minutes = sign * (oh * 60 + om);
    at = m_at + 2;
  } else {
    return false;
  }
  if (at != t.size()) return false;
  const int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
  *ms = ((days * 24 + h) * 60 + mi) * 60000LL + s * 1000LL + fraction_ms - offset_minutes * 60000LL;
  return true;
}

std::string WriteHar(const std::vector<CaptureRecord>& records, const std::string& version) {
  Json entries = Json::array();
  for (const Exchange& e : PairExchanges(records)) {
    std::string url;
    Json request = RequestJson(records, e, &url);
    Json response = ResponseJson(records, e);
    const int first = e.request >= 0 ? e.request : e.response;
    const int64_t started = records[first].time_ms;
    const int64_t wait = e.request >= 0 && e.response >= 0 ? std::max<int64_t>(0, records[e.response].time_ms - started) : 0;
    Json entry = Json::object();
    entry["startedDateTime"] = HarTime(started);
    entry["time"] = wait;
    entry["request"] = std::move(request);
    entry["response"] = std::move(response);
    entry["cache"] = Json::object();
    entry["timings"] = {{"send", 0}, {"wait", wait}, {"receive", 0}};
    if (records[first].connection) entry["connection"] = std::to_string(records[first].connection);
    entries.push_back(std::move(entry));
  }
  Json log = Json::object();
  log["version"] = "1.2";
  log["creator"] = {{"name", "Korrin"}, {"version", version}};
  log["entries"] = std::move(entries);
  Json har = Json::object();
  har["log"] = std::move(log);
  return har.dump(1, '\t', false, Json::error_handler_t::replace);
}

bool ReadHar(std::string_view utf8, HarContents* out, std::string* error) {
  const std::string kCannotOpen = "无法打开这个 HAR 文件：";
  if (utf8.size() > kHarMaxBytes) {
    *error = kCannotOpen + "文件超过 " + std::to_string(kHarMaxBytes >> 20) + " MB";
    return false;
  }
  Json har;
  try {
    if (NestedDeeperThan(utf8, kHarMaxDepth)) {
      *error = kCannotOpen + "嵌套超过 " + std::to_string(kHarMaxDepth) + " 层";
      return false;
    }
    try {
      har = Json::parse(utf8.begin(), utf8.end());
    } catch (const Json::parse_error& e) {
      *error = kCannotOpen + Where(utf8, e.byte > 0 ? e.byte - 1 : 0) + "不是正确的 JSON";
      return false;
    }
    HarContents contents;
    std::vector<LoadedRow> rows;
    const Json& log = ObjectAt(Field(ObjectAt(har, "文件"), "文件", "log"), "log");
    const Json& entries = ArrayAt(Field(log, "log", "entries"), "log.entries");
    bool every_row_placed = true;
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string path = "log.entries[" + std::to_string(i) + "]";
      const Json& entry = ObjectAt(entries[i], path);
      int64_t started = 0;
      if (!ParseHarTime(StringAt(Field(entry, path, "startedDateTime"), path + ".startedDateTime"), &started))
        Fail(path + ".startedDateTime", "不是正确的时间");
      double time = 0;
      if (const Json* t = OptionalField(entry, "time")) time = NumberAt(*t, path + ".time");
      const Json& request = ObjectAt(Field(entry, path, "request"), path + ".request");
      const Json& response = ObjectAt(Field(entry, path, "response"), path + ".response");
      LoadedRow send, recv;
      bool skipped = false;
      const bool has_request = RequestRow(request, path + ".request", &send, &skipped);
      if (skipped) {
        ++contents.skipped;
        continue;
      }
      const bool has_response = ResponseRow(response, path + ".response", &recv);
      // A connection of its own for each entry: saved again, the two pair.
      const uint64_t connection = i + 1;
      const Channel channel = send.record.channel;
      send.record.time_ms = started;
      recv.record.time_ms = started + static_cast<int64_t>(std::max(0.0, std::min(time, 1e12)));
      for (LoadedRow* r : {&send, &recv}) {
        r->record.connection = connection;
        r->record.channel = channel;
      }
      if (has_request) {
        every_row_placed = every_row_placed && send.row >= 0;
        rows.push_back(std::move(send));
      }
      if (has_response) {
        every_row_placed = every_row_placed && recv.row >= 0;
        rows.push_back(std::move(recv));
      }
    }
    // A file saved here gives the rows back in their places; others in the
    // order of their entries, each request before its response.
    if (every_row_placed)
      std::stable_sort(rows.begin(), rows.end(), [](const LoadedRow& a, const LoadedRow& b) { return a.row < b.row; });
    for (size_t i = 0; i < rows.size(); ++i) {
      if (!rows[i].numbered || !every_row_placed) rows[i].record.number = static_cast<int32_t>(i);
      contents.records.push_back(std::move(rows[i].record));
    }
    *out = std::move(contents);
    return true;
  } catch (const HarError& e) {
    *error = kCannotOpen + e.message;
  } catch (const std::exception&) {
    *error = kCannotOpen + "内容不对";
  }
  return false;
}

}  // namespace capture
