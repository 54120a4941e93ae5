#include "core/ini.h"

#include <algorithm>
#include <vector>

namespace core {

namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x < 0x80 && y < 0x80) {
      if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    }
    if (x != y) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

struct Line {
  std::string_view text;
  size_t begin, end;  // byte range in the file, end excluding the line feed
};

std::vector<Line> Lines(std::string_view text) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    lines.push_back({text.substr(start, end - start), start, end});
    start = end + 1;
  }
  return lines;
}

// The section name of a "[name]" line, or false.
bool SectionOf(std::string_view line, std::string_view* name) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  *name = Trim(line.substr(1, close - 1));
  return true;
}

bool KeyOf(std::string_view line, std::string_view* key, std::string_view* value) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  *key = Trim(line.substr(0, eq));
  *value = Trim(line.substr(eq + 1));
  return true;
}

}  // namespace

std::string IniValue(std::string_view ini_text, std::string_view section, std::string_view key) {
  bool in_section = false;
  for (const Line& line : Lines(ini_text)) {
    std::string_view name, k, v;
    if (SectionOf(line.text, &name)) {
      in_section = SameName(name, section);
    } else if (in_section && KeyOf(line.text, &k, &v) && SameName(k, key)) {
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      return std::string(v);
    }
  }
  return {};
}

std::string IniWithValue(std::string_view ini_text, std::string_view section, std::string_view key,
                         std::string_view value) {
  std::string entry = std::string(key) + "=" + std::string(value);
  bool in_section = false;
  size_t section_end = std::string_view::npos;  // where a new key of the section goes
  for (const Line& line : Lines(ini_text)) {
    std::string_view name, k, v;
    if (SectionOf(line.text, &name)) {
      if (in_section) break;
      in_section = SameName(name, section);
      if (in_section) section_end = line.end + 1;
    } else if (in_section) {
      if (KeyOf(line.text, &k, &v) && SameName(k, key)) {
        std::string out(ini_text.substr(0, line.begin));
        out += entry;
        if (!line.text.empty() && line.text.back() == '\r') out += '\r';
        out += ini_text.substr(line.end);
        return out;
      }
      if (!Trim(line.text).empty()) section_end = line.end + 1;
    }
  }
  if (section_end != std::string_view::npos) {
    std::string out(ini_text.substr(0, std::min(section_end, ini_text.size())));
    if (section_end > ini_text.size()) out += "\r\n";
    out += entry + "\r\n";
    if (section_end < ini_text.size()) out += ini_text.substr(section_end);
    return out;
  }
  std::string out(ini_text);
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  out += "[" + std::string(section) + "]\r\n" + entry + "\r\n";
  return out;
}

}  // namespace core
