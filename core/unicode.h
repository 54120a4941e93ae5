// Unicode text between its forms: UTF-16 units (the form windows hold text
// in), code points, and UTF-8, UTF-16 and UTF-32 bytes. Plain C++ without the
// platform, so every build shares it. Byte sequences are std::string_view.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// What stands where a character could not be read.
constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point at text[i] and in *units how many units it takes: 2 for a
// surrogate pair, else 1 (a lone surrogate is taken as itself).
char32_t CodePointAt(std::u16string_view text, size_t i, size_t* units);
// Appends a code point as UTF-16 (a surrogate pair above U+FFFF).
void AppendUtf16(char32_t code, std::u16string* text);
// Appends a code point as UTF-8 (a lone surrogate as its three bytes).
void AppendUtf8(char32_t code, std::string* bytes);

// The UTF-8 character at bytes[i]: its length (1 to 4), with its code point
// in *code; 0 when the bytes at i are none (a byte that starts no character,
// an overlong form, a surrogate, a value above U+10FFFF, a sequence cut off
// by another byte or by the end).
size_t ReadUtf8(std::string_view bytes, size_t i, char32_t* code);

// UTF-16 text as UTF-8 bytes; a lone surrogate becomes U+FFFD.
std::string Utf8Of(std::u16string_view text);

// A number in decimal digits, for UTF-16 text.
std::u16string DecimalUtf16(unsigned long long n);

// Whether the code point is a CJK ideograph (the unified blocks, their
// extensions and the compatibility block).
bool IsCjkIdeograph(char32_t code);

}  // namespace core
