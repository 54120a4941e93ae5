#include "capture/har_writer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "capture/base64.h"
#include "capture/charsets.h"
#include "capture/har_time.h"
#include "capture/request_parts.h"

namespace capture {

namespace {

using Json = nlohmann::ordered_json;

// GBK text of the records as JSON text.
std::string U8(const std::string& gbk) { return ToUtf8(gbk, kGbkPage); }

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

// ---- Entries

Json HeadersJson(const std::vector<HeaderLine>& headers) {
  Json list = Json::array();
  for (const HeaderLine& h : headers) list.push_back({{"name", U8(h.name)}, {"value", U8(h.value)}});
  return list;
}

Json PairsJson(const std::vector<NameValue>& pairs) {
  Json list = Json::array();
  for (const NameValue& p : pairs) list.push_back({{"name", U8(p.name)}, {"value", U8(p.value)}});
  return list;
}

// A query's name or value as readable text where it decodes, else as written.
std::string QueryText(const std::string& raw) {
  const std::string decoded = PercentDecoded(raw);
  std::string text;
  if (ToUtf8Exact(decoded, kUtf8Page, &text) || ToUtf8Exact(decoded, kGbkPage, &text)) return text;
  return U8(raw);
}

Json QueryJson(const std::string& target) {
  Json list = Json::array();
  for (const NameValue& p : QueryPairs(target)) list.push_back({{"name", QueryText(p.name)}, {"value", QueryText(p.value)}});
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
  out["cookies"] = PairsJson(RequestCookiePairs(request.headers));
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
  out["cookies"] = PairsJson(ResponseCookiePairs(response.headers));
  out["headers"] = HeadersJson(response.headers);
  out["content"] = std::move(content);
  out["redirectURL"] = U8(HeaderValue(response.headers, "Location"));
  out["headersSize"] = response.headers_ended ? static_cast<int64_t>(response.header_size) : -1;
  out["bodySize"] = size;
  PutRow(&out, e.response, r);
  return out;
}

}  // namespace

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

}  // namespace capture
