#include "core/unicode.h"

namespace core {

namespace {

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

char32_t CodePointAt(std::u16string_view text, size_t i, size_t* units) {
  const char32_t unit = text[i];
  if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
    *units = 2;
    return 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
  }
  *units = 1;
  return unit;
}

void AppendUtf16(char32_t code, std::u16string* text) {
  if (code < 0x10000) {
    text->push_back(static_cast<char16_t>(code));
    return;
  }
  code -= 0x10000;
  text->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
  text->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

void AppendUtf8(char32_t code, std::string* bytes) {
  if (code < 0x80) {
    bytes->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    bytes->push_back(static_cast<char>(0xC0 | (code >> 6)));
    bytes->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    bytes->push_back(static_cast<char>(0xE0 | (code >> 12)));
    bytes->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    bytes->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    bytes->push_back(static_cast<char>(0xF0 | (code >> 18)));
    bytes->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    bytes->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    bytes->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

size_t ReadUtf8(std::string_view bytes, size_t i, char32_t* code) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  size_t length = 0;
  char32_t value = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() - i < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(bytes[i + k]);
    if (!IsContinuation(byte)) return 0;
    value = (value << 6) | (byte & 0x3F);
  }
  if (value < least || value > 0x10FFFF || IsHighSurrogate(value) || IsLowSurrogate(value)) return 0;
  *code = value;
  return length;
}

std::string Utf8Of(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0, units = 0; i < text.size(); i += units) {
    char32_t code = CodePointAt(text, i, &units);
    if (IsHighSurrogate(code) || IsLowSurrogate(code)) code = kReplacementCharacter;
    AppendUtf8(code, &bytes);
  }
  return bytes;
}

std::u16string DecimalUtf16(unsigned long long n) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + n % 10));
    n /= 10;
  } while (n);
  return digits;
}

bool IsCjkIdeograph(char32_t code) {
  return (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0x3400 && code <= 0x4DBF) ||
         (code >= 0xF900 && code <= 0xFAFF) || (code >= 0x20000 && code <= 0x3134F);
}

}  // namespace core
