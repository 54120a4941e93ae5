// Text crosses into windows here: inside the programs every text is GBK
// bytes (code page 936, named explicitly); windows and controls get UTF-16
// through the wide API, so Chinese shows correctly on any Windows locale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ui {

constexpr unsigned kGbkCodePage = 936;

using Bytes = std::vector<unsigned char>;

std::wstring Wide(std::string_view gbk);
std::string Gbk(std::wstring_view wide);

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

// Splits at every occurrence of sep; pieces are not trimmed, a trailing
// separator adds no piece and an empty text gives no pieces.
std::vector<std::string> Split(std::string_view text, char sep);

// Whole file content, empty when the file cannot be read. The path is GBK.
Bytes ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const Bytes& bytes);
// Whether the path names an existing folder.
bool FolderExists(const std::string& path);
// Removes a folder with everything in it.
bool RemoveFolderTree(const std::string& path);

}  // namespace ui
