// Bytes of a text file as the text they are, in the encodings a charset
// detector names: the Unicode forms, the system's code pages (GB18030's
// two-byte part, Big5, Shift-JIS, UHC, the Windows, ISO and DOS pages, KOI8)
// and, in code of ours, what Windows has no code page for: GB18030's four
// bytes, EUC-JP's three, EUC-TW (CNS 11643 planes 1 to 3), HZ,
// ISO-2022-JP/KR/CN, ISO-8859-10 and -16, VISCII, Apple's Mac Cyrillic (the
// tables in charset_tables.inc, made from iconv by make_charset_tables.py).
// Plain C++: the system's pages come through core::SystemCodePage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

enum class TextForm {
  kUtf8,
  kUtf16Le,
  kUtf16Be,
  kUtf32Le,
  kUtf32Be,
  kCodePage,   // a page of the system's of one- and two-byte characters
  kByteTable,  // one byte a character, by a table of ours
  kGb18030,
  kEucJp,
  kEucTw,
  kHz,
  kIso2022Jp,
  kIso2022Kr,
  kIso2022Cn,
};

struct TextEncoding {
  TextForm form;
  const char* name;  // as the user is told it: "GB18030", "Shift-JIS", "Windows-1252"
  unsigned code_page = 0;                // kCodePage
  const uint16_t* byte_table = nullptr;  // kByteTable: the character of each byte
};

// The encoding of a charset as uchardet names it ("GB18030", "SHIFT_JIS",
// "WINDOWS-1252", "UHC"...), letter case ignored; null for one Korrin reads
// no text in.
const TextEncoding* EncodingOfCharset(std::string_view charset);
// One of the Unicode forms (kUtf8 to kUtf32Be).
const TextEncoding& UnicodeEncoding(TextForm form);

// Whether the bytes say they are Unicode: a byte order mark (its length in
// *mark), or UTF-16 or UTF-32 without one, told by the zero bytes that
// ASCII characters have in those forms and no text of eight-bit encodings
// holds (*mark 0).
bool SniffUnicode(std::string_view bytes, TextForm* form, size_t* mark);

struct DecodedText {
  std::u16string text;
  // Places where bytes were no character of the encoding, each now one
  // U+FFFD (so is a character U+0000, where a text box would end).
  size_t unreadable = 0;
  bool four_byte = false;     // GB18030: a four-byte code was read (else the text is GBK)
  bool page_missing = false;  // the system lacks the code page the encoding needs
};
DecodedText DecodeText(std::string_view bytes, const TextEncoding& encoding);

}  // namespace core
