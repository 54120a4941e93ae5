#include "capture/copy_as.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "capture/base64.h"
#include "ui/text.h"

namespace capture {

namespace {

const char kHex[] = "0123456789abcdef";

bool Printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

bool AllPrintable(const std::string& s) {
  for (unsigned char c : s)
    if (!Printable(c)) return false;
  return true;
}

bool AllPrintable(const ui::Bytes& b) {
  for (unsigned char c : b)
    if (!Printable(c)) return false;
  return true;
}

std::string HexByte(unsigned char c) { return {kHex[c >> 4], kHex[c & 15]}; }

// The escapes bash's $'...' and Python's literals share: the backslash, the
// single quote and the line ends by name, other bytes that are not
// printable ASCII as \xHH.
std::string CEscaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (Printable(c))
          out += static_cast<char>(c);
        else
          out += "\\x" + HexByte(c);
    }
  }
  return out;
}

std::string AsString(const ui::Bytes& b) { return std::string(b.begin(), b.end()); }

// The headers the tools send on their own, from the request's length and
// address, are left to them.
bool LeftToTheTool(const HeaderLine& h) {
  return SameHeaderName(h.name, "Host") || SameHeaderName(h.name, "Content-Length");
}

// Headers of one name in one entry, for the tools that take a map of them:
// cookies joined as a browser joins them, others as HTTP allows.
std::vector<HeaderLine> MergedHeaders(const std::vector<HeaderLine>& headers) {
  std::vector<HeaderLine> merged;
  for (const HeaderLine& h : headers) {
    if (LeftToTheTool(h)) continue;
    bool joined = false;
    for (HeaderLine& m : merged) {
      if (!SameHeaderName(m.name, h.name)) continue;
      m.value += (SameHeaderName(h.name, "Cookie") ? "; " : ", ") + h.value;
      joined = true;
      break;
    }
    if (!joined) merged.push_back(h);
  }
  return merged;
}

bool HasBody(const HttpRequest& r) { return !r.body.empty() || !HeaderValue(r.headers, "Content-Length").empty(); }

// Bytes outside printable ASCII in an address as %XX, so that a tool that
// would encode them as UTF-8 sends the captured bytes.
std::string EscapedUrl(const std::string& url) {
  std::string out;
  for (unsigned char c : url) {
    if (Printable(c) && c != ' ')
      out += static_cast<char>(c);
    else
      out += std::string{'%', "0123456789ABCDEF"[c >> 4], "0123456789ABCDEF"[c & 15]};
  }
  return out;
}

// ---- curl for bash

// printf's format for the bytes: every byte, a zero byte too, arrives;
// what is not printable ASCII as a three-digit octal escape, which every
// printf reads (\x is bash's own).
std::string PrintfFormat(const ui::Bytes& bytes) {
  std::string f;
  for (unsigned char c : bytes) {
    if (c == '%')
      f += "%%";
    else if (c == '\\')
      f += "\\\\";
    else if (c == '\'')
      f += "'\\''";
    else if (Printable(c))
      f += static_cast<char>(c);
    else
      f += {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)), static_cast<char>('0' + (c & 7))};
  }
  return "'" + f + "'";
}

// The body always comes from printf on curl's input: given as an argument,
// a body that begins with '@' would name a file for curl to send instead.
// "--" lets a body that begins with '-' be printf's format, not an option.
std::string CurlBash(const HttpRequest& r, const std::string& url) {
  const bool body = HasBody(r);
  std::string out;
  if (body) out += "printf -- " + PrintfFormat(r.body) + " | ";
  out += "curl " + BashQuote(url);
  if (url.find_first_of("[]{}") != std::string::npos) out += " --globoff";
  if (r.method == "HEAD")
    out += " \\\n  --head";
  else if (!(r.method == "GET" && !body) && !(r.method == "POST" && body))
    out += " \\\n  -X " + BashQuote(r.method);
  for (const HeaderLine& h : r.headers) {
    if (LeftToTheTool(h)) continue;
    // curl drops a header given with "Name:" and sends an empty one for "Name;".
    out += " \\\n  -H " + BashQuote(h.name + (h.value.empty() ? ";" : ": " + h.value));
  }
  if (body && !HasHeader(r.headers, "Content-Type")) out += " \\\n  -H 'Content-Type:'";
  if (body) out += " \\\n  --data-binary @-";
  return out + "\n";
}

