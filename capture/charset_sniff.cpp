#include "capture/charset_sniff.h"

#include <cctype>
#include <vector>

#include "capture/http_message.h"

namespace capture {

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view what) {
  if (text.size() - at < what.size()) return false;
  for (size_t i = 0; i < what.size(); ++i)
    if (Lower(text[at + i]) != what[i]) return false;
  return true;
}

// A charset name as given: blanks and quotes around it gone, lower case,
// and nothing that no charset name holds.
std::string CharsetName(std::string_view value) {
  std::string name;
  for (char c : value) {
    if (IsSpace(c) || c == '"' || c == '\'') {
      if (name.empty()) continue;
      break;
    }
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == ':')) return {};
    name += Lower(c);
  }
  return name.size() <= 40 ? name : std::string();
}

struct Attribute {
  std::string name;  // lower case
  std::string value;
};

// The attributes of a tag whose name ends at `at`, up to its '>'; `at` is
// left after it (or at the end).
std::vector<Attribute> Attributes(std::string_view text, size_t* at) {
  std::vector<Attribute> attributes;
  size_t i = *at;
  for (;;) {
    while (i < text.size() && (IsSpace(text[i]) || text[i] == '/')) ++i;
    if (i >= text.size() || text[i] == '>') break;
    Attribute a;
    while (i < text.size() && !IsSpace(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/')
      a.name += Lower(text[i++]);
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && IsSpace(text[i])) ++i;
      if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
        const char quote = text[i++];
        while (i < text.size() && text[i] != quote) a.value += text[i++];
        if (i < text.size()) ++i;
      } else {
        while (i < text.size() && !IsSpace(text[i]) && text[i] != '>') a.value += text[i++];
      }
    }
    if (!a.name.empty()) attributes.push_back(std::move(a));
  }
  *at = i < text.size() ? i + 1 : i;
  return attributes;
}

// What a <meta> tag's attributes say of the charset.
std::string MetaCharset(const std::vector<Attribute>& attributes) {
  bool content_type = false;
  std::string content;
  for (const Attribute& a : attributes) {
    if (a.name == "charset") return CharsetName(a.value);
    if (a.name == "http-equiv") content_type = a.value.size() == 12 && StartsWithNoCase(a.value, 0, "content-type");
    if (a.name == "content") content = a.value;
  }
  return content_type ? CharsetName(CharsetOf(content)) : std::string();
}

// <?xml version="1.0" encoding="GBK"?>
std::string XmlEncoding(std::string_view text) {
  const size_t end = text.find("?>");
  std::string_view declaration = text.substr(0, end);
  const size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  size_t i = at + 8;
  while (i < declaration.size() && IsSpace(declaration[i])) ++i;
  if (i >= declaration.size() || declaration[i] != '=') return {};
  ++i;
  while (i < declaration.size() && IsSpace(declaration[i])) ++i;
  return i < declaration.size() ? CharsetName(declaration.substr(i)) : std::string();
}

}  // namespace

std::string SniffCharset(std::string_view page) {
  if (page.substr(0, 3) == "\xEF\xBB\xBF") return "utf-8";
  const std::string_view text = page.substr(0, kCharsetSniffBytes);
  if (text.substr(0, 5) == "<?xml") return XmlEncoding(text);
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    if (text.compare(i, 4, "<!--") == 0) {
      const size_t end = text.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    if (StartsWithNoCase(text, i, "<meta") && i + 5 < text.size() && (IsSpace(text[i + 5]) || text[i + 5] == '/')) {
      size_t at = i + 5;
      const std::string charset = MetaCharset(Attributes(text, &at));
      if (!charset.empty()) return charset;
      i = at;
      continue;
    }
    // Another tag (or "<" in text): its attributes may hold a '>' in quotes.
    size_t at = i + 1;
    if (at < text.size() && (std::isalpha(static_cast<unsigned char>(text[at])) || text[at] == '/' || text[at] == '!' ||
                             text[at] == '?')) {
      while (at < text.size() && !IsSpace(text[at]) && text[at] != '>') ++at;
      Attributes(text, &at);
    }
    i = at;
  }
  return {};
}

}  // namespace capture
