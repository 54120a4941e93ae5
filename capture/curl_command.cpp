#include "capture/curl_command.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>

#include "capture/base64.h"
#include "capture/shell_words.h"

namespace capture {

namespace {

// The flavour of the text: cmd.exe's when its curl line quotes with carets
// (curl ^"...) or ends in a caret, as "Copy as cURL (cmd)" and "复制为 curl
// (cmd)" write it, or when it begins with the redirection the latter
// writes its body with; else bash's.
bool IsCmdText(std::string_view t) {
  const size_t first = t.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  if (t[first] == '>' && t.find(" echo ") != std::string_view::npos) return true;
  for (size_t at = first; at < t.size();) {
    size_t end = t.find('\n', at);
    if (end == std::string_view::npos) end = t.size();
    std::string_view line = t.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    for (std::string_view program : {"curl.exe ", "curl "}) {
      if (line.substr(0, program.size()) != program) continue;
      std::string_view rest = line.substr(program.size());
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      return rest.substr(0, 2) == "^\"" || (!line.empty() && line.back() == '^');
    }
  }
  return false;
}

ShellScript ReadScript(std::string_view text) { return IsCmdText(text) ? ReadCmd(text) : ReadBash(text); }

// A program's name as a command names it: "curl" for "curl", "curl.exe",
// "/usr/bin/curl" or "C:\Windows\System32\curl.exe".
std::string ProgramName(const std::string& word) {
  std::string name = word.substr(word.find_last_of("/\\") == std::string::npos ? 0 : word.find_last_of("/\\") + 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  return name;
}

// The commands that may come before curl in a paste: those our own copies
// give a body with.
bool IsBodyMaker(const std::string& program) {
  return program == "printf" || program == "echo" || program == "certutil";
}

// ---- What the commands before curl give it

// printf's output for its words: the format's escapes, %% and the
// conversions %s %b %d %i %c of the arguments, the format used again while
// arguments are left; no more than a command's bytes (a short format used
// for many arguments grows fast).
std::string Printf(const std::vector<std::string>& words, std::vector<std::string>* left_out) {
  size_t w = 1;
  if (w < words.size() && words[w] == "--") ++w;
  if (w >= words.size()) return {};
  const std::string& format = words[w++];
  std::string out;
  bool stop = false;
  for (int round = 0; round < 1000 && !stop; ++round) {
    const size_t before = w;
    for (size_t i = 0; i < format.size() && !stop;) {
      if (format[i] == '\\') {
        i = ShellEscape(format, i, false, &out, nullptr);
        continue;
      }
      if (format[i] != '%') {
        out += format[i++];
        continue;
      }
      if (i + 1 < format.size() && format[i + 1] == '%') {
        out += '%';
        i += 2;
        continue;
      }
      const char conversion = i + 1 < format.size() ? format[i + 1] : '\0';
      const std::string arg = w < words.size() ? words[w] : std::string();
      if (conversion == 's') {
        out += arg;
      } else if (conversion == 'b') {
        for (size_t a = 0; a < arg.size() && !stop;) {
          if (arg[a] == '\\')
            a = ShellEscape(arg, a, true, &out, &stop);
          else
            out += arg[a++];
        }
      } else if (conversion == 'd' || conversion == 'i') {
        out += std::to_string(std::atoll(arg.c_str()));
      } else if (conversion == 'c') {
        out += arg.substr(0, 1);
      } else {
        left_out->push_back("printf " + format);
        return out;
      }
      if (w < words.size()) ++w;
      i += 2;
    }
    if (out.size() > kMaxCurlCommandBytes) {
      left_out->push_back("printf " + format.substr(0, 40));
      return {};
    }
    if (w >= words.size() || w == before) break;
  }
  return out;
}

// echo's output: the words with a blank between them and a line end
// (bash: none after -n, escapes read after -e; cmd.exe: its CR LF).
std::string Echo(const std::vector<std::string>& words, bool cmd) {
  size_t w = 1;
  bool newline = true, escapes = false;
  while (!cmd && w < words.size() && words[w].size() > 1 && words[w][0] == '-' &&
         words[w].find_first_not_of("neE", 1) == std::string::npos) {
    for (char c : words[w].substr(1)) {
      if (c == 'n') newline = false;
      if (c == 'e') escapes = true;
      if (c == 'E') escapes = false;
    }
    ++w;
  }
  std::string out;
  bool stop = false;
  for (size_t i = w; i < words.size() && !stop; ++i) {
    if (i > w) out += ' ';
    if (!escapes) {
      out += words[i];
      continue;
    }
    for (size_t a = 0; a < words[i].size() && !stop;) {
      if (words[i][a] == '\\')
        a = ShellEscape(words[i], a, true, &out, &stop);
      else
        out += words[i][a++];
    }
  }
  if (newline && !stop) out += cmd ? "\r\n" : "\n";
  return out;
}

// certutil -decodehex's reading of a file of hexadecimal digits.
std::string FromHex(const std::string& text) {
  std::string bytes;
  int high = -1;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0) continue;
    if (high < 0) {
      high = d;
    } else {
      bytes += static_cast<char>(high * 16 + d);
      high = -1;
    }
  }
  return bytes;
}

// ---- curl's options

enum class Act {
  kIgnore,    // changes nothing of the request
  kLeaveOut,  // changes it in a way not taken here: told
  kUrl,
  kRequest,
  kHeader,
  kData,
  kDataRaw,
  kDataBinary,
  kDataUrlencode,
  kJson,
  kGet,
  kHead,
  kUser,
  kCookie,
  kUserAgent,
  kReferer,
  kProxy,
  kRange,
  kBearer,
};

struct Option {
  const char* name;  // the long name, without "--"
  char letter;       // the short one, 0 when none
  bool argument;
  Act act;
};

// clang-format off
const Option kOptions[] = {
    {"url", 0, true, Act::kUrl},
    {"request", 'X', true, Act::kRequest},
    {"header", 'H', true, Act::kHeader},
    {"data", 'd', true, Act::kData},
    {"data-ascii", 0, true, Act::kData},
    {"data-raw", 0, true, Act::kDataRaw},
    {"data-binary", 0, true, Act::kDataBinary},
    {"data-urlencode", 0, true, Act::kDataUrlencode},
    {"json", 0, true, Act::kJson},
    {"get", 'G', false, Act::kGet},
    {"head", 'I', false, Act::kHead},
    {"user", 'u', true, Act::kUser},
    {"cookie", 'b', true, Act::kCookie},
    {"user-agent", 'A', true, Act::kUserAgent},
    {"referer", 'e', true, Act::kReferer},
    {"proxy", 'x', true, Act::kProxy},
    {"range", 'r', true, Act::kRange},
    {"oauth2-bearer", 0, true, Act::kBearer},
    // What sends other bytes or elsewhere, reads or writes files, or asks.
    {"form", 'F', true, Act::kLeaveOut},
    {"form-string", 0, true, Act::kLeaveOut},
    {"upload-file", 'T', true, Act::kLeaveOut},
    {"config", 'K', true, Act::kLeaveOut},
    {"output", 'o', true, Act::kLeaveOut},
    {"remote-name", 'O', false, Act::kLeaveOut},
    {"remote-name-all", 0, false, Act::kLeaveOut},
    {"output-dir", 0, true, Act::kLeaveOut},
    {"cookie-jar", 'c', true, Act::kLeaveOut},
    {"dump-header", 'D', true, Act::kLeaveOut},
    {"trace", 0, true, Act::kLeaveOut},
    {"trace-ascii", 0, true, Act::kLeaveOut},
    {"stderr", 0, true, Act::kLeaveOut},
    {"continue-at", 'C', true, Act::kLeaveOut},
    {"time-cond", 'z', true, Act::kLeaveOut},
    {"digest", 0, false, Act::kLeaveOut},
    {"ntlm", 0, false, Act::kLeaveOut},
    {"ntlm-wb", 0, false, Act::kLeaveOut},
    {"negotiate", 0, false, Act::kLeaveOut},
    {"aws-sigv4", 0, true, Act::kLeaveOut},
    {"proxy-user", 'U', true, Act::kLeaveOut},
    {"resolve", 0, true, Act::kLeaveOut},
    {"connect-to", 0, true, Act::kLeaveOut},
    {"unix-socket", 0, true, Act::kLeaveOut},
    {"abstract-unix-socket", 0, true, Act::kLeaveOut},
    {"request-target", 0, true, Act::kLeaveOut},
    {"url-query", 0, true, Act::kLeaveOut},
    {"variable", 0, true, Act::kLeaveOut},
    {"next", ':', false, Act::kLeaveOut},
    {"netrc", 'n', false, Act::kLeaveOut},
    {"netrc-file", 0, true, Act::kLeaveOut},
    {"netrc-optional", 0, false, Act::kLeaveOut},
    // What changes nothing the server sees of the request.
    {"compressed", 0, false, Act::kIgnore},
    {"silent", 's', false, Act::kIgnore},
    {"show-error", 'S', false, Act::kIgnore},
    {"verbose", 'v', false, Act::kIgnore},
    {"include", 'i', false, Act::kIgnore},
    {"location", 'L', false, Act::kIgnore},
    {"location-trusted", 0, false, Act::kIgnore},
    {"insecure", 'k', false, Act::kIgnore},
    {"globoff", 'g', false, Act::kIgnore},
    {"progress-bar", '#', false, Act::kIgnore},
    {"no-progress-meter", 0, false, Act::kIgnore},
    {"fail", 'f', false, Act::kIgnore},
    {"fail-with-body", 0, false, Act::kIgnore},
    {"fail-early", 0, false, Act::kIgnore},
    {"http1.0", '0', false, Act::kIgnore},
    {"http1.1", 0, false, Act::kIgnore},
    {"http2", 0, false, Act::kIgnore},
    {"http2-prior-knowledge", 0, false, Act::kIgnore},
    {"http3", 0, false, Act::kIgnore},
    {"http3-only", 0, false, Act::kIgnore},
    {"no-buffer", 'N', false, Act::kIgnore},
    {"no-keepalive", 0, false, Act::kIgnore},
    {"no-sessionid", 0, false, Act::kIgnore},
    {"tcp-nodelay", 0, false, Act::kIgnore},
    {"tcp-fastopen", 0, false, Act::kIgnore},
    {"tlsv1", '1', false, Act::kIgnore},
    {"tlsv1.0", 0, false, Act::kIgnore},
    {"tlsv1.1", 0, false, Act::kIgnore},
    {"tlsv1.2", 0, false, Act::kIgnore},
    {"tlsv1.3", 0, false, Act::kIgnore},
    {"sslv2", '2', false, Act::kIgnore},
    {"sslv3", '3', false, Act::kIgnore},
    {"ipv4", '4', false, Act::kIgnore},
    {"ipv6", '6', false, Act::kIgnore},
    {"path-as-is", 0, false, Act::kIgnore},
    {"raw", 0, false, Act::kIgnore},
    {"basic", 0, false, Act::kIgnore},
    {"anyauth", 0, false, Act::kIgnore},
    {"ssl", 0, false, Act::kIgnore},
    {"ssl-reqd", 0, false, Act::kIgnore},
    {"ssl-no-revoke", 0, false, Act::kIgnore},
    {"ssl-revoke-best-effort", 0, false, Act::kIgnore},
    {"disable", 'q', false, Act::kIgnore},
    {"junk-session-cookies", 'j', false, Act::kIgnore},
    {"styled-output", 0, false, Act::kIgnore},
    {"no-alpn", 0, false, Act::kIgnore},
    {"no-npn", 0, false, Act::kIgnore},
    {"proxytunnel", 'p', false, Act::kIgnore},
    {"post301", 0, false, Act::kIgnore},
    {"post302", 0, false, Act::kIgnore},
    {"post303", 0, false, Act::kIgnore},
    {"remote-header-name", 'J', false, Act::kIgnore},
    {"remote-time", 'R', false, Act::kIgnore},
    {"create-dirs", 0, false, Act::kIgnore},
    {"xattr", 0, false, Act::kIgnore},
    {"retry-connrefused", 0, false, Act::kIgnore},
    {"retry-all-errors", 0, false, Act::kIgnore},
    {"suppress-connect-headers", 0, false, Act::kIgnore},
    {"ignore-content-length", 0, false, Act::kIgnore},
    {"max-time", 'm', true, Act::kIgnore},
    {"connect-timeout", 0, true, Act::kIgnore},
    {"retry", 0, true, Act::kIgnore},
    {"retry-delay", 0, true, Act::kIgnore},
    {"retry-max-time", 0, true, Act::kIgnore},
    {"max-redirs", 0, true, Act::kIgnore},
    {"limit-rate", 0, true, Act::kIgnore},
    {"speed-time", 'y', true, Act::kIgnore},
    {"speed-limit", 'Y', true, Act::kIgnore},
    {"write-out", 'w', true, Act::kIgnore},
    {"cacert", 0, true, Act::kIgnore},
    {"capath", 0, true, Act::kIgnore},
    {"cert", 'E', true, Act::kIgnore},
    {"cert-type", 0, true, Act::kIgnore},
    {"key", 0, true, Act::kIgnore},
    {"key-type", 0, true, Act::kIgnore},
    {"pass", 0, true, Act::kIgnore},
    {"ciphers", 0, true, Act::kIgnore},
    {"tls13-ciphers", 0, true, Act::kIgnore},
    {"tls-max", 0, true, Act::kIgnore},
    {"curves", 0, true, Act::kIgnore},
    {"pinnedpubkey", 0, true, Act::kIgnore},
    {"interface", 0, true, Act::kIgnore},
    {"local-port", 0, true, Act::kIgnore},
    {"dns-servers", 0, true, Act::kIgnore},
    {"keepalive-time", 0, true, Act::kIgnore},
    {"expect100-timeout", 0, true, Act::kIgnore},
    {"max-filesize", 0, true, Act::kIgnore},
    {"noproxy", 0, true, Act::kIgnore},
    {"proto", 0, true, Act::kIgnore},
    {"proto-redir", 0, true, Act::kIgnore},
    {"proto-default", 0, true, Act::kIgnore},
    {"happy-eyeballs-timeout-ms", 0, true, Act::kIgnore},
};
// clang-format on

const Option* LongOption(const std::string& name) {
  for (const Option& o : kOptions)
    if (name == o.name) return &o;
  // --no-X turns a flag X off.
  if (name.compare(0, 3, "no-") == 0) {
    for (const Option& o : kOptions)
      if (!o.argument && name.compare(3, std::string::npos, o.name) == 0) {
        static const Option kOff = {"", 0, false, Act::kIgnore};
        return &kOff;
      }
  }
  return nullptr;
}

const Option* ShortOption(char letter) {
  for (const Option& o : kOptions)
    if (o.letter == letter) return &o;
  return nullptr;
}

// --data-urlencode's escaping: every byte but letters, digits and -._~ as
// %XX, a blank as '+'.
std::string UrlEscaped(const std::string& bytes) {
  static const char kHexDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
    }
  }
  return out;
}

