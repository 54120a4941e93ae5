#include "capture/shell_words.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

namespace capture {

namespace {

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

void AppendUtf8(uint32_t code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x110000) {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Where a $NAME, ${...} or $(...) that starts at `at` ends.
size_t ExpansionEnd(std::string_view t, size_t at) {
  size_t i = at + 1;
  if (i < t.size() && (t[i] == '{' || t[i] == '(')) {
    const char open = t[i], close = open == '{' ? '}' : ')';
    int depth = 0;
    for (; i < t.size(); ++i) {
      if (t[i] == open) ++depth;
      if (t[i] == close && --depth == 0) return i + 1;
    }
    return t.size();
  }
  while (i < t.size() && IsNameChar(t[i])) ++i;
  return i;
}

class BashReader {
 public:
  explicit BashReader(std::string_view text) : t_(text) {}

  ShellScript Read() {
    while (i_ < t_.size()) Step();
    EndCommand(false);
    return std::move(script_);
  }

 private:
  void Step() {
    const char c = t_[i_];
    if (c == '\\') {
      if (t_.compare(i_ + 1, 1, "\n") == 0) {
        i_ += 2;  // a line continued
      } else if (t_.compare(i_ + 1, 2, "\r\n") == 0) {
        i_ += 3;
      } else if (i_ + 1 < t_.size()) {
        word_ += t_[i_ + 1];
        in_word_ = true;
        i_ += 2;
      } else {
        ++i_;
      }
      return;
    }
    if (c == '\'') {
      const size_t end = std::min(t_.find('\'', i_ + 1), t_.size());
      word_.append(t_.substr(i_ + 1, end - i_ - 1));
      in_word_ = true;
      i_ = end + 1;
      return;
    }
    if (c == '"') {
      DoubleQuoted(i_ + 1);
      return;
    }
    if (c == '$' && i_ + 1 < t_.size()) {
      const char next = t_[i_ + 1];
      if (next == '\'') {
        AnsiC(i_ + 2);
        return;
      }
      if (next == '"') {
        DoubleQuoted(i_ + 2);
        return;
      }
      if (IsNameStart(next) || next == '{' || next == '(' || std::isdigit(static_cast<unsigned char>(next)) ||
          next == '@' || next == '*' || next == '?' || next == '$' || next == '#') {
        Expansion();
        return;
      }
    }
    if (c == '`') {
      const size_t end = std::min(t_.find('`', i_ + 1), t_.size());
      script_.left_out.emplace_back(t_.substr(i_, end + 1 - i_));
      word_.append(t_.substr(i_, end + 1 - i_));
      in_word_ = true;
      i_ = end + 1;
      return;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      EndWord();
      ++i_;
      return;
    }
    if (c == '\n') {
      EndCommand(false);
      ++i_;
      HereDocuments();
      return;
    }
    if (c == '#' && !in_word_) {
      while (i_ < t_.size() && t_[i_] != '\n') ++i_;
      return;
    }
    if (c == '|' || c == '&' || c == ';') {
      const bool doubled = i_ + 1 < t_.size() && t_[i_ + 1] == c;
      if (c == '&' && !doubled && i_ + 1 < t_.size() && t_[i_ + 1] == '>') {
        // &> file: both streams to the file.
        EndWord();
        i_ += 2;
        if (i_ < t_.size() && t_[i_] == '>') ++i_;
        pending_ = {">", {}, 1};
        return;
      }
      EndCommand(c == '|' && !doubled);
      i_ += doubled ? 2 : 1;
      if (c == '|' && i_ < t_.size() && t_[i_] == '&') ++i_;  // |&
      return;
    }
    if (c == '>' || c == '<') {
      Redirection(c);
      return;
    }
    word_ += c;
    in_word_ = true;
    ++i_;
  }

  void DoubleQuoted(size_t from) {
    in_word_ = true;
    size_t i = from;
    while (i < t_.size() && t_[i] != '"') {
      const char c = t_[i];
      if (c == '\\' && i + 1 < t_.size()) {
        const char next = t_[i + 1];
        if (next == '\n') {
          i += 2;
        } else if (next == '$' || next == '`' || next == '"' || next == '\\') {
          word_ += next;
          i += 2;
        } else {
          word_ += c;
          ++i;
        }
        continue;
      }
      if (c == '$' && i + 1 < t_.size() && (IsNameStart(t_[i + 1]) || t_[i + 1] == '{' || t_[i + 1] == '(')) {
        const size_t end = std::min(ExpansionEnd(t_, i), t_.size());
        script_.left_out.emplace_back(t_.substr(i, end - i));
        word_.append(t_.substr(i, end - i));
        i = end;
        continue;
      }
      if (c == '`') {
        const size_t end = std::min(t_.find('`', i + 1), t_.size());
        script_.left_out.emplace_back(t_.substr(i, end + 1 - i));
        word_.append(t_.substr(i, end + 1 - i));
        i = end + 1;
        continue;
      }
      word_ += c;
      ++i;
    }
    i_ = i + 1;
  }

  // $'...': every escape by what it stands for; a zero byte ends the part
  // (a program's arguments cannot hold one).
  void AnsiC(size_t from) {
    in_word_ = true;
    std::string part;
    size_t i = from;
    while (i < t_.size() && t_[i] != '\'') {
      if (t_[i] == '\\')
        i = ShellEscape(t_, i, false, &part, nullptr);
      else
        part += t_[i++];
    }
    word_.append(part.substr(0, part.find('\0')));
    i_ = i + 1;
  }

  void Expansion() {
    const size_t end = std::min(ExpansionEnd(t_, i_), t_.size());
    const size_t stop = end > i_ + 1 ? end : i_ + 2;
    script_.left_out.emplace_back(t_.substr(i_, stop - i_));
    word_.append(t_.substr(i_, stop - i_));
    in_word_ = true;
    i_ = stop;
  }

  void Redirection(char c) {
    int stream = -1;
    if (in_word_ && !word_.empty() && word_.size() <= 2 &&
        std::all_of(word_.begin(), word_.end(), [](char d) { return std::isdigit(static_cast<unsigned char>(d)); })) {
      stream = std::stoi(word_);
      word_.clear();
      in_word_ = false;
    } else {
      EndWord();
    }
    std::string op(1, c);
    ++i_;
    while (i_ < t_.size() && (t_[i_] == c || t_[i_] == '&' || (c == '<' && t_[i_] == '-')) && op.size() < 3) op += t_[i_++];
    pending_ = {op, {}, stream};
    if (op == ">&" || op == "<&") {
      // 2>&1: a stream joined to another, no file.
      while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_]))) ++i_;
      cmd_.redirects.push_back(pending_);
      pending_ = {};
    }
  }

  void EndWord() {
    if (!in_word_) return;
    if (!pending_.op.empty()) {
      pending_.target = word_;
      cmd_.redirects.push_back(std::move(pending_));
      pending_ = {};
    } else {
      cmd_.words.push_back(word_);
    }
    word_.clear();
    in_word_ = false;
  }

  void EndCommand(bool piped) {
    EndWord();
    if (!pending_.op.empty()) cmd_.redirects.push_back(std::move(pending_));
    pending_ = {};
    cmd_.piped = piped;
    if (!cmd_.words.empty() || !cmd_.redirects.empty()) {
      script_.commands.push_back(std::move(cmd_));
      const std::vector<ShellRedirect>& redirects = script_.commands.back().redirects;
      for (size_t r = 0; r < redirects.size(); ++r)
        if (redirects[r].op == "<<" || redirects[r].op == "<<-") documents_.push_back({script_.commands.size() - 1, r});
    }
    cmd_ = ShellCommand();
  }

  // The lines after a command with here-documents, up to each one's
  // delimiter, are their texts.
  void HereDocuments() {
    for (const auto& [command, redirect] : documents_) {
      ShellRedirect* r = &script_.commands[command].redirects[redirect];
      const std::string delimiter = r->target;
      const bool strip_tabs = r->op == "<<-";
      std::string text;
      while (i_ < t_.size()) {
        size_t end = t_.find('\n', i_);
        if (end == std::string::npos) end = t_.size();
        std::string_view line = t_.substr(i_, end - i_);
        i_ = std::min(end + 1, t_.size());
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (strip_tabs)
          while (!line.empty() && line.front() == '\t') line.remove_prefix(1);
        if (line == delimiter) break;
        text.append(line);
        text += '\n';
      }
      r->op = "<<";
      r->target = std::move(text);
    }
    documents_.clear();
  }

  std::string_view t_;
  size_t i_ = 0;
  ShellScript script_;
  ShellCommand cmd_;
  std::string word_;
  bool in_word_ = false;
  ShellRedirect pending_;
  std::vector<std::pair<size_t, size_t>> documents_;  // command, redirect: here-documents to read
};

