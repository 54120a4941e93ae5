#include "core/text_decoding.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "core/code_page_table.h"
#include "core/unicode.h"

namespace core {

namespace {

struct Gb18030Run {
  uint32_t index;
  uint32_t code;
};
struct Gb18030Pair {
  uint16_t bytes;
  uint32_t code;
};
struct CnsBeyond {
  uint16_t index;
  uint32_t code;
};

#include "core/charset_tables.inc"

constexpr unsigned kGbkPage = 936;
constexpr unsigned kEucJpPage = 20932;
constexpr unsigned kUhcPage = 949;

// The text being made: characters, and U+FFFD once for each run of bytes
// that are none.
class Output {
 public:
  void Char(char32_t code) {
    if (code == 0) {
      Bad();
      return;
    }
    AppendUtf16(code, &decoded_.text);
    bad_ = false;
  }
  void Bad() {
    if (bad_) return;
    decoded_.text.push_back(static_cast<char16_t>(kReplacementCharacter));
    ++decoded_.unreadable;
    bad_ = true;
  }
  DecodedText& decoded() { return decoded_; }

 private:
  DecodedText decoded_;
  bool bad_ = false;
};

unsigned char At(std::string_view bytes, size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0; }

// A character of a system page at bytes[i], or a bad byte; returns the bytes taken.
size_t ReadPage(const CodePageTable& page, std::string_view bytes, size_t i, Output* out) {
  char16_t unit = 0;
  const size_t n = page.Read(bytes, i, &unit);
  if (n == 0) {
    out->Bad();
    return 1;
  }
  out->Char(unit);
  return n;
}

// A character of a 94 x 94 set (row and cell 0x21 to 0x7E) through the EUC
// form of a system page: both bytes with the high bit set.
void ReadSetPair(const CodePageTable& page, unsigned char row, unsigned char cell, Output* out) {
  const char euc[2] = {static_cast<char>(row | 0x80), static_cast<char>(cell | 0x80)};
  char16_t unit = 0;
  if (page.Read(std::string_view(euc, 2), 0, &unit) == 2)
    out->Char(unit);
  else
    out->Bad();
}

void ReadCns(int plane, unsigned char row, unsigned char cell, Output* out) {
  row &= 0x7F, cell &= 0x7F;
  if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) {
    out->Bad();
    return;
  }
  const uint16_t* table = plane == 1 ? kCnsPlane1 : plane == 2 ? kCnsPlane2 : kCnsPlane3;
  const size_t index = static_cast<size_t>((row - 0x21) * 94 + (cell - 0x21));
  char32_t code = table[index];
  if (!code && plane == 3) {
    const CnsBeyond* at = std::lower_bound(std::begin(kCnsPlane3Beyond), std::end(kCnsPlane3Beyond), index,
                                           [](const CnsBeyond& b, size_t i) { return b.index < i; });
    if (at != std::end(kCnsPlane3Beyond) && at->index == index) code = at->code;
  }
  if (code)
    out->Char(code);
  else
    out->Bad();
}

bool InSet(unsigned char byte) { return byte >= 0x21 && byte <= 0x7E; }
bool InEucSet(unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; }

void DecodeUtf8(std::string_view bytes, Output* out) {
  for (size_t i = 0; i < bytes.size();) {
    char32_t code = 0;
    const size_t n = ReadUtf8(bytes, i, &code);
    if (n == 0) {
      out->Bad();
      ++i;
    } else {
      out->Char(code);
      i += n;
    }
  }
}

void DecodeUtf16(std::string_view bytes, bool big_endian, Output* out) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned char a = At(bytes, i), b = At(bytes, i + 1);
    units.push_back(static_cast<char16_t>(big_endian ? (a << 8 | b) : (b << 8 | a)));
  }
  for (size_t i = 0, n = 0; i < units.size(); i += n) {
    const char32_t code = CodePointAt(units, i, &n);
    if (code >= 0xD800 && code <= 0xDFFF)
      out->Bad();
    else
      out->Char(code);
  }
  if (bytes.size() % 2) out->Bad();
}