// ---- curl for cmd.exe

// The body as hex lines written to a file certutil decodes: cmd.exe drops
// carriage returns from what it reads and its arguments cannot hold a zero
// byte, bytes beyond ASCII would change with the console's code page, and
// a body given as an argument that begins with '@' would name a file for
// curl to send instead.
std::string CmdBodyFile(const ui::Bytes& body) {
  std::string out;
  const char kHexFile[] = "\"%TEMP%\\korrin-body.hex\"";
  for (size_t at = 0; at < body.size(); at += 64) {
    out += std::string(at == 0 ? ">" : ">>") + kHexFile + " echo ";
    for (size_t i = at; i < body.size() && i < at + 64; ++i) out += HexByte(body[i]);
    out += "\n";
  }
  out += std::string("certutil -f -decodehex ") + kHexFile + " \"%TEMP%\\korrin-body.bin\" >nul\n";
  return out;
}

std::string CurlCmd(const HttpRequest& r, const std::string& url) {
  const bool body = HasBody(r);
  std::string out;
  if (!r.body.empty()) out += CmdBodyFile(r.body);
  out += "curl " + CmdQuote(url);
  if (url.find_first_of("[]{}") != std::string::npos) out += " --globoff";
  if (r.method == "HEAD")
    out += " ^\n  --head";
  else if (!(r.method == "GET" && !body) && !(r.method == "POST" && body))
    out += " ^\n  -X " + CmdQuote(r.method);
  for (const HeaderLine& h : r.headers) {
    if (LeftToTheTool(h)) continue;
    out += " ^\n  -H " + CmdQuote(h.name + (h.value.empty() ? ";" : ": " + h.value));
  }
  if (body && !HasHeader(r.headers, "Content-Type")) out += " ^\n  -H " + CmdQuote("Content-Type:");
  if (!r.body.empty())
    out += " ^\n  --data-binary \"@%TEMP%\\korrin-body.bin\"";
  else if (body)
    out += " ^\n  --data-binary " + CmdQuote("");
  return out + "\n";
}

// ---- Python with requests

std::string PythonRequests(const HttpRequest& r, const std::string& url) {
  std::string out = "import requests\n\n";
  out += "url = " + PythonLiteral(EscapedUrl(url)) + "\n";
  const std::vector<HeaderLine> headers = MergedHeaders(r.headers);
  out += "headers = {\n";
  for (const HeaderLine& h : headers) out += "    " + PythonLiteral(h.name) + ": " + PythonLiteral(h.value) + ",\n";
  out += "}\n";
  const bool body = HasBody(r);
  std::string bytes = PythonLiteral(AsString(r.body));
  if (bytes[0] != 'b') bytes = "b" + bytes;
  if (body) out += "data = " + bytes + "\n";
  out += "\nresponse = requests.request(" + PythonLiteral(r.method) + ", url, headers=headers" +
         (body ? ", data=data" : "") + ")\n";
  out += "print(response.status_code)\nprint(response.text)\n";
  return out;
}

// ---- PowerShell

