// GBK text as bytes: walking it by characters, searching, cutting and
// splitting it. Plain C++ without the platform, so every build shares it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Code page 936, named wherever text is converted.
constexpr unsigned kGbkCodePage = 936;

using Bytes = std::vector<unsigned char>;

// GBK text walked by characters: a lead byte (0x81 to 0xFE) and the byte
// after it are one character, never split, and a second byte never starts a
// match. Bytes of the character at text[i].
size_t GbkCharLength(std::string_view text, size_t i);
// Whether what occurs in text at i (a character start). With ignore_case,
// ASCII letters of single-byte characters match either case; double-byte
// characters match only themselves.
bool GbkMatchesAt(std::string_view text, size_t i, std::string_view what, bool ignore_case);
// First occurrence of what at a character start at or after from (itself a
// character start); npos when there is none.
size_t GbkFind(std::string_view text, std::string_view what, size_t from, bool ignore_case);

// The longest start of the text that has at most max_bytes bytes and ends
// on a character boundary.
std::string_view GbkPrefix(std::string_view text, size_t max_bytes);
// The text with the ASCII letters of its single-byte characters lowered.
std::string GbkLowerAscii(std::string_view text);

// Splits at every occurrence of sep between characters (the second byte of
// a double-byte character is no separator); pieces are not trimmed, a
// trailing separator adds no piece and an empty text gives no pieces.
std::vector<std::string> Split(std::string_view text, char sep);

}  // namespace ui