void DecodeUtf32(std::string_view bytes, bool big_endian, Output* out) {
  for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
    char32_t code = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char32_t byte = At(bytes, i + k);
      code |= big_endian ? byte << (8 * (3 - k)) : byte << (8 * k);
    }
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      out->Bad();
    else
      out->Char(code);
  }
  if (bytes.size() % 4) out->Bad();
}

char32_t Gb18030FourByte(uint32_t index) {
  if (index >= 39420) return 0;
  const Gb18030Run* run =
      std::upper_bound(std::begin(kGb18030Runs), std::end(kGb18030Runs), index,
                       [](uint32_t i, const Gb18030Run& r) { return i < r.index; }) -
      1;
  return run->code ? run->code + (index - run->index) : 0;
}

void DecodeGb18030(std::string_view bytes, const CodePageTable& gbk, Output* out) {
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char b1 = At(bytes, i);
    const unsigned char b2 = At(bytes, i + 1);
    if (b1 >= 0x81 && b1 <= 0xFE && b2 >= 0x30 && b2 <= 0x39 && i + 3 < bytes.size()) {
      const unsigned char b3 = At(bytes, i + 2), b4 = At(bytes, i + 3);
      if (b3 < 0x81 || b3 > 0xFE || b4 < 0x30 || b4 > 0x39) {
        out->Bad();
        ++i;
        continue;
      }
      const uint32_t index = ((b1 - 0x81u) * 10 + (b2 - 0x30u)) * 1260 + (b3 - 0x81u) * 10 + (b4 - 0x30u);
      char32_t code = 0;
      if (b1 <= 0x84)
        code = Gb18030FourByte(index);
      else if (b1 >= 0x90 && b1 <= 0xE3)
        code = 0x10000 + (index - 189000);  // 90 30 81 30 is U+10000
      if (code && code <= 0x10FFFF) {
        out->Char(code);
        out->decoded().four_byte = true;
        i += 4;
      } else {
        out->Bad();
        ++i;
      }
      continue;
    }
    if (b1 >= 0x81 && b1 <= 0xFE && i + 1 < bytes.size()) {
      const uint16_t pair = static_cast<uint16_t>(b1 << 8 | b2);
      const Gb18030Pair* at = std::lower_bound(std::begin(kGb18030TwoByte), std::end(kGb18030TwoByte), pair,
                                               [](const Gb18030Pair& p, uint16_t b) { return p.bytes < b; });
      if (at != std::end(kGb18030TwoByte) && at->bytes == pair) {
        out->Char(at->code);
        i += 2;
        continue;
      }
    }
    i += ReadPage(gbk, bytes, i, out);
  }
}

void DecodeEucJp(std::string_view bytes, const CodePageTable& jis, Output* out) {
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char b1 = At(bytes, i), b2 = At(bytes, i + 1);
    if (b1 == 0x8E && b2 >= 0xA1 && b2 <= 0xDF && i + 1 < bytes.size()) {
      out->Char(0xFF61 + (b2 - 0xA1));  // a half-width katakana
      i += 2;
    } else if (b1 == 0x8F && InEucSet(b2) && InEucSet(At(bytes, i + 2)) && i + 2 < bytes.size()) {
      out->Bad();  // JIS X 0212, which the system's page lacks
      i += 3;
    } else {
      i += ReadPage(jis, bytes, i, out);
    }
  }
}

void DecodeEucTw(std::string_view bytes, Output* out) {
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char b1 = At(bytes, i), b2 = At(bytes, i + 1);
    if (b1 < 0x80) {
      out->Char(b1);
      ++i;
    } else if (InEucSet(b1) && InEucSet(b2) && i + 1 < bytes.size()) {
      ReadCns(1, b1, b2, out);
      i += 2;
    } else if (b1 == 0x8E && b2 >= 0xA1 && b2 <= 0xB0 && i + 3 < bytes.size() && InEucSet(At(bytes, i + 2)) &&
               InEucSet(At(bytes, i + 3))) {
      if (b2 <= 0xA3)
        ReadCns(b2 - 0xA0, At(bytes, i + 2), At(bytes, i + 3), out);
      else
        out->Bad();  // planes 4 to 16, rare characters beyond Unicode's first plane
      i += 4;
    } else {
      out->Bad();
      ++i;
    }
  }
}