// A program's command line as the C runtime of Windows splits it: blanks
// between arguments, quotes around parts of one, 2n backslashes before a
// quote stand for n, 2n+1 for n and the quote itself, two quotes inside
// quotes for one.
std::vector<std::string> RuntimeWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (!quoted && (c == ' ' || c == '\t')) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      ++i;
      continue;
    }
    in_word = true;
    if (c == '\\') {
      size_t k = 0;
      while (i + k < line.size() && line[i + k] == '\\') ++k;
      if (i + k < line.size() && line[i + k] == '"') {
        word.append(k / 2, '\\');
        if (k % 2) {
          word += '"';
          i += k + 1;
        } else {
          i += k;
        }
      } else {
        word.append(k, '\\');
        i += k;
      }
      continue;
    }
    if (c == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        word += '"';
        i += 2;
        continue;
      }
      quoted = !quoted;
      ++i;
      continue;
    }
    word += c;
    ++i;
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

}  // namespace

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

size_t ShellEscape(std::string_view t, size_t at, bool octal_needs_zero, std::string* out, bool* stop) {
  const size_t n = t.size();
  if (at + 1 >= n) {
    *out += '\\';
    return n;
  }
  const char c = t[at + 1];
  size_t i = at + 2;
  switch (c) {
    case 'a': *out += '\a'; return i;
    case 'b': *out += '\b'; return i;
    case 'e': case 'E': *out += '\x1B'; return i;
    case 'f': *out += '\f'; return i;
    case 'n': *out += '\n'; return i;
    case 'r': *out += '\r'; return i;
    case 't': *out += '\t'; return i;
    case 'v': *out += '\v'; return i;
    case '\\': *out += '\\'; return i;
    case '\'': *out += '\''; return i;
    case '"': *out += '"'; return i;
    case '?': *out += '?'; return i;
    case 'c':
      if (stop) {
        *stop = true;
        return n;
      }
      // $'\cX': the control character of X.
      if (i < n) {
        *out += static_cast<char>(t[i] & 0x1F);
        return i + 1;
      }
      *out += "\\c";
      return i;
    case 'x': {
      int value = 0, digits = 0;
      while (digits < 2 && i < n && HexDigit(t[i]) >= 0) value = value * 16 + HexDigit(t[i++]), ++digits;
      if (!digits) {
        *out += "\\x";
        return i;
      }
      *out += static_cast<char>(value);
      return i;
    }
    case 'u': case 'U': {
      uint32_t value = 0;
      int digits = 0;
      const int most = c == 'u' ? 4 : 8;
      while (digits < most && i < n && HexDigit(t[i]) >= 0) value = value * 16 + static_cast<uint32_t>(HexDigit(t[i++])), ++digits;
      if (!digits) {
        *out += '\\';
        *out += c;
        return i;
      }
      AppendUtf8(value, out);
      return i;
    }
    default:
      break;
  }
  if (c >= '0' && c <= '7') {
    // \nnn, or \0nnn where the zero only says an octal number follows.
    i = at + 1;
    if (octal_needs_zero && c == '0') ++i;
    int value = 0, digits = 0;
    while (digits < 3 && i < n && t[i] >= '0' && t[i] <= '7') value = value * 8 + (t[i++] - '0'), ++digits;
    *out += static_cast<char>(value & 0xFF);
    return i;
  }
  *out += '\\';
  *out += c;
  return i;
}