// The curl command's words made into its request.
class CurlOptions {
 public:
  CurlOptions(const std::map<std::string, std::string>& files, const std::string* input, CurlRequest* out)
      : files_(files), input_(input), out_(*out) {}

  void Read(const std::vector<std::string>& words) {
    for (size_t w = 1; w < words.size(); ++w) {
      const std::string& word = words[w];
      const auto argument = [&](std::string* value) {
        if (w + 1 >= words.size()) return false;
        *value = words[++w];
        return true;
      };
      if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
        const Option* o = LongOption(word.substr(2));
        if (!o) {
          out_.left_out.push_back(word);
          continue;
        }
        std::string value;
        if (o->argument && !argument(&value)) {
          out_.left_out.push_back(word);
          continue;
        }
        Apply(*o, word, value);
        continue;
      }
      if (word.size() > 1 && word[0] == '-') {
        // Short options, several flags in one word; an option that takes
        // an argument takes the rest of the word, or the next word.
        for (size_t i = 1; i < word.size(); ++i) {
          const Option* o = ShortOption(word[i]);
          const std::string as_written = std::string("-") + word[i];
          if (!o) {
            out_.left_out.push_back(as_written);
            continue;
          }
          if (!o->argument) {
            Apply(*o, as_written, {});
            continue;
          }
          std::string value = word.substr(i + 1);
          if (value.empty() && !argument(&value)) {
            out_.left_out.push_back(as_written);
            break;
          }
          Apply(*o, as_written, value);
          break;
        }
        continue;
      }
      AddUrl(word);
    }
  }

  void Finish() {
    CurlRequest& r = out_;
    if (get_ && !data_.empty()) {
      // The data as the address's query; curl's address parser writes the
      // escapes of what it appends in lower case.
      std::string query = Joined();
      for (size_t i = 0; i + 2 < query.size(); ++i) {
        if (query[i] != '%' || HexDigit(query[i + 1]) < 0 || HexDigit(query[i + 2]) < 0) continue;
        query[i + 1] = static_cast<char>(std::tolower(static_cast<unsigned char>(query[i + 1])));
        query[i + 2] = static_cast<char>(std::tolower(static_cast<unsigned char>(query[i + 2])));
      }
      const size_t fragment = r.url.find('#');
      std::string url = r.url.substr(0, fragment);
      url += (url.find('?') == std::string::npos ? "?" : "&") + query;
      r.url = url;
    } else if (!data_.empty()) {
      r.has_body = true;
      r.body = Joined();
    }
    r.method = head_ ? "HEAD" : r.has_body ? "POST" : "GET";
    if (!method_.empty()) r.method = method_;
    // The headers curl makes itself give way to the command's own of the
    // same name, and to those it says to leave out.
    std::vector<HeaderLine> made = made_;
    if (r.has_body) made.push_back({"Content-Type", json_ ? "application/json" : "application/x-www-form-urlencoded"});
    if (json_) made.push_back({"Accept", "application/json"});
    if (!cookies_.empty()) made.push_back({"Cookie", cookies_});
    for (const HeaderLine& h : made) {
      const bool custom = std::any_of(custom_.begin(), custom_.end(), [&](const HeaderLine& c) { return SameHeaderName(c.name, h.name); }) ||
                          std::any_of(r.omitted.begin(), r.omitted.end(), [&](const std::string& n) { return SameHeaderName(n, h.name); });
      if (!custom) r.headers.push_back(h);
    }
    r.headers.insert(r.headers.end(), custom_.begin(), custom_.end());
  }

 private:
  std::string Joined() const {
    std::string joined;
    for (size_t i = 0; i < data_.size(); ++i) joined += (i && !json_ ? "&" : "") + data_[i];
    return joined;
  }

  // A body read from a file: only standard input that the paste itself
  // gave (a pipe, a here-document) or a file it wrote; nothing else is read.
  // Bodies so taken are no more than a command's bytes all together.
  bool FileBody(const std::string& name, const std::string& as_written, bool strip_line_ends, std::string* bytes) {
    const std::string* given = nullptr;
    if (name == "-" && input_) {
      given = input_;
    } else if (const auto it = files_.find(name); it != files_.end()) {
      given = &it->second;
    }
    if (!given || taken_ + given->size() > kMaxCurlCommandBytes) {
      out_.left_out.push_back(as_written);
      return false;
    }
    taken_ += given->size();
    *bytes = *given;
    if (strip_line_ends) bytes->erase(std::remove_if(bytes->begin(), bytes->end(), [](char c) { return c == '\r' || c == '\n'; }), bytes->end());
    return true;
  }

  void AddUrl(const std::string& url) {
    if (out_.url.empty())
      out_.url = url;
    else
      out_.left_out.push_back(url);
  }

  void Made(const std::string& name, const std::string& value) {
    for (HeaderLine& h : made_) {
      if (SameHeaderName(h.name, name)) {
        h.value = value;
        return;
      }
    }
    made_.push_back({name, value});
  }

  void Apply(const Option& o, const std::string& as_written, const std::string& value) {
    const std::string written = as_written + (o.argument ? " " + value : "");
    std::string bytes;
    switch (o.act) {
      case Act::kIgnore:
        break;
      case Act::kLeaveOut:
        out_.left_out.push_back(written);
        break;
      case Act::kUrl:
        AddUrl(value);
        break;
      case Act::kRequest:
        method_ = value;
        break;
      case Act::kHeader:
        Header(value, written);
        break;
      case Act::kData:
        if (value.empty() || value[0] != '@')
          data_.push_back(value);
        else if (FileBody(value.substr(1), written, true, &bytes))
          data_.push_back(bytes);
        break;
      case Act::kDataRaw:
        data_.push_back(value);
        break;
      case Act::kJson:
        json_ = true;
        [[fallthrough]];
      case Act::kDataBinary:
        if (value.empty() || value[0] != '@')
          data_.push_back(value);
        else if (FileBody(value.substr(1), written, false, &bytes))
          data_.push_back(bytes);
        break;
      case Act::kDataUrlencode: {
        // content, =content, name=content, @file, name@file: the name as it
        // is, the content escaped.
        size_t split = value.find('=');
        if (split == std::string::npos) split = value.find('@');
        const std::string name = split == std::string::npos ? std::string() : value.substr(0, split);
        const std::string rest = split == std::string::npos ? value : value.substr(split + 1);
        if (split != std::string::npos && value[split] == '@') {
          if (!FileBody(rest, written, false, &bytes)) break;
        } else {
          bytes = rest;
        }
        data_.push_back((name.empty() ? "" : name + "=") + UrlEscaped(bytes));
        break;
      }
      case Act::kGet:
        get_ = true;
        break;
      case Act::kHead:
        head_ = true;
        break;
      case Act::kUser:
        if (value.find(':') == std::string::npos) {
          out_.left_out.push_back(written);  // curl would ask for the password
        } else {
          Made("Authorization", "Basic " + Base64(ui::Bytes(value.begin(), value.end())));
        }
        break;
      case Act::kBearer:
        Made("Authorization", "Bearer " + value);
        break;
      case Act::kCookie:
        // Pairs are sent; anything else names a file of cookies.
        if (value.find('=') == std::string::npos) {
          if (!value.empty()) out_.left_out.push_back(written);
        } else {
          cookies_ += (cookies_.empty() ? "" : ";") + value;  // as curl joins them
        }
        break;
      case Act::kUserAgent:
        if (value.empty())
          out_.omitted.push_back("User-Agent");
        else
          Made("User-Agent", value);
        break;
      case Act::kReferer: {
        const size_t automatic = value.find(";auto");
        const std::string referer = value.substr(0, automatic);
        if (!referer.empty()) Made("Referer", referer);
        break;
      }
      case Act::kProxy:
        if (value.compare(0, 7, "http://") == 0)
          out_.proxy = value.substr(7);
        else if (value.find("://") == std::string::npos)
          out_.proxy = value;
        else
          out_.left_out.push_back(written);
        break;
      case Act::kRange:
        Made("Range", "bytes=" + value);
        break;
    }
  }

  // -H: "Name: value"; "Name:" leaves the header out; "Name;" sends it
  // empty; "@file" would read a file.
  void Header(const std::string& value, const std::string& written) {
    if (!value.empty() && value[0] == '@') {
      out_.left_out.push_back(written);
      return;
    }
    const size_t colon = value.find(':');
    if (colon == std::string::npos) {
      const size_t semicolon = value.find(';');
      if (semicolon != std::string::npos && semicolon > 0 &&
          value.find_first_not_of(" \t", semicolon + 1) == std::string::npos) {
        custom_.push_back({value.substr(0, semicolon), ""});
      } else {
        out_.left_out.push_back(written);
      }
      return;
    }
    std::string name = value.substr(0, colon);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    const size_t start = value.find_first_not_of(" \t", colon + 1);
    if (name.empty()) {
      out_.left_out.push_back(written);
      return;
    }
    if (start == std::string::npos) {
      out_.omitted.push_back(name);
      return;
    }
    std::string header_value = value.substr(start);
    while (!header_value.empty() && (header_value.back() == ' ' || header_value.back() == '\t')) header_value.pop_back();
    custom_.push_back({name, header_value});
  }

  const std::map<std::string, std::string>& files_;
  const std::string* input_;
  CurlRequest& out_;
  std::vector<std::string> data_;
  std::vector<HeaderLine> made_;    // from -A, -e, -u, -r, --oauth2-bearer
  std::vector<HeaderLine> custom_;  // from -H
  std::string cookies_;
  std::string method_;
  size_t taken_ = 0;  // body bytes taken from the paste's input and files
  bool get_ = false, head_ = false, json_ = false;
};

