#include "capture/har_writer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "capture/base64.h"
#include "capture/charsets.h"
#include "capture/har_time.h"
#include "capture/request_parts.h"
#include "capture/response_text.h"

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
  if (r.process_id) {
    (*side)["_process"] = U8(r.process_name);
    (*side)["_processId"] = r.process_id;
  }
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

// A response's body as HAR 1.2 has it: `content.text` the body decoded
// (unchunked, decompressed) as UTF-8 text, or Base64 where it is no text,
// `content.size` its decoded size. Where decoding changed the bytes, they
// are kept as they came in "_wire" (Base64), so that the file loads back
// as the records it was saved from; where they could not be decoded,
// `content.text` holds them as they came and "_notDecoded" names the coding.
// A body another tool's file gave decoded stays so, marked "_decoded".
// `budget` is what is left of the bytes the whole file may decode.
Json ContentJson(const CaptureRecord& r, const HttpResponse& response, size_t* budget, bool* cut) {
  const std::string content_type = HeaderValue(response.headers, "Content-Type");
  const long long announced = AnnouncedBodySize(response.headers);
  const ResponseText t = ReadResponseText(response, r.body_decoded, std::min(*budget, kMaxDecodedBody));
  const bool decoded = t.decoded.failure == BodyFailure::kNone;
  const bool changed = decoded && !t.decoded.undone.empty();
  if (changed) *budget -= std::min(*budget, t.decoded.bytes.size());
  *cut = !response.headers_ended || (announced >= 0 && announced > static_cast<long long>(response.body.size()));
  if (decoded)
    *cut = *cut || !t.decoded.whole;
  else
    *cut = *cut || (HasHeader(response.headers, "Transfer-Encoding") && !ChunkedBodyEnds(response.body));
  Json content = Json::object();
  if (decoded) {
    content["size"] = static_cast<int64_t>(t.decoded.bytes.size());
    if (changed && t.decoded.whole && std::find(t.decoded.undone.begin(), t.decoded.undone.end(), "chunked") ==
                                          t.decoded.undone.end())
      content["compression"] = static_cast<int64_t>(t.decoded.bytes.size()) - static_cast<int64_t>(response.body.size());
  } else {
    content["size"] = announced >= 0 ? announced : static_cast<int64_t>(response.body.size());
  }
  content["mimeType"] = U8(content_type);
  if (decoded && t.text) {
    content["text"] = t.utf8;
    // Said where reading it back would take another charset: the one the
    // header names, else UTF-8.
    const bool read_back_so = t.charset_named || (t.charset == "utf-8" && !CodePageOfCharset(CharsetOf(content_type)));
    if (!read_back_so) content["_charset"] = t.charset;
  } else if (decoded) {
    content["text"] = Base64(t.decoded.bytes);
    content["encoding"] = "base64";
  } else {
    BodyText b = BodyAsText(response.body, content_type);
    content["text"] = std::move(b.text);
    if (b.base64) content["encoding"] = "base64";
    if (!b.charset.empty()) content["_charset"] = b.charset;
    content["_notDecoded"] = t.decoded.failed_coding;
  }
  if (changed && !r.body_decoded) content["_wire"] = Base64(response.body);
  if (r.body_decoded) content["_decoded"] = true;
  if (*cut) content["_cut"] = true;
  content["_captured"] = static_cast<int64_t>(response.body.size());
  return content;
}

Json ResponseJson(const std::vector<CaptureRecord>& records, const Exchange& e, size_t* budget) {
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
  const long long announced = AnnouncedBodySize(response.headers);
  bool cut = false;
  Json content = ContentJson(r, response, budget, &cut);
  // What came over the wire: all of it, as announced, or what was captured.
  const int64_t wire_size = announced >= 0 ? announced : static_cast<int64_t>(response.body.size());
  out["status"] = response.status;
  out["statusText"] = U8(response.reason);
  out["httpVersion"] = U8(response.version);
  out["cookies"] = PairsJson(ResponseCookiePairs(response.headers));
  out["headers"] = HeadersJson(response.headers);
  out["content"] = std::move(content);
  out["redirectURL"] = U8(HeaderValue(response.headers, "Location"));
  out["headersSize"] = response.headers_ended ? static_cast<int64_t>(response.header_size) : -1;
  out["bodySize"] = wire_size;
  PutRow(&out, e.response, r);
  return out;
}

}  // namespace

std::string WriteHar(const std::vector<CaptureRecord>& records, const std::string& version) {
  size_t budget = kHarDecodeBudget;
  Json entries = Json::array();
  for (const Exchange& e : PairExchanges(records)) {
    std::string url;
    Json request = RequestJson(records, e, &url);
    Json response = ResponseJson(records, e, &budget);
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
