// A text file's bytes as the text they are: the encoding found (a byte
// order mark, the zero bytes of UTF-16 and UTF-32 without one, else the
// guess of uchardet, third_party/uchardet) and the text read in it. Plain
// C++ without the platform.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

struct TextFile {
  enum class Outcome {
    kRead,
    kEmpty,
    kUnknownEncoding,     // uchardet found none (not text, perhaps)
    kUnreadableEncoding,  // one Korrin reads no text in, or whose code page the system lacks
    kTooLong,             // more text than max_units
  };
  Outcome outcome = Outcome::kRead;
  std::u16string text;
  // The encoding found, as the user is told it ("GB18030", "UTF-16 LE"); for
  // kUnreadableEncoding the name uchardet gives.
  std::string encoding;
  bool byte_order_mark = false;
  size_t unreadable = 0;  // places where bytes were no character, each now U+FFFD
  size_t length = 0;      // kTooLong: the text's length in UTF-16 units
};

// GB18030 text with no four-byte code is named GBK.
TextFile ReadTextFile(std::string_view bytes, size_t max_units);

// uchardet's name of the bytes' charset ("GB18030", "UTF-8"); empty when it
// finds none.
std::string DetectCharset(std::string_view bytes);

}  // namespace core