// The commands run in the mind: what printf, echo and certutil before curl
// would give it, then curl's options. False when no curl command comes.
bool RunScript(const ShellScript& script, bool cmd, CurlRequest* out, std::string* error) {
  std::map<std::string, std::string> files;  // the files the paste itself writes
  size_t made = 0;  // bytes the commands before curl put out, no more than a command's
  std::string piped;
  bool have_piped = false;
  bool found = false;
  CurlRequest request;
  request.left_out = script.left_out;
  for (const ShellCommand& c : script.commands) {
    if (c.words.empty()) continue;
    const std::string program = ProgramName(c.words[0]);
    std::string input;
    bool have_input = have_piped;
    if (have_piped) input = std::move(piped);
    have_piped = false;
    for (const ShellRedirect& r : c.redirects) {
      if (r.op == "<<" || r.op == "<<<") {
        input = r.op == "<<" ? r.target : r.target + "\n";
        have_input = true;
      } else if (r.op == "<") {
        if (const auto it = files.find(r.target); it != files.end()) {
          input = it->second;
          have_input = true;
        } else if (program == "curl") {
          request.left_out.push_back("<" + r.target);
        }
      }
    }
    if (program == "curl") {
      if (found) {
        request.left_out.push_back(c.words[0] + " ...");
        continue;
      }
      found = true;
      CurlOptions options(files, have_input ? &input : nullptr, &request);
      options.Read(c.words);
      options.Finish();
      continue;
    }
    if (found) continue;
    std::string output;
    if (program == "printf") {
      output = Printf(c.words, &request.left_out);
    } else if (program == "echo") {
      output = Echo(c.words, cmd);
    } else if (program == "certutil") {
      // certutil -f -decodehex IN OUT: the paste's hex file as bytes.
      std::vector<std::string> files_named;
      bool decode = false;
      for (size_t w = 1; w < c.words.size(); ++w) {
        if (c.words[w] == "-decodehex" || c.words[w] == "/decodehex") decode = true;
        else if (c.words[w][0] != '-' && c.words[w][0] != '/') files_named.push_back(c.words[w]);
      }
      const auto hex = decode && files_named.size() >= 2 ? files.find(files_named[0]) : files.end();
      if (hex != files.end() && made + hex->second.size() / 2 <= kMaxCurlCommandBytes) {
        std::string bytes = FromHex(hex->second);
        made += bytes.size();
        files[files_named[1]] = std::move(bytes);
      }
    } else {
      request.left_out.push_back(c.words[0]);
      continue;
    }
    if (made + output.size() > kMaxCurlCommandBytes) {
      request.left_out.push_back(c.words[0] + " ...");
      continue;
    }
    made += output.size();
    bool written = false;
    for (const ShellRedirect& r : c.redirects) {
      if ((r.op == ">" || r.op == ">>") && (r.stream == -1 || r.stream == 1)) {
        if (r.op == ">") files[r.target].clear();
        files[r.target] += output;
        written = true;
      }
    }
    if (!written && c.piped) {
      piped = std::move(output);
      have_piped = true;
    }
  }
  if (!found) {
    *error = "没有 curl 命令";
    return false;
  }
  if (request.url.empty()) {
    *error = "curl 命令中没有地址";
    return false;
  }
  *out = std::move(request);
  return true;
}

}  // namespace

bool IsCurlCommand(std::string_view text) {
  if (text.size() > kMaxCurlCommandBytes) return false;
  const ShellScript script = ReadScript(text);
  for (const ShellCommand& c : script.commands) {
    if (c.words.empty()) continue;
    const std::string program = ProgramName(c.words[0]);
    if (program == "curl") return true;
    if (!IsBodyMaker(program)) return false;
  }
  return false;
}

bool ParseCurlCommand(std::string_view text, CurlRequest* out, std::string* error) {
  if (text.size() > kMaxCurlCommandBytes) {
    *error = "命令超过 " + std::to_string(kMaxCurlCommandBytes >> 20) + " MB";
    return false;
  }
  return RunScript(ReadScript(text), IsCmdText(text), out, error);
}

}  // namespace capture
