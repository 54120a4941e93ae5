#include "tools/number_bases.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "core/numbers.h"
#include "core/encoding.h"

namespace tools {

namespace {

// Truncated toward zero to 64 bits; 0 where that is out of range.
int64_t Truncated(const std::string& text) {
  double value = std::trunc(core::ReadNumber(text));
  return std::fabs(value) < 9.2e18 ? static_cast<int64_t>(value) : 0;
}

int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

int32_t Wrap32(double value) {
  value = std::fmod(std::trunc(value), 4294967296.0);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(value)));
}

// Each byte counts its digit value (non-digits count 0) at its place.
std::string PlaceValuesToDecimal(const std::string& text, int base) {
  const size_t length = text.size();
  int32_t sum = 0;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int digit = c >= '0' && c <= '9' ? c - '0' : 0;
    sum = Wrap32(static_cast<double>(sum) + digit * std::pow(static_cast<double>(base), static_cast<double>(length - 1 - i)));
  }
  return std::to_string(sum);
}

std::string InBase(uint64_t value, unsigned base) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + value % base));
    value /= base;
  } while (value);
  return digits;
}

}  // namespace

std::string DecimalToHex(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  auto value = static_cast<uint32_t>(Low32(Truncated(text)));
  std::string out;
  do {
    out.insert(out.begin(), kHex[value & 0xF]);
    value >>= 4;
  } while (value);
  return out;
}

std::string OctalToDecimal(const std::string& text) { return PlaceValuesToDecimal(text, 8); }
std::string BinaryToDecimal(const std::string& text) { return PlaceValuesToDecimal(text, 2); }
std::string HexToDecimal(const std::string& text) { return std::to_string(core::ParseHex(text)); }

std::string StripLeadingZeros(const std::string& text) {
  size_t first = text.find_first_not_of('0');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// A negative number shows as its two's complement (64 bits, as it is read),
// like the hexadecimal conversion does, instead of digits with minus signs
// inside them.
std::string DecimalToOctal(const std::string& text) {
  return StripLeadingZeros(InBase(static_cast<uint64_t>(Truncated(text)), 8));
}

// Negative numbers show as their 32-bit two's complement.
std::string DecimalToBinary(const std::string& text) {
  std::string digits = InBase(static_cast<uint32_t>(Low32(Truncated(text))), 2);
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
  return digits;
}

int LookupKeyCode(int virtual_key) {
  if (virtual_key >= 96 && virtual_key <= 105) return virtual_key - 48;  // keypad 0..9
  switch (virtual_key) {
    case 109: return 189;  // keypad minus
    case 110: return 190;  // keypad point
    case 111: return 191;  // keypad divide
    default: return virtual_key;
  }
}

int ModifierState(int virtual_key, bool ctrl, bool shift, bool alt) {
  auto is = [virtual_key](std::initializer_list<int> keys) {
    for (int k : keys)
      if (k == virtual_key) return true;
    return false;
  };
  int state = 0;
  if (ctrl && !is({17, 162, 163})) state += 1;
  if (shift && !is({16, 160, 161})) state += 2;
  if (alt && !is({18, 164, 165})) state += 4;
  return state;
}

}  // namespace tools
