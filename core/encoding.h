// Character-set and URL conversions of GBK text. "The ANSI code page" of
// these algorithms is code page 936 (ui::kGbkCodePage), named explicitly, so
// every result is the same on any Windows locale.
#pragma once

#include <cstdint>
#include <string>

#include "ui/text.h"

namespace core {

constexpr unsigned kUtf8CodePage = 65001;
constexpr unsigned kBig5CodePage = 950;

// Bytes up to (not including) the first zero byte.
std::string BytesToText(const ui::Bytes& bytes);
ui::Bytes TextToBytes(const std::string& text);

ui::Bytes MultiByteToWideBytes(const std::string& text, unsigned code_page = kUtf8CodePage);
std::string WideBytesToMultiByte(const ui::Bytes& wide, unsigned code_page = ui::kGbkCodePage);
std::string Utf8ToGbk(const std::string& text);
std::string GbkToUtf8(const std::string& text);
std::string Big5ToGbk(const std::string& text);
std::string GbkToBig5(const std::string& text);
std::string ToSimplified(const std::string& text);
std::string ToTraditional(const std::string& text);
std::string Big5ToSimplified(const std::string& text);
std::string SimplifiedToBig5(const std::string& text);
ui::Bytes AnsiToUnicodeBytes(const std::string& text);
std::string UnicodeBytesToAnsi(const ui::Bytes& bytes);

// Every byte as "%" and upper-case hexadecimal without leading zeros.
std::string UrlEscapeAll(const std::string& text);
// Each piece after a "%" gives one byte, the low 8 bits of ParseHex of it.
std::string UrlUnescape(const std::string& text);
int32_t ParseHex(const std::string& text);
ui::Bytes GbkToUtf8Bytes(const std::string& text);
std::string PercentEncodeUtf8(const std::string& text);

// Simplified/traditional mapping: the platform's when it maps, else the
// table generated from Unihan. Exposed for tests.
enum class VariantSource { Platform, Table };
VariantSource ChineseVariantSource();
std::string MapVariantsByTable(const std::string& text, bool to_traditional);

}  // namespace core
