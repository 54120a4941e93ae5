// "打开文本文件…" of the page "编码-翻译": a file of any encoding read as the
// text it is (core/text_file.h), bounded by what the page's text boxes
// hold, and the words the page says of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text_file.h"

namespace tools {

// The UTF-16 units a text box of the page holds; the boxes take this much,
// typed or pasted too.
constexpr size_t kTextBoxUnits = 1 << 20;
// The most bytes a file of that much text can have (UTF-32: four a unit).
constexpr size_t kTextFileBytes = 4 * kTextBoxUnits;

struct OpenedTextFile {
  bool opened = false;
  std::u16string text;   // opened: the file's text, its lines ended by CR LF as a text box shows them
  std::u16string words;  // opened: the status line; else the message that refuses it
};

// Reads the file and its text, on a worker: the file's name for the words.
OpenedTextFile OpenTextFile(const std::wstring& path);

// The words for a file that was read (`reading`), or could not be (`read`
// false: it could not be read; `size` more than kTextFileBytes: too large).
OpenedTextFile DescribeTextFile(std::u16string_view name, bool read, uint64_t size, core::TextFile reading);

}  // namespace tools
