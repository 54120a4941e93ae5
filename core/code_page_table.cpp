#include "core/code_page_table.h"

#include <algorithm>

namespace core {

CodePageTable::CodePageTable(unsigned code_page, SystemRead read, SystemWrite write)
    : code_page_(code_page), codes_(0x10000, kNoCode) {
  std::vector<bool> doubled(0x10000, false);  // units more than one code reads as
  auto record = [&](char16_t unit, uint16_t code) {
    if (codes_[unit] == kNoCode)
      codes_[unit] = code;
    else
      doubled[unit] = true;
  };
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    char16_t unit = kNoUnit;
    lead_[b] = false;
    if (read(code_page, &byte, 1, &unit) && unit != kNoUnit) {
      single_[b] = unit;
      record(unit, static_cast<uint16_t>(b));
      continue;
    }
    single_[b] = kNoUnit;
    if (b < 0x80) continue;
    for (unsigned t = 1; t < 256; ++t) {
      const unsigned char pair[2] = {byte, static_cast<unsigned char>(t)};
      if (!read(code_page, pair, 2, &unit) || unit == kNoUnit) continue;
      if (pairs_.empty()) pairs_.assign(0x10000, kNoUnit);
      lead_[b] = true;
      pairs_[b << 8 | t] = unit;
      record(unit, static_cast<uint16_t>(b << 8 | t));
    }
  }
  // Where several codes read as one character, the system says which it
  // writes; the others are kept.
  for (unsigned unit = 0; unit < 0x10000; ++unit) {
    if (!doubled[unit]) continue;
    unsigned char bytes[2] = {};
    const size_t n = write(code_page, static_cast<char16_t>(unit), bytes);
    if (n == 1) codes_[unit] = bytes[0];
    if (n == 2) codes_[unit] = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
  }
  for (unsigned code = 0; code < 0x10000; ++code) {
    const char16_t unit = code < 0x100 ? single_[code] : pairs_.empty() ? kNoUnit : pairs_[code];
    if (unit != kNoUnit && doubled[unit] && codes_[unit] != code) others_.push_back(static_cast<uint32_t>(unit) << 16 | code);
  }
  std::sort(others_.begin(), others_.end());
}

size_t CodePageTable::Read(std::string_view bytes, size_t i, char16_t* unit) const {
  const auto byte = static_cast<unsigned char>(bytes[i]);
  if (single_[byte] != kNoUnit) {
    *unit = single_[byte];
    return 1;
  }
  if (!lead_[byte] || i + 1 >= bytes.size()) return 0;
  const char16_t pair = pairs_[byte << 8 | static_cast<unsigned char>(bytes[i + 1])];
  if (pair == kNoUnit) return 0;
  *unit = pair;
  return 2;
}

bool CodePageTable::Write(char16_t unit, std::string* bytes) const {
  const uint16_t code = codes_[unit];
  if (code == kNoCode) return false;
  if (code >= 0x100) bytes->push_back(static_cast<char>(code >> 8));
  bytes->push_back(static_cast<char>(code & 0xFF));
  return true;
}

void CodePageTable::AlsoWrite(char16_t unit, unsigned char byte) {
  if (codes_[unit] == kNoCode) codes_[unit] = byte;
}

bool CodePageTable::WriteOther(char16_t unit, std::string* bytes) const {
  const auto at = std::lower_bound(others_.begin(), others_.end(), static_cast<uint32_t>(unit) << 16);
  if (at == others_.end() || (*at >> 16) != unit) return false;
  const uint16_t code = static_cast<uint16_t>(*at & 0xFFFF);
  if (code >= 0x100) bytes->push_back(static_cast<char>(code >> 8));
  bytes->push_back(static_cast<char>(code & 0xFF));
  return true;
}

}  // namespace core
