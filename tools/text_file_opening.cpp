#include "tools/text_file_opening.h"

#include <utility>

#include "core/unicode.h"
#include "ui/files.h"

namespace tools {

namespace {

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Lines as a text box shows them: ended by CR LF, whether the file ended
// them so, with LF alone (Unix) or with CR alone (old Macs).
std::u16string BoxLines(const std::u16string& text) {
  std::u16string lines;
  lines.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      lines += u"\r\n";
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      lines.push_back(text[i]);
    }
  }
  return lines;
}

}  // namespace

OpenedTextFile DescribeTextFile(std::u16string_view name, bool read, uint64_t size, core::TextFile reading) {
  using Outcome = core::TextFile::Outcome;
  const std::u16string file = u"文件 " + std::u16string(name);
  const std::u16string capacity = u"，超过文本框能放下的 " + core::DecimalUtf16(kTextBoxUnits) + u" 个字符";
  OpenedTextFile opened;
  if (reading.outcome == Outcome::kRead) reading.text = BoxLines(reading.text);
  if (!read) {
    opened.words = u"无法读取" + file;
  } else if (size > kTextFileBytes) {
    opened.words = file + u" 有 " + core::DecimalUtf16(size) + u" 字节" + capacity;
  } else if (reading.outcome == Outcome::kTooLong || reading.text.size() > kTextBoxUnits) {
    const size_t length = reading.outcome == Outcome::kTooLong ? reading.length : reading.text.size();
    opened.words = file + u" 有 " + core::DecimalUtf16(length) + u" 个字符" + capacity;
  } else if (reading.outcome == Outcome::kUnknownEncoding) {
    opened.words = u"认不出" + file + u" 的编码，它也许不是文本文件";
  } else if (reading.outcome == Outcome::kUnreadableEncoding) {
    opened.words = file + u" 的编码是 " + Ascii(reading.encoding) + u"，本机读不出这种编码的文字";
  } else {
    opened.opened = true;
    if (reading.outcome == Outcome::kEmpty) {
      opened.words = u"已打开" + file + u"：这是一个空文件";
    } else {
      opened.words = u"已打开" + file + u"，编码是 " + Ascii(reading.encoding);
      if (reading.byte_order_mark) opened.words += u"（带 BOM）";
      if (reading.unreadable)
        opened.words +=
            u"；有 " + core::DecimalUtf16(reading.unreadable) + u" 处字节不是这种编码的字，以替换符 U+FFFD 标出";
    }
    opened.text = std::move(reading.text);
  }
  return opened;
}

OpenedTextFile OpenTextFile(const std::wstring& path) {
  const std::wstring name = ui::FileNameOf(path);
  const std::u16string shown(name.begin(), name.end());
  const ui::BoundedRead read = ui::ReadFileBytes(path, kTextFileBytes);
  if (read.outcome != ui::BoundedRead::Outcome::kRead)
    return DescribeTextFile(shown, read.outcome == ui::BoundedRead::Outcome::kTooLarge, read.size, {});
  const std::string_view bytes(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
  return DescribeTextFile(shown, true, read.size, core::ReadTextFile(bytes, kTextBoxUnits));
}

}  // namespace tools