// cmd.exe's reading of the text: ^ takes the next character as it is (a
// line end after it continues the line, and the character after that is
// taken as it is: "Copy as cURL (cmd)" writes a line end in a value so),
// quotes keep what is inside them, & | < > outside quotes part commands
// and redirect. Each command's line then goes to RuntimeWords.
ShellScript ReadCmd(std::string_view t) {
  ShellScript script;
  ShellCommand cmd;
  std::string line;
  bool quoted = false;
  const auto end_command = [&](bool piped) {
    cmd.words = RuntimeWords(line);
    cmd.piped = piped;
    if (!cmd.words.empty() || !cmd.redirects.empty()) script.commands.push_back(std::move(cmd));
    cmd = ShellCommand();
    line.clear();
    quoted = false;
  };
  for (size_t i = 0; i < t.size();) {
    const char c = t[i];
    if (c == '\r') {
      ++i;
      continue;
    }
    if (quoted) {
      if (c == '\n') {
        end_command(false);
      } else {
        line += c;
        if (c == '"') quoted = false;
      }
      ++i;
      continue;
    }
    if (c == '^') {
      ++i;
      if (i < t.size() && t[i] == '\r') ++i;
      if (i < t.size() && t[i] == '\n') {
        ++i;
        if (i < t.size() && t[i] == '\r') ++i;
      }
      if (i < t.size()) line += t[i++];
      continue;
    }
    if (c == '"') {
      quoted = true;
      line += c;
      ++i;
      continue;
    }
    if (c == '\n') {
      end_command(false);
      ++i;
      continue;
    }
    if (c == '&' || c == '|') {
      const bool doubled = i + 1 < t.size() && t[i + 1] == c;
      end_command(c == '|' && !doubled);
      i += doubled ? 2 : 1;
      continue;
    }
    if (c == '>' || c == '<') {
      ShellRedirect r;
      // A digit alone before it names the stream: 2>nul.
      if (!line.empty() && std::isdigit(static_cast<unsigned char>(line.back())) &&
          (line.size() == 1 || line[line.size() - 2] == ' ' || line[line.size() - 2] == '\t')) {
        r.stream = line.back() - '0';
        line.pop_back();
      }
      r.op = c;
      ++i;
      if (i < t.size() && t[i] == c) r.op += t[i++];
      if (i < t.size() && t[i] == '&') {
        r.op += t[i++];
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
        cmd.redirects.push_back(std::move(r));
        continue;
      }
      while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
      // The file: quoted, or up to a blank or an operator, carets taken out.
      std::string target;
      bool in_quotes = false;
      while (i < t.size() && t[i] != '\n' && t[i] != '\r') {
        const char d = t[i];
        if (d == '"') {
          in_quotes = !in_quotes;
          ++i;
          continue;
        }
        if (!in_quotes && (d == ' ' || d == '\t' || d == '&' || d == '|' || d == '<' || d == '>')) break;
        if (!in_quotes && d == '^' && i + 1 < t.size()) ++i;
        target += t[i++];
      }
      r.target = std::move(target);
      cmd.redirects.push_back(std::move(r));
      continue;
    }
    line += c;
    ++i;
  }
  end_command(false);
  return script;
}

ShellScript ReadBash(std::string_view text) { return BashReader(text).Read(); }

std::vector<std::string> BashWords(std::string_view text) {
  std::vector<std::string> words;
  for (const ShellCommand& c : ReadBash(text).commands) words.insert(words.end(), c.words.begin(), c.words.end());
  return words;
}

std::vector<std::string> CmdWords(std::string_view text) {
  std::vector<std::string> words;
  for (const ShellCommand& c : ReadCmd(text).commands) words.insert(words.end(), c.words.begin(), c.words.end());
  return words;
}

}  // namespace capture
