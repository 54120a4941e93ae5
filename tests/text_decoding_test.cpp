// Text files of any encoding read as the text they are: every file of
// uchardet's own test suite read as iconv reads it, the encodings Windows
// has no code page for, what cannot be read, the bound on a file's size,
// and the words the page says of a file.
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstring>

#include "core/text_decoding.h"
#include "core/text_file.h"
#include "testsupport/driver.h"
#include "testsupport/host.h"
#include "tools/text_file_opening.h"
#include "ui/files.h"
#include "ui/text.h"

namespace {

std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }
std::string Shown(const std::u16string& text) { return ui::Utf8(std::wstring(text.begin(), text.end())); }
std::string_view View(const ui::Bytes& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string SuiteFolder() { return drive::HostSourceDir() + "/build/host/uchardet/test"; }

// The files below the folder (host paths), found through drive Z.
void ListFiles(const std::string& folder, std::vector<std::string>* files) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((drive::HostPath(folder) + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = ui::Utf8(found.cFileName);
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ListFiles(folder + "/" + name, files);
    else if (name != "CMakeLists.txt" && name.find(".c") != name.size() - 2)
      files->push_back(folder + "/" + name);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A suite file's encoding: iconv's name of it and Korrin's, letter case
// aside. The file is named after it ("utf-16.le": a byte order mark says
// which); where uchardet takes a file for a sibling encoding (its suite
// marks these as known to fail), the file is read and named as uchardet
// says.
struct Expected {
  std::string iconv, named;
};
Expected ExpectedOf(const std::string& file) {
  const std::string name = file.substr(file.rfind('/') + 1);
  const std::string stem = name.substr(0, name.find('.'));
  const struct {
    const char* file;
    Expected expected;
  } others[] = {
      {"da/iso-8859-1.txt", {"ISO-8859-15", "iso-8859-15"}},
      {"es/iso-8859-15.txt", {"ISO-8859-1", "iso-8859-1"}},
      {"he/iso-8859-8.txt", {"WINDOWS-1255", "windows-1255"}},
      {"zh/gb18030.txt", {"GB18030", "gbk"}},  // no code of four bytes
      {"ko/uhc.smi", {"CP949", "uhc"}},
      {"ja/shift_jis.txt", {"SHIFT_JIS", "shift-jis"}},
      {"ja/utf-16le.txt", {"UTF-16LE", "utf-16 le"}},
      {"ja/utf-16be.txt", {"UTF-16BE", "utf-16 be"}},
      {"fr/utf-16.be", {"UTF-16", "utf-16 be"}},
      {"ko/utf-16.le", {"UTF-16", "utf-16 le"}},
      {"fr/utf-32.le", {"UTF-32", "utf-32 le"}},
      {"ko/utf-32.be", {"UTF-32", "utf-32 be"}},
      {"ru/mac-cyrillic.txt", {"MAC-CYRILLIC", "mac cyrillic"}},
  };
  for (const auto& other : others)
    if (EndsWith(file, std::string("/") + other.file)) return other.expected;
  if (stem == "mac-centraleurope") return {"MAC-CENTRALEUROPE", "mac central european"};
  return {stem, stem};
}

// Text as Unicode composes it: Windows reads Windows-1258's tone marks as
// marks of their own, iconv composes them with their letters.
std::u16string Composed(const std::u16string& text) {
  const std::wstring wide(text.begin(), text.end());
  const int n = NormalizeString(NormalizationC, wide.data(), static_cast<int>(wide.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  const int m = NormalizeString(NormalizationC, wide.data(), static_cast<int>(wide.size()), out.data(), n);
  out.resize(static_cast<size_t>(m > 0 ? m : 0));
  return std::u16string(out.begin(), out.end());
}

TEST(TextFile, EveryFileOfUchardetsSuiteReadsAsIconvReadsIt) {
  std::vector<std::string> files;
  ListFiles(SuiteFolder(), &files);
  ASSERT_GE(files.size(), 100u) << "uchardet's test files are fetched by scripts/setup.sh (scripts/fetch-uchardet.sh)";
  // iconv's reading of every file, at once.
  std::string script = "set -e\n";
  for (size_t i = 0; i < files.size(); ++i)
    script += "iconv -f " + ExpectedOf(files[i]).iconv + " -t UTF-8 " + files[i] + " > " +
              drive::HostTempPath("iconv-" + std::to_string(i)) + "\n";
  std::string output;
  int status = -1;
  ASSERT_TRUE(drive::RunOnHost(script, &output, &status));
  ASSERT_EQ(status, 0) << output;
  for (size_t i = 0; i < files.size(); ++i) {
    const ui::Bytes expected_utf8 = ui::ReadFileBytes(drive::HostPath(drive::HostTempPath("iconv-" + std::to_string(i))));
    std::wstring expected = ui::WideFromUtf8(std::string(expected_utf8.begin(), expected_utf8.end()));
    if (!expected.empty() && expected[0] == 0xFEFF) expected.erase(0, 1);
    const ui::Bytes bytes = ui::ReadFileBytes(drive::HostPath(files[i]));
    const core::TextFile file = core::ReadTextFile(View(bytes), 1 << 20);
    const std::string shown = files[i].substr(SuiteFolder().size() + 1);
    EXPECT_EQ(file.outcome, core::TextFile::Outcome::kRead) << shown << " (" << file.encoding << ")";
    EXPECT_EQ(Lower(file.encoding), ExpectedOf(files[i]).named) << shown;
    EXPECT_TRUE(Composed(file.text) == Composed(U16(expected))) << shown << " read as " << Shown(file.text);
    EXPECT_EQ(file.unreadable, 0u) << shown;
  }
}

TEST(TextFile, EncodingsWindowsHasNoCodePageForReadAsTheirStandardsSay) {
  struct Case {
    const char* charset;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"GB18030", "\x81\x30\x81\x30", u"\u0080"},
      {"GB18030", "\x84\x31\xA4\x39", u"\uFFFF"},
      {"GB18030", "\x90\x30\x81\x30 \xE3\x32\x9A\x35", u"\U00010000 \U0010FFFF"},
      {"GB18030", "\xA2\xE3\xFE\x51\x80", u"€\U00020087€"},  // GB18030's own two bytes, 936's 80
      {"HZ-GB-2312", "~{VPND~}~~ok~\nnext", u"中文~oknext"},
      {"ISO-2022-JP", "\x1B$B$3$s$K$A$O\x1B(B \x1B(I6\x1B(J\\", u"こんにちは ｶ¥"},
      {"ISO-2022-KR", "\x1B$)C\x0EGQ19\x0F!", u"한국!"},
      {"ISO-2022-CN", "\x1B$)A\x0EVPND\x0F \x1B$)G\x0E\x44\x21\x0F", u"中文 一"},
      {"EUC-TW", "\xC4\xA1\x8E\xA1\xC4\xA1\x8E\xA2\xA1\xA1\x8E\xA3\xA1\xA1", u"一一乂丨"},
      {"EUC-JP", "\xC6\xFC\x8E\xB6\x8F\xB0\xA1", u"日ｶ\uFFFD"},  // JIS X 0212 is not read
      {"ISO-8859-16", "\xA1\xAA", u"ĄȘ"},
      {"VISCII", "\x02\xB9", u"ẲỰ"},
  };
  for (const Case& c : cases) {
    const core::TextEncoding* encoding = core::EncodingOfCharset(c.charset);
    ASSERT_TRUE(encoding) << c.charset;
    EXPECT_EQ(core::DecodeText(c.bytes, *encoding).text, c.text) << c.charset << ": " << Shown(c.text);
  }
}

TEST(TextFile, WhatDoesNotReadIsMarkedAndCounted) {
  struct Case {
    const char* charset;
    std::string bytes;
    std::u16string text;
    size_t unreadable;
  } cases[] = {
      {"UTF-8", "a\xE4\xBD\xA0\xE4\xBD b\xED\xA0\x80", u"a你\uFFFD b\uFFFD", 2},
      {"BIG5", "\xA4\xA4\xA4", u"中\uFFFD", 1},  // a lead byte at the end
      {"GB18030", "\x81\x30\x81 ok", u"\uFFFD0\uFFFD ok", 2},
      {"UTF-8", std::string("x\0y", 3), u"x\uFFFDy", 1},  // a zero would end a text box
  };
  for (const Case& c : cases) {
    const core::DecodedText decoded = core::DecodeText(c.bytes, *core::EncodingOfCharset(c.charset));
    EXPECT_EQ(decoded.text, c.text) << c.charset << ": " << Shown(decoded.text);
    EXPECT_EQ(decoded.unreadable, c.unreadable) << c.charset;
  }
  EXPECT_EQ(core::EncodingOfCharset("X-UNKNOWN"), nullptr);
  EXPECT_EQ(core::EncodingOfCharset("shift_jis"), core::EncodingOfCharset("SHIFT_JIS"));
}

TEST(TextFile, UnicodeIsToldByItsMarkOrItsZeros) {
  struct Case {
    std::string bytes;
    bool unicode;
    core::TextForm form;
    size_t mark;
  } cases[] = {
      {"\xEF\xBB\xBFok", true, core::TextForm::kUtf8, 3},
      {std::string("\xFF\xFE\0\0a\0\0\0", 8), true, core::TextForm::kUtf32Le, 4},
      {std::string("\xFE\xFF\0a", 4), true, core::TextForm::kUtf16Be, 2},
      {std::string("a\0b\0\x2D\x4E", 6), true, core::TextForm::kUtf16Le, 0},
      {std::string("\0a\0b\x4E\x2D", 6), true, core::TextForm::kUtf16Be, 0},
      // Zeros, but no text in either form: the start of a program.
      {std::string("MZ\x90\0\x03\0\0\0\x04\0\0\0\xFF\xFF\0\0", 16), false, core::TextForm::kUtf8, 0},
      {std::string("\x01\x02\x03\0\x9F\xFE\x80\x81", 8), false, core::TextForm::kUtf8, 0},
      {"plain", false, core::TextForm::kUtf8, 0},
  };
  for (const Case& c : cases) {
    core::TextForm form = core::TextForm::kUtf8;
    size_t mark = 99;
    EXPECT_EQ(core::SniffUnicode(c.bytes, &form, &mark), c.unicode) << c.bytes.size();
    if (c.unicode) {
      EXPECT_EQ(form, c.form);
      EXPECT_EQ(mark, c.mark);
    }
  }
}

TEST(TextFile, AFileIsBoundedBeforeItIsReadAndToldInWords) {
  const std::wstring big = drive::HostPath(drive::HostTempPath("大文件.log"));
  {
    ui::Bytes bytes(tools::kTextFileBytes + 1, 'a');
    ASSERT_TRUE(ui::WriteFileBytes(big, bytes));
  }
  const ui::BoundedRead refused = ui::ReadFileBytes(big, tools::kTextFileBytes);
  EXPECT_EQ(refused.outcome, ui::BoundedRead::Outcome::kTooLarge);
  EXPECT_EQ(refused.size, tools::kTextFileBytes + 1);
  EXPECT_TRUE(refused.bytes.empty());
  EXPECT_EQ(tools::OpenTextFile(big).words, u"文件 大文件.log 有 4194305 字节，超过文本框能放下的 1048576 个字符");
  DeleteFileW(big.c_str());
  EXPECT_EQ(ui::ReadFileBytes(drive::HostPath(drive::HostTempPath("none.txt")), 10).outcome,
            ui::BoundedRead::Outcome::kFailed);

  struct Case {
    std::string bytes;
    bool opened;
    std::u16string words, text;
  } cases[] = {
      {"", true, u"已打开文件 a.txt：这是一个空文件", u""},
      {"\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87\nline\r\nend\r", true, u"已打开文件 a.txt，编码是 UTF-8（带 BOM）",
       u"中文\r\nline\r\nend\r\n"},
      {"\xD6\xD0\xCE\xC4\xA3\xAC\xBB\xB6\xD3\xAD\xCA\xB9\xD3\xC3 Korrin \xB3\xCC\xD0\xF2\xD4\xB1\xB9\xA4\xBE\xDF\xCF\xE4\xA1\xA3\xD5\xE2\xCA\xC7\xD2\xBB\xB8\xF6\xD3\xC3\xC0\xB4\xB2\xE2\xCA\xD4\xB1\xE0\xC2\xEB\xCA\xB6\xB1\xF0\xB5\xC4\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4\xCE\xC4\xB1\xBE\xCE\xC4\xBC\xFE\xA3\xAC\xC0\xEF\xC3\xE6\xD3\xD0\xD7\xE3\xB9\xBB\xB6\xE0\xB5\xC4\xBA\xBA\xD7\xD6\xA1\xA3", true, u"已打开文件 a.txt，编码是 GBK",
       u"中文，欢迎使用 Korrin 程序员工具箱。这是一个用来测试编码识别的简体中文文本文件，里面有足够多的汉字。"},
      {std::string("\x01\x02\x03\x00\x9F\xFE\x80\x81", 8), false, u"认不出文件 a.txt 的编码，它也许不是文本文件", u""},
  };
  for (const Case& c : cases) {
    const tools::OpenedTextFile opened =
        tools::DescribeTextFile(u"a.txt", true, c.bytes.size(), core::ReadTextFile(c.bytes, tools::kTextBoxUnits));
    EXPECT_EQ(opened.opened, c.opened) << Shown(opened.words);
    EXPECT_EQ(opened.words, c.words);
    EXPECT_EQ(opened.text, c.text);
  }
  // More text than a box holds, and an encoding this system has no page for.
  core::TextFile lengthy;
  lengthy.outcome = core::TextFile::Outcome::kTooLong;
  lengthy.length = 2000000;
  EXPECT_EQ(tools::DescribeTextFile(u"b.txt", true, 2000000, lengthy).words,
            u"文件 b.txt 有 2000000 个字符，超过文本框能放下的 1048576 个字符");
  core::TextFile foreign;
  foreign.outcome = core::TextFile::Outcome::kUnreadableEncoding;
  foreign.encoding = "EUC-XYZ";
  EXPECT_EQ(tools::DescribeTextFile(u"c.txt", true, 10, foreign).words, u"文件 c.txt 的编码是 EUC-XYZ，本机读不出这种编码的文字");
  EXPECT_EQ(tools::DescribeTextFile(u"d.txt", false, 0, {}).words, u"无法读取文件 d.txt");
}

}  // namespace