void DecodeHz(std::string_view bytes, const CodePageTable& gbk, Output* out) {
  bool gb = false;
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char b1 = At(bytes, i), b2 = At(bytes, i + 1);
    if (b1 == '~' && i + 1 < bytes.size()) {
      if (b2 == '{' || b2 == '}') {
        gb = b2 == '{';
      } else if (b2 == '~') {
        out->Char('~');
      } else if (b2 != '\n') {  // "~" and a line feed: the line goes on
        out->Bad();
      }
      i += 2;
    } else if (gb && InSet(b1) && InSet(b2)) {
      ReadSetPair(gbk, b1, b2, out);
      i += 2;
    } else if (b1 < 0x80) {
      if (b1 == '\n') gb = false;
      out->Char(b1);
      ++i;
    } else {
      out->Bad();
      ++i;
    }
  }
}

// The ISO 2022 forms: escape sequences name the set the next bytes are of.
enum class Set { kAscii, kJisRoman, kKatakana, kJis0208, kJis0212, kKsc5601, kGb2312, kCns1, kCns2, kNone };

struct Designation {
  std::string_view escape;  // after ESC
  Set set;
  int g;  // 0: the bytes' own set; 1: the set SO shifts to; 2: the set SS2 takes one character of
};

const Designation kDesignations[] = {
    {"(B", Set::kAscii, 0},    {"(J", Set::kJisRoman, 0}, {"(I", Set::kKatakana, 0}, {"$@", Set::kJis0208, 0},
    {"$B", Set::kJis0208, 0},  {"$(B", Set::kJis0208, 0}, {"$(D", Set::kJis0212, 0}, {"$)C", Set::kKsc5601, 1},
    {"$)A", Set::kGb2312, 1},  {"$)G", Set::kCns1, 1},    {"$*H", Set::kCns2, 2},
};

// A character of the set at bytes[*i]; the 94 x 94 set of the form's
// country (JIS X 0208, KS X 1001, GB 2312) is read through `page`.
void ReadSetCharacter(Set set, std::string_view bytes, size_t* i, const CodePageTable& page, Set page_set,
                      Output* out) {
  const unsigned char b1 = At(bytes, *i), b2 = At(bytes, *i + 1);
  switch (set) {
    case Set::kJisRoman:
      out->Char(b1 == 0x5C ? 0xA5 : b1 == 0x7E ? 0x203E : b1);
      ++*i;
      return;
    case Set::kKatakana:
      if (b1 >= 0x21 && b1 <= 0x5F)
        out->Char(0xFF61 + (b1 - 0x21));
      else
        out->Bad();
      ++*i;
      return;
    case Set::kAscii:
    case Set::kNone:
      out->Char(b1);
      ++*i;
      return;
    default:
      break;
  }
  if (!InSet(b2) || *i + 1 >= bytes.size()) {
    out->Bad();
    ++*i;
    return;
  }
  if (set == page_set)
    ReadSetPair(page, b1, b2, out);
  else if (set == Set::kCns1 || set == Set::kCns2)
    ReadCns(set == Set::kCns1 ? 1 : 2, b1, b2, out);
  else
    out->Bad();  // JIS X 0212, or a set of another country
  *i += 2;
}

