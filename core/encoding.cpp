#include "core/encoding.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace core {

namespace {

struct VariantPair {
  uint16_t from, to;
};

#include "core/chinese_variants_table.inc"

const char kHexDigits[] = "0123456789ABCDEF";

std::string UpToZero(const char* data, size_t size) {
  return std::string(data, std::find(data, data + size, '\0'));
}

// Wide units from wide bytes, with a terminating zero unit added, so that
// calls with length -1 stop inside the buffer.
std::vector<wchar_t> Units(const ui::Bytes& wide) {
  std::vector<wchar_t> units(wide.size() / 2 + 1, L'\0');
  for (size_t i = 0; i + 1 < wide.size(); i += 2)
    units[i / 2] = static_cast<wchar_t>(wide[i] | (wide[i + 1] << 8));
  return units;
}

// Wide units as little-endian bytes.
ui::Bytes WideBytes(const std::vector<wchar_t>& units) {
  ui::Bytes bytes(units.size() * 2);
  for (size_t i = 0; i < units.size(); ++i) {
    bytes[2 * i] = static_cast<unsigned char>(units[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>((units[i] >> 8) & 0xFF);
  }
  return bytes;
}

std::string ConvertDoubleByte(const std::string& text, unsigned from, unsigned to) {
  int w = MultiByteToWideChar(from, 0, text.c_str(), -1, nullptr, 0);
  if (w <= 0) return {};
  std::vector<wchar_t> buffer(static_cast<size_t>(w) * 2, L'\0');
  MultiByteToWideChar(from, 0, text.c_str(), -1, buffer.data(), w * 2);
  // The default character is the zero byte. Two zero bytes, because some
  // platforms read a double-byte default character from the pointer.
  const char zero_default[2] = {'\0', '\0'};
  int m = WideCharToMultiByte(to, 0, buffer.data(), w, nullptr, 0, zero_default, nullptr);
  if (m <= 0) return {};
  std::string out(static_cast<size_t>(m), ' ');
  WideCharToMultiByte(to, 0, buffer.data(), w, out.data(), m, zero_default, nullptr);
  return UpToZero(out.data(), out.size());
}

std::string MapVariantsByPlatform(const std::string& text, bool to_traditional) {
  std::wstring wide = ui::Wide(text);
  if (wide.empty()) return {};
  std::wstring out(wide.size(), L' ');
  LCMapStringW(MAKELCID(2052, SORT_DEFAULT), to_traditional ? LCMAP_TRADITIONAL_CHINESE : LCMAP_SIMPLIFIED_CHINESE,
               wide.data(), static_cast<int>(wide.size()), out.data(), static_cast<int>(out.size()));
  std::string gbk = ui::Gbk(out);
  return UpToZero(gbk.data(), gbk.size());
}

std::string MapVariants(const std::string& text, bool to_traditional) {
  return ChineseVariantSource() == VariantSource::Platform ? MapVariantsByPlatform(text, to_traditional)
                                                          : MapVariantsByTable(text, to_traditional);
}

}  // namespace

std::string BytesToText(const ui::Bytes& bytes) {
  return UpToZero(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

ui::Bytes TextToBytes(const std::string& text) { return ui::Bytes(text.begin(), text.end()); }

ui::Bytes MultiByteToWideBytes(const std::string& text, unsigned code_page) {
  // The room is counted in the ANSI code page even when another one converts.
  int w = MultiByteToWideChar(ui::kGbkCodePage, 0, text.c_str(), -1, nullptr, 0);
  if (w <= 0) return {};
  std::vector<wchar_t> buffer(static_cast<size_t>(w), L'\0');
  MultiByteToWideChar(code_page, 0, text.c_str(), -1, buffer.data(), w);
  return WideBytes(buffer);
}

std::string WideBytesToMultiByte(const ui::Bytes& wide, unsigned code_page) {
  std::vector<wchar_t> units = Units(wide);
  int n = WideCharToMultiByte(ui::kGbkCodePage, 0, units.data(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n) * 2, ' ');
  WideCharToMultiByte(code_page, 0, units.data(), -1, out.data(), n * 2, nullptr, nullptr);
  return UpToZero(out.data(), out.size());
}

std::string Utf8ToGbk(const std::string& text) {
  return WideBytesToMultiByte(MultiByteToWideBytes(text, kUtf8CodePage), ui::kGbkCodePage);
}

std::string GbkToUtf8(const std::string& text) {
  return WideBytesToMultiByte(MultiByteToWideBytes(text, ui::kGbkCodePage), kUtf8CodePage);
}

std::string Big5ToGbk(const std::string& text) { return ConvertDoubleByte(text, kBig5CodePage, ui::kGbkCodePage); }
std::string GbkToBig5(const std::string& text) { return ConvertDoubleByte(text, ui::kGbkCodePage, kBig5CodePage); }

VariantSource ChineseVariantSource() {
  // Decided once: does the platform turn 简 into 簡?
  static const VariantSource source = [] {
    wchar_t out[2] = {};
    LCMapStringW(MAKELCID(2052, SORT_DEFAULT), LCMAP_TRADITIONAL_CHINESE, L"\u7B80", 1, out, 2);
    return out[0] == L'\u7C21' ? VariantSource::Platform : VariantSource::Table;
  }();
  return source;
}

std::string MapVariantsByTable(const std::string& text, bool to_traditional) {
  const VariantPair* begin = to_traditional ? std::begin(kToTraditional) : std::begin(kToSimplified);
  const VariantPair* end = to_traditional ? std::end(kToTraditional) : std::end(kToSimplified);
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    auto lead = static_cast<unsigned char>(out[i]);
    if (lead < 0x81 || lead == 0xFF || i + 1 >= out.size()) continue;
    auto code = static_cast<uint16_t>((lead << 8) | static_cast<unsigned char>(out[i + 1]));
    const VariantPair* at =
        std::lower_bound(begin, end, code, [](const VariantPair& p, uint16_t c) { return p.from < c; });
    if (at != end && at->from == code) {
      out[i] = static_cast<char>(at->to >> 8);
      out[i + 1] = static_cast<char>(at->to & 0xFF);
    }
    ++i;  // a double-byte character is stepped over as a whole
  }
  return out;
}

std::string ToSimplified(const std::string& text) { return MapVariants(text, false); }
std::string ToTraditional(const std::string& text) { return MapVariants(text, true); }
std::string Big5ToSimplified(const std::string& text) { return ToSimplified(Big5ToGbk(text)); }
std::string SimplifiedToBig5(const std::string& text) { return GbkToBig5(ToTraditional(text)); }

ui::Bytes AnsiToUnicodeBytes(const std::string& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size()) + 1;  // the terminator is converted too
  int w = MultiByteToWideChar(ui::kGbkCodePage, 0, text.c_str(), length, nullptr, 0);
  if (w <= 0) return {};
  std::vector<wchar_t> buffer(static_cast<size_t>(w), L'\0');
  MultiByteToWideChar(ui::kGbkCodePage, 0, text.c_str(), length, buffer.data(), w);
  return WideBytes(buffer);
}

std::string UnicodeBytesToAnsi(const ui::Bytes& bytes) {
  const int units = static_cast<int>(bytes.size() / 2);  // an odd last byte is ignored
  if (units == 0) return {};
  std::vector<wchar_t> wide = Units(bytes);
  int m = WideCharToMultiByte(ui::kGbkCodePage, WC_COMPOSITECHECK, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (m <= 0) return {};
  std::string out(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(ui::kGbkCodePage, WC_COMPOSITECHECK, wide.data(), units, out.data(), m, nullptr, nullptr);
  return UpToZero(out.data(), out.size());
}

std::string UrlEscapeAll(const std::string& text) {
  std::string out;
  for (unsigned char byte : text) {
    out += '%';
    if (byte >= 0x10) out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
  }
  return out;
}

std::string UrlUnescape(const std::string& text) {
  // Everything before the first "%" is dropped; a trailing "%" adds no piece.
  std::string out;
  size_t at = text.find('%');
  while (at != std::string::npos && at + 1 <= text.size()) {
    size_t next = text.find('%', at + 1);
    if (next == std::string::npos && at + 1 == text.size()) break;
    size_t end = next == std::string::npos ? text.size() : next;
    out += static_cast<char>(ParseHex(text.substr(at + 1, end - at - 1)) & 0xFF);
    at = next;
  }
  return UpToZero(out.data(), out.size());
}

int32_t ParseHex(const std::string& text) {
  uint32_t value = 0;
  for (unsigned char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    const char* at = c ? std::strchr(kHexDigits, c) : nullptr;
    int32_t position = at ? static_cast<int32_t>(at - kHexDigits) + 1 : -1;
    value = value * 16 + static_cast<uint32_t>(position - 1);
  }
  return static_cast<int32_t>(value);
}

ui::Bytes GbkToUtf8Bytes(const std::string& text) {
  int w = MultiByteToWideChar(ui::kGbkCodePage, 0, text.c_str(), -1, nullptr, 0);
  if (w <= 0) return {};
  std::vector<wchar_t> buffer(static_cast<size_t>(w), L'\0');
  MultiByteToWideChar(ui::kGbkCodePage, 0, text.c_str(), -1, buffer.data(), w);
  int m = WideCharToMultiByte(kUtf8CodePage, 0, buffer.data(), w, nullptr, 0, nullptr, nullptr);
  if (m <= 0) return {};
  ui::Bytes out(static_cast<size_t>(m), 0);
  WideCharToMultiByte(kUtf8CodePage, 0, buffer.data(), -1, reinterpret_cast<char*>(out.data()), m, nullptr, nullptr);
  return out;
}

std::string PercentEncodeUtf8(const std::string& text) {
  ui::Bytes bytes = GbkToUtf8Bytes(text);
  std::string out;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    out += '%';
    out += kHexDigits[bytes[i] >> 4];
    out += kHexDigits[bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace core
