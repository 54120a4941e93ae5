// Settings files: a value read from and written into INI text. What
// IniWithValue writes, IniValue reads back, and writing it again changes
// nothing. The input holds the INI text, a section, a key and a value, each
// ended by a zero byte.
#include "core/ini.h"
#include "fuzz/targets.h"

namespace {

// A section or key name that means the same in any file: ASCII letters,
// digits and underscores, never empty.
std::string SimpleName(const std::string& text, const char* fallback) {
  std::string name;
  for (char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') name += c;
  }
  return name.empty() ? fallback : name;
}

// A value that reads back as written: one line, nothing to trim at its
// ends, not wrapped in quotes.
std::string PlainValue(const std::string& text) {
  std::string value;
  for (char c : text) {
    if (c != '\r' && c != '\n') value += c;
  }
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  auto quoted = [](const std::string& v) { return v.size() >= 2 && v.front() == '"' && v.back() == '"'; };
  while (!value.empty() && blank(value.front())) value.erase(0, 1);
  while (!value.empty() && (blank(value.back()) || quoted(value))) value.pop_back();
  return value;
}

}  // namespace

void FuzzIni(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::string text = input.Text();
  const std::string section = input.Text();
  const std::string key = input.Text();
  const std::string value = input.Text();

  // Any names and value at all: neither may fail, and the entry is written
  // whole.
  core::IniValue(text, section, key);
  const std::string any = core::IniWithValue(text, section, key, value);
  FUZZ_CHECK(any.size() >= key.size() + 1 + value.size());

  const std::string simple_section = SimpleName(section, "s");
  const std::string simple_key = SimpleName(key, "k");
  const std::string plain = PlainValue(value);
  const std::string written = core::IniWithValue(text, simple_section, simple_key, plain);
  FUZZ_CHECK(core::IniValue(written, simple_section, simple_key) == plain);
  FUZZ_CHECK(core::IniWithValue(written, simple_section, simple_key, plain) == written);
}

KORRIN_FUZZ_TARGET(ini, FuzzIni);