void DecodeIso2022(std::string_view bytes, const CodePageTable& page, Set page_set, Output* out) {
  Set g0 = Set::kAscii, g1 = Set::kNone, g2 = Set::kNone;
  bool shifted = false;
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char b = At(bytes, i);
    if (b == 0x1B) {
      const std::string_view rest = bytes.substr(i + 1);
      const Designation* found = nullptr;
      for (const Designation& d : kDesignations)
        if (rest.substr(0, d.escape.size()) == d.escape) found = &d;
      if (found) {
        (found->g == 0 ? g0 : found->g == 1 ? g1 : g2) = found->set;
        i += 1 + found->escape.size();
      } else if (rest.substr(0, 1) == "N" && g2 != Set::kNone) {  // SS2: one character of G2
        i += 2;
        if (InSet(At(bytes, i)))
          ReadSetCharacter(g2, bytes, &i, page, page_set, out);
        else
          out->Bad();
      } else {
        out->Bad();
        ++i;
      }
    } else if (b == 0x0E || b == 0x0F) {
      shifted = b == 0x0E && g1 != Set::kNone;
      if (b == 0x0E && g1 == Set::kNone) out->Bad();
      ++i;
    } else if (b >= 0x80) {
      out->Bad();
      ++i;
    } else if (b < 0x21 || b == 0x7F) {
      // Controls and spaces are themselves in every set; a line ends the
      // shift and, in ISO-2022-CN, the designations.
      if (b == '\n') {
        shifted = false;
        if (g1 == Set::kGb2312 || g1 == Set::kCns1) g1 = Set::kNone;
        if (g2 == Set::kCns2) g2 = Set::kNone;
      }
      out->Char(b);
      ++i;
    } else {
      ReadSetCharacter(shifted ? g1 : g0, bytes, &i, page, page_set, out);
    }
  }
}

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

struct NamedEncoding {
  std::string_view charset;
  TextEncoding encoding;
};

const NamedEncoding kEncodings[] = {
    {"UTF-8", {TextForm::kUtf8, "UTF-8"}},
    {"ASCII", {TextForm::kUtf8, "ASCII"}},
    {"GB18030", {TextForm::kGb18030, "GB18030"}},
    {"GB2312", {TextForm::kGb18030, "GB2312"}},
    {"HZ-GB-2312", {TextForm::kHz, "HZ-GB-2312"}},
    {"BIG5", {TextForm::kCodePage, "Big5", 950}},
    {"EUC-TW", {TextForm::kEucTw, "EUC-TW"}},
    {"ISO-2022-CN", {TextForm::kIso2022Cn, "ISO-2022-CN"}},
    {"SHIFT_JIS", {TextForm::kCodePage, "Shift-JIS", 932}},
    {"EUC-JP", {TextForm::kEucJp, "EUC-JP"}},
    {"ISO-2022-JP", {TextForm::kIso2022Jp, "ISO-2022-JP"}},
    {"EUC-KR", {TextForm::kCodePage, "EUC-KR", kUhcPage}},
    {"UHC", {TextForm::kCodePage, "UHC", kUhcPage}},
    {"ISO-2022-KR", {TextForm::kIso2022Kr, "ISO-2022-KR"}},
    {"WINDOWS-1250", {TextForm::kCodePage, "Windows-1250", 1250}},
    {"WINDOWS-1251", {TextForm::kCodePage, "Windows-1251", 1251}},
    {"WINDOWS-1252", {TextForm::kCodePage, "Windows-1252", 1252}},
    {"WINDOWS-1253", {TextForm::kCodePage, "Windows-1253", 1253}},
    {"WINDOWS-1254", {TextForm::kCodePage, "Windows-1254", 1254}},
    {"WINDOWS-1255", {TextForm::kCodePage, "Windows-1255", 1255}},
    {"WINDOWS-1256", {TextForm::kCodePage, "Windows-1256", 1256}},
    {"WINDOWS-1257", {TextForm::kCodePage, "Windows-1257", 1257}},
    {"WINDOWS-1258", {TextForm::kCodePage, "Windows-1258", 1258}},
    {"ISO-8859-1", {TextForm::kCodePage, "ISO-8859-1", 28591}},
    {"ISO-8859-2", {TextForm::kCodePage, "ISO-8859-2", 28592}},
    {"ISO-8859-3", {TextForm::kCodePage, "ISO-8859-3", 28593}},
    {"ISO-8859-4", {TextForm::kCodePage, "ISO-8859-4", 28594}},
    {"ISO-8859-5", {TextForm::kCodePage, "ISO-8859-5", 28595}},
    {"ISO-8859-6", {TextForm::kCodePage, "ISO-8859-6", 28596}},
    {"ISO-8859-7", {TextForm::kCodePage, "ISO-8859-7", 28597}},
    {"ISO-8859-8", {TextForm::kCodePage, "ISO-8859-8", 28598}},
    {"ISO-8859-9", {TextForm::kCodePage, "ISO-8859-9", 28599}},
    {"ISO-8859-10", {TextForm::kByteTable, "ISO-8859-10", 0, kIso8859_10}},
    {"ISO-8859-11", {TextForm::kCodePage, "ISO-8859-11", 874}},
    {"ISO-8859-13", {TextForm::kCodePage, "ISO-8859-13", 28603}},
    {"ISO-8859-15", {TextForm::kCodePage, "ISO-8859-15", 28605}},
    {"ISO-8859-16", {TextForm::kByteTable, "ISO-8859-16", 0, kIso8859_16}},
    {"TIS-620", {TextForm::kCodePage, "TIS-620", 874}},
    {"KOI8-R", {TextForm::kCodePage, "KOI8-R", 20866}},
    {"KOI8-U", {TextForm::kCodePage, "KOI8-U", 21866}},
    {"IBM852", {TextForm::kCodePage, "IBM852", 852}},
    {"IBM855", {TextForm::kCodePage, "IBM855", 855}},
    {"IBM866", {TextForm::kCodePage, "IBM866", 866}},
    {"MAC-CYRILLIC", {TextForm::kByteTable, "Mac Cyrillic", 0, kMacCyrillic}},
    {"MAC-CENTRALEUROPE", {TextForm::kCodePage, "Mac Central European", 10029}},
    {"VISCII", {TextForm::kByteTable, "VISCII", 0, kViscii}},
};

