#include "capture/har_reader.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "capture/base64.h"
#include "capture/charsets.h"
#include "capture/har_time.h"
#include "capture/request_parts.h"

namespace capture {

namespace {

using Json = nlohmann::ordered_json;

// JSON text as the records' GBK.
std::string Gbk(const std::string& utf8) { return FromUtf8(utf8, kGbkPage); }

// ---- Every field checked before it is used

struct HarError {
  std::string message;  // GBK
};

[[noreturn]] void Fail(const std::string& path, const std::string& what) { throw HarError{path + " " + what}; }

const Json& Field(const Json& object, const std::string& path, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) Fail(path, std::string("缺少 \"") + key + "\"");
  return *it;
}
// A field HAR lets a file leave out; null where a text or a number may be
// left out is taken as left out, as browsers write it.
const Json* OptionalField(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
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
// Where a file comes from. Fields of our own ("_row", "_raw", "_cut", ...)
// are read only from a file Korrin wrote: another tool's fields of those
// names are none of ours, and never a reason to refuse its file.
struct Source {
  bool ours = false;
};
const Json* OwnField(const Json& object, const Source& source, const char* key) {
  return source.ours ? OptionalField(object, key) : nullptr;
}

bool FlagAt(const Json& object, const Source& source, const std::string& path, const char* key) {
  const Json* v = OwnField(object, source, key);
  if (!v) return false;
  if (!v->is_boolean()) Fail(path + "." + key, "应当是 true 或 false");
  return v->get<bool>();
}
// A text of one line (a header's name, a status text): no line ends, no
// zero bytes, which would make it two lines.
std::string LineAt(const Json& v, const std::string& path) {
  const std::string& text = StringAt(v, path);
  if (text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) Fail(path, "含有换行");
  return Gbk(text);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A header's value as the lines it stands for. Firefox and the tools of its
// family write the values of several headers of one name (Set-Cookie) as
// one value, a line each; others fold a long value onto lines that begin
// with a blank, as HTTP/1.1 once allowed. So each line is a header of that
// name, and a line that begins with a blank goes on the one before it.
std::vector<std::string> ValueLinesAt(const Json& v, const std::string& path) {
  const std::string& text = StringAt(v, path);
  if (text.find('\0') != std::string::npos) Fail(path, "含有零字节");
  std::vector<std::string> lines;
  size_t at = 0;
  bool first = true;
  while (at <= text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    const bool folded = !first && !line.empty() && IsBlank(line.front());
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    if (folded && !lines.empty()) {
      if (!line.empty()) lines.back() += (lines.back().empty() ? "" : " ") + std::string(line);
    } else if (!line.empty() || first) {
      lines.emplace_back(line);
    }
    first = false;
    // CR LF, or a lone CR or LF, ends a line.
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  // A value of line ends alone: one empty value.
  if (lines.size() > 1 && lines.front().empty()) lines.erase(lines.begin());
  for (std::string& line : lines) line = Gbk(line);
  return lines;
}

std::vector<HeaderLine> HeadersAt(const Json& object, const std::string& path) {
  const std::string p = path + ".headers";
  const Json& list = ArrayAt(Field(object, path, "headers"), p);
  std::vector<HeaderLine> headers;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string hp = p + "[" + std::to_string(i) + "]";
    const Json& h = ObjectAt(list[i], hp);
    // A name holds no blanks around it, which would make the line read
    // back as another (" :authority" as a folded line of no name).
    std::string name = LineAt(Field(h, hp, "name"), hp + ".name");
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t") + 1);
    if (name.empty()) Fail(hp + ".name", "是空的");
    const std::vector<std::string> values = ValueLinesAt(Field(h, hp, "value"), hp + ".value");
    if (name[0] == ':') continue;  // HTTP/2's pseudo headers: their parts are in the start line
    for (const std::string& value : values) headers.push_back({name, value});
  }
  return headers;
}

// A body given as text (in the charset "_charset" or the MIME type names,
// else UTF-8) or as Base64.
ui::Bytes BodyAt(const Json& holder, const Source& source, const std::string& path, const std::string& text,
                 bool base64, const std::string& fallback_type) {
  if (base64) {
    ui::Bytes bytes;
    if (!FromBase64(text, &bytes)) Fail(path + ".text", "不是正确的 Base64");
    return bytes;
  }
  std::string charset;
  if (const Json* c = OwnField(holder, source, "_charset")) charset = StringAt(*c, path + "._charset");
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

// False for an address that is no HTTP address; a malformed one fails.
bool ParseUrl(const std::string& url, const std::string& path, UrlParts* out) {
  switch (SplitHttpUrl(url, out)) {
    case UrlSplit::kSplit:
      return true;
    case UrlSplit::kNotHttp:
      return false;
    case UrlSplit::kNoHost:
      Fail(path, "没有主机");
    case UrlSplit::kBlankInTarget:
      Fail(path, "含有空白");
  }
  return false;
}

std::string HttpVersionOf(const std::string& v) { return v == "HTTP/1.0" || v == "HTTP/1.1" ? v : "HTTP/1.1"; }

struct LoadedRow {
  int64_t row = -1;  // its place when saved here; -1 when the file does not say
  bool numbered = false;
  CaptureRecord record;
};

void RowOf(const Json& side, const Source& source, const std::string& path, LoadedRow* row) {
  if (const Json* r = OwnField(side, source, "_row")) row->row = IntegerAt(*r, path + "._row");
  if (const Json* n = OwnField(side, source, "_number")) {
    const int64_t number = IntegerAt(*n, path + "._number");
    if (number < INT32_MIN || number > INT32_MAX) Fail(path + "._number", "超出范围");
    row->record.number = static_cast<int32_t>(number);
    row->numbered = true;
  }
  // The program it came from.
  if (const Json* p = OwnField(side, source, "_process")) row->record.process_name = Gbk(StringAt(*p, path + "._process"));
  if (const Json* id = OwnField(side, source, "_processId")) {
    const int64_t pid = IntegerAt(*id, path + "._processId");
    if (pid < 0 || pid > INT32_MAX) Fail(path + "._processId", "超出范围");
    row->record.process_id = static_cast<int32_t>(pid);
  }
}

// The request's record; false when the entry says it was not captured or
// its address is not HTTP (`skipped`).
bool RequestRow(const Json& request, const Source& source, const std::string& path, LoadedRow* row, bool* skipped) {
  row->record.direction = "Send";
  RowOf(request, source, path, row);
  if (FlagAt(request, source, path, "_notCaptured")) return false;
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
    if (const Json* e = OwnField(*post, source, "_encoding")) encoding = StringAt(*e, pp + "._encoding");
    if (!encoding.empty() && encoding != "base64") Fail(pp + "._encoding", "不认识");
    if (text) return BodyAt(*post, source, pp, StringAt(*text, pp + ".text"), encoding == "base64", type);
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
  if (FlagAt(request, source, path, "_raw")) {
    row->record.data = body_of("");
    return true;
  }
  if (method.empty() || method.find_first_of(" \t\r\n") != std::string::npos) Fail(path + ".method", "不是请求方法");
  UrlParts u;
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
  const bool cut = post && FlagAt(*post, source, pp, "_cut");
  if (!cut) SetContentLength(&r.headers, r.body.size(), !r.body.empty());
  row->record.data = RequestBytes(r);
  row->record.channel = u.scheme == "https" || u.scheme == "wss" ? Channel::kTls : Channel::kPlain;
  return true;
}

bool ResponseRow(const Json& response, const Source& source, const std::string& path, LoadedRow* row) {
  row->record.direction = "Recv";
  RowOf(response, source, path, row);
  if (FlagAt(response, source, path, "_notCaptured")) return false;
  const int64_t status = IntegerAt(Field(response, path, "status"), path + ".status");
  const bool raw = FlagAt(response, source, path, "_raw");
  const std::string cp = path + ".content";
  const Json& content = ObjectAt(Field(response, path, "content"), cp);
  StringAt(Field(content, cp, "mimeType"), cp + ".mimeType");
  std::string encoding;
  if (const Json* e = OptionalField(content, "encoding")) encoding = StringAt(*e, cp + ".encoding");
  if (!encoding.empty() && encoding != "base64") Fail(cp + ".encoding", "不认识");
  std::string text;
  if (const Json* t = OptionalField(content, "text")) text = StringAt(*t, cp + ".text");
  if (raw) {
    row->record.data = BodyAt(content, source, cp, text, encoding == "base64", "");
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
  // The text is the body decoded, as HAR has it. A file of ours keeps the
  // bytes as they came over the wire beside it where they differ.
  if (const Json* wire = OwnField(content, source, "_wire")) {
    if (!FromBase64(StringAt(*wire, cp + "._wire"), &r.body)) Fail(cp + "._wire", "不是正确的 Base64");
  } else {
    r.body = BodyAt(content, source, cp, text, encoding == "base64", HeaderValue(r.headers, "Content-Type"));
    // Another tool's text is the body decoded; ours is the body as it came,
    // unless it was another tool's when we saved it.
    row->record.body_decoded = source.ours ? FlagAt(content, source, cp, "_decoded") : true;
  }
  if (!FlagAt(content, source, cp, "_cut")) SetContentLength(&r.headers, r.body.size(), false);
  row->record.data = ResponseBytes(r);
  return true;
}

// What the parser would take in, read before it: how deep arrays and
// objects lie, and how many values there are (every object, array, member
// and element: each '{', '[' and ',' outside strings), which is what the
// parsed tree's memory grows with.
struct JsonShape {
  int deepest = 0;
  size_t values = 0;
};
JsonShape ShapeOf(std::string_view text) {
  JsonShape shape;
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
      shape.deepest = std::max(shape.deepest, ++depth);
      ++shape.values;
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == ',') {
      ++shape.values;
    }
  }
  return shape;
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

bool ReadHar(std::string_view utf8, HarContents* out, std::string* error, const HarLimits& limits) {
  const std::string kCannotOpen = "无法打开这个 HAR 文件：";
  if (utf8.size() > limits.bytes) {
    *error = kCannotOpen + "文件超过 " + std::to_string(limits.bytes >> 20) + " MB";
    return false;
  }
  Json har;
  try {
    const JsonShape shape = ShapeOf(utf8);
    if (shape.deepest > limits.depth) {
      *error = kCannotOpen + "嵌套超过 " + std::to_string(limits.depth) + " 层";
      return false;
    }
    if (shape.values > limits.values) {
      *error = kCannotOpen + "值超过 " + std::to_string(limits.values) + " 个";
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
    Source source;
    if (const Json* creator = OptionalField(log, "creator"); creator && creator->is_object()) {
      const Json* name = OptionalField(*creator, "name");
      source.ours = name && name->is_string() && name->get_ref<const std::string&>() == "Korrin";
    }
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
      const bool has_request = RequestRow(request, source, path + ".request", &send, &skipped);
      if (skipped) {
        ++contents.skipped;
        continue;
      }
      const bool has_response = ResponseRow(response, source, path + ".response", &recv);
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