std::string PowerShell(const HttpRequest& r, const std::string& url) {
  static const char* const kMethods[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "TRACE", "OPTIONS", "MERGE", "PATCH"};
  std::string out = "$headers = @{\n";
  std::string content_type, user_agent;
  bool close = false;
  for (const HeaderLine& h : MergedHeaders(r.headers)) {
    // Windows PowerShell takes these through parameters of their own.
    if (SameHeaderName(h.name, "Content-Type")) {
      content_type = h.value;
    } else if (SameHeaderName(h.name, "User-Agent")) {
      user_agent = h.value;
    } else if (SameHeaderName(h.name, "Connection")) {
      close = h.value.find("close") != std::string::npos;
    } else {
      out += "    " + PowerShellQuote(h.name) + " = " + PowerShellQuote(h.value) + "\n";
    }
  }
  out += "}\n";
  const bool body = HasBody(r);
  if (body) {
    if (AllPrintable(r.body)) {
      out += "$body = " + PowerShellQuote(AsString(r.body)) + "\n";
    } else {
      out += "$body = [System.Convert]::FromBase64String('" + Base64(r.body) + "')\n";
    }
  }
  bool known = false;
  for (const char* m : kMethods) known = known || r.method == m;
  out += "$response = Invoke-WebRequest -UseBasicParsing -Uri " + PowerShellQuote(EscapedUrl(url)) +
         (known ? " -Method " : " -CustomMethod ") + PowerShellQuote(r.method) + " -Headers $headers";
  if (!content_type.empty()) out += " -ContentType " + PowerShellQuote(content_type);
  if (!user_agent.empty()) out += " -UserAgent " + PowerShellQuote(user_agent);
  if (close) out += " -DisableKeepAlive";
  if (body) out += " -Body $body";
  out += "\n$response.StatusCode\n$response.Content\n";
  return out;
}

}  // namespace

std::string BashQuote(const std::string& bytes) {
  if (AllPrintable(bytes)) {
    std::string out = "'";
    for (char c : bytes) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }
  // ANSI-C quoting: every byte by an escape of its own where it is not plain.
  return "$'" + CEscaped(bytes) + "'";
}

std::string CmdQuote(const std::string& text) {
  // First as the program's own command line parser reads an argument in
  // quotes: a quote as \" and the backslashes before it doubled; then every
  // character cmd.exe would act on behind a caret, the quotes too, so that
  // cmd.exe never sees a quoted part and changes nothing in it.
  std::string arg;
  size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      arg.append(backslashes * 2 + 1, '\\');
      arg += '"';
    } else {
      arg.append(backslashes, '\\');
      arg += c;
    }
    backslashes = 0;
  }
  arg.append(backslashes * 2, '\\');
  std::string out = "^\"";
  for (size_t i = 0; i < arg.size();) {
    const size_t n = ui::GbkCharLength(arg, i);
    if (n == 1 && std::string_view("^&|<>()%!\"").find(arg[i]) != std::string_view::npos) out += '^';
    out.append(arg, i, n);
    i += n;
  }
  return out + "^\"";
}

std::string PythonLiteral(const std::string& bytes) {
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return std::string(ascii ? "'" : "b'") + CEscaped(bytes) + "'";
}

std::string PowerShellQuote(const std::string& gbk) {
  // PowerShell ends a single-quoted string at any of the single quotes
  // typography has, and takes each of them doubled as one.
  std::wstring out = L"'";
  for (wchar_t c : ui::Wide(gbk)) {
    if (c == L'\'' || c == 0x2018 || c == 0x2019 || c == 0x201A || c == 0x201B) out += c;
    out += c;
  }
  return ui::Gbk(out + L"'");
}

std::string UncopyablePart(const HttpRequest& request, const std::string& url) {
  // A control character: C0 and DEL. A tab too, which HTTP allows in a
  // header's value: pasted into cmd.exe or PowerShell it asks for a file
  // name to be completed, and the command changes.
  const auto control = [](const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
      const auto b = static_cast<unsigned char>(c);
      return b < 0x20 || b == 0x7F;
    });
  };
  if (control(request.method)) return "请求方法";
  if (control(url)) return "地址";
  for (const HeaderLine& h : request.headers) {
    if (control(h.name)) return "协议头的名字";
    if (control(h.value)) return "协议头 " + h.name;
  }
  return {};
}

std::string CopyRequestAs(CopyAs kind, const HttpRequest& request, const std::string& url) {
  if (!UncopyablePart(request, url).empty()) return {};
  switch (kind) {
    case CopyAs::kCurlBash: return CurlBash(request, url);
    case CopyAs::kCurlCmd: return CurlCmd(request, url);
    case CopyAs::kPython: return PythonRequests(request, url);
    case CopyAs::kPowerShell: return PowerShell(request, url);
  }
  return {};
}

}  // namespace capture