const TextEncoding kUnicode[] = {
    {TextForm::kUtf8, "UTF-8"},
    {TextForm::kUtf16Le, "UTF-16 LE"},
    {TextForm::kUtf16Be, "UTF-16 BE"},
    {TextForm::kUtf32Le, "UTF-32 LE"},
    {TextForm::kUtf32Be, "UTF-32 BE"},
};

// Whether units read as text: nearly all of them characters of writing
// (not controls other than line ends, surrogates, the Private Use Area or
// specials), and a tenth at least of ASCII or Latin-1, whose zero bytes the
// form was told by.
bool LooksLikeText(const std::u16string& text) {
  if (text.empty()) return false;
  size_t writing = 0, latin = 0;
  for (char16_t u : text) {
    const bool control = u < 0x20 && u != '\t' && u != '\n' && u != '\r';
    const bool odd = (u >= 0x7F && u < 0xA0) || (u >= 0xD800 && u < 0xF900) || u == 0xFFFD || u >= 0xFFF0;
    if (!control && !odd) ++writing;
    if (!control && !odd && u < 0x100) ++latin;
  }
  return writing * 20 >= text.size() * 19 && latin * 10 >= text.size();
}

}  // namespace

const TextEncoding* EncodingOfCharset(std::string_view charset) {
  for (const NamedEncoding& e : kEncodings)
    if (SameLetters(e.charset, charset)) return &e.encoding;
  return nullptr;
}

const TextEncoding& UnicodeEncoding(TextForm form) {
  switch (form) {
    case TextForm::kUtf16Le: return kUnicode[1];
    case TextForm::kUtf16Be: return kUnicode[2];
    case TextForm::kUtf32Le: return kUnicode[3];
    case TextForm::kUtf32Be: return kUnicode[4];
    default: return kUnicode[0];
  }
}

bool SniffUnicode(std::string_view bytes, TextForm* form, size_t* mark) {
  const auto starts = [&](std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; };
  using namespace std::string_view_literals;
  const struct {
    std::string_view mark;
    TextForm form;
  } marks[] = {{"\xEF\xBB\xBF"sv, TextForm::kUtf8},
               {"\xFF\xFE\0\0"sv, TextForm::kUtf32Le},
               {"\0\0\xFE\xFF"sv, TextForm::kUtf32Be},
               {"\xFF\xFE"sv, TextForm::kUtf16Le},
               {"\xFE\xFF"sv, TextForm::kUtf16Be}};
  for (const auto& m : marks) {
    if (starts(m.mark)) {
      *form = m.form;
      *mark = m.mark.size();
      return true;
    }
  }
  if (bytes.find('\0') == std::string_view::npos) return false;
  // Without a mark: the form whose reading is writing, nearly all of it.
  *mark = 0;
  const TextForm forms[] = {TextForm::kUtf32Le, TextForm::kUtf32Be, TextForm::kUtf16Le, TextForm::kUtf16Be};
  for (TextForm candidate : forms) {
    const size_t unit = candidate == TextForm::kUtf32Le || candidate == TextForm::kUtf32Be ? 4 : 2;
    if (bytes.size() % unit) continue;
    const DecodedText decoded = DecodeText(bytes, UnicodeEncoding(candidate));
    if (decoded.unreadable == 0 && LooksLikeText(decoded.text)) {
      *form = candidate;
      return true;
    }
  }
  return false;
}

DecodedText DecodeText(std::string_view bytes, const TextEncoding& encoding) {
  // The system's page the form reads through, where it needs one.
  unsigned needed = 0;
  switch (encoding.form) {
    case TextForm::kCodePage: needed = encoding.code_page; break;
    case TextForm::kGb18030:
    case TextForm::kHz:
    case TextForm::kIso2022Cn: needed = kGbkPage; break;
    case TextForm::kEucJp:
    case TextForm::kIso2022Jp: needed = kEucJpPage; break;
    case TextForm::kIso2022Kr: needed = kUhcPage; break;
    default: break;
  }
  const CodePageTable* page = needed ? SystemCodePage(needed) : nullptr;
  if (needed && !page) {
    DecodedText missing;
    missing.page_missing = true;
    return missing;
  }
  Output out;
  out.decoded().text.reserve(bytes.size());
  switch (encoding.form) {
    case TextForm::kUtf8: DecodeUtf8(bytes, &out); break;
    case TextForm::kUtf16Le:
    case TextForm::kUtf16Be: DecodeUtf16(bytes, encoding.form == TextForm::kUtf16Be, &out); break;
    case TextForm::kUtf32Le:
    case TextForm::kUtf32Be: DecodeUtf32(bytes, encoding.form == TextForm::kUtf32Be, &out); break;
    case TextForm::kCodePage:
      for (size_t i = 0; i < bytes.size();) i += ReadPage(*page, bytes, i, &out);
      break;
    case TextForm::kByteTable:
      for (char byte : bytes) out.Char(encoding.byte_table[static_cast<unsigned char>(byte)]);
      break;
    case TextForm::kGb18030: DecodeGb18030(bytes, *page, &out); break;
    case TextForm::kEucJp: DecodeEucJp(bytes, *page, &out); break;
    case TextForm::kEucTw: DecodeEucTw(bytes, &out); break;
    case TextForm::kHz: DecodeHz(bytes, *page, &out); break;
    case TextForm::kIso2022Jp: DecodeIso2022(bytes, *page, Set::kJis0208, &out); break;
    case TextForm::kIso2022Kr: DecodeIso2022(bytes, *page, Set::kKsc5601, &out); break;
    case TextForm::kIso2022Cn: DecodeIso2022(bytes, *page, Set::kGb2312, &out); break;
  }
  return std::move(out.decoded());
}

}  // namespace core
