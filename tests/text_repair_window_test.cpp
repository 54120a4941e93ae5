// "乱码修复" and "打开文本文件…" of the menu "编码", through Korrin's real
// window: garbled texts of the tests' table read back as they were written
// with the chain named in the status line; texts that are not garbled and
// texts whose characters were lost told so; uchardet's own test files
// opened through the file dialog as the text iconv reads them as, their
// encoding named.
#include <gtest/gtest.h>

#include <map>

#include "testsupport/driver.h"
#include "testsupport/host.h"
#include "testsupport/korrin.h"
#include "tests/mojibake_cases.h"
#include "ui/files.h"
#include "ui/text.h"

namespace {

constexpr wchar_t kBusyRepairing[] = L"正在查找乱码的来历…";
constexpr wchar_t kBusyOpening[] = L"正在打开文件…";

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

class TextRepairWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.Start(L"顶部导航3", L"编辑框_欲翻译"));
    korrin = &session.program();
    source = korrin->Find(L"编辑框_欲翻译");
    result = korrin->Find(L"编辑框_翻译结果");
    status = korrin->Find(L"标签_编码状态");
    encode = korrin->Find(L"超级按钮_常用_翻译", L"编码");
    ASSERT_TRUE(source && result && status && encode);
  }

  // Opens the menu "编码" with a click and takes the item `from_end` places
  // from its end (1: the last) with the keyboard: from the top, Up goes to
  // the last item.
  void ChooseFromEnd(int from_end) {
    drive::Click(encode);
    ASSERT_TRUE(drive::WaitUntil([] {
      HWND menu = FindWindowW(L"#32768", nullptr);
      return menu && IsWindowVisible(menu);
    }));
    for (int i = 0; i < from_end; ++i) drive::PressKey(VK_UP);
    drive::PressKey(VK_RETURN);
  }

  // The status line once the work it says is under way has ended.
  std::wstring StatusAfter(const wchar_t* busy, DWORD timeout_ms = 10000) {
    std::wstring said;
    drive::WaitUntil(
        [&] {
          said = drive::Text(status);
          return !said.empty() && said != busy && IsWindowEnabled(encode);
        },
        timeout_ms);
    return said;
  }

  // "乱码修复" on the text; the status line it gives.
  std::wstring Repair(const std::wstring& text) {
    drive::SetText(source, text);
    drive::SetText(result, L"");
    drive::SetText(status, L"");
    ChooseFromEnd(1);
    return StatusAfter(kBusyRepairing);
  }

  // "打开文本文件…" on a file of the host; the status line it gives.
  std::wstring Open(const std::string& host_path) {
    drive::SetText(status, L"");
    ChooseFromEnd(2);
    HWND dialog = drive::WaitFileDialog(*korrin);
    EXPECT_TRUE(dialog) << host_path;
    if (!dialog) return {};
    drive::ChooseFile(dialog, drive::HostPath(host_path));
    return StatusAfter(kBusyOpening);
  }

  drive::KorrinSession session;
  drive::Program* korrin = nullptr;
  HWND source = nullptr, result = nullptr, status = nullptr, encode = nullptr;
};

// The table's garbled texts whose wrong readings kept every byte, up to
// eight a chain, short and long ones alike: read back exactly, the chain
// named as it happened.
TEST_F(TextRepairWindowTest, GarbledTextsReadBackAsTheyWereWrittenWithTheChainNamed) {
  std::map<std::string, int> taken;
  int cases = 0, exact = 0;
  for (const mojibake_cases::Case& c : mojibake_cases::AllCases()) {
    if (!c.lossless || taken[mojibake_cases::ChainText(c.chain)]++ >= 8) continue;
    ++cases;
    tools::MojibakeRepair named;
    named.repaired = true;
    named.chain = c.named;
    const std::wstring said = Repair(c.garbled);
    const bool right = drive::Text(result) == c.original && said == Wide(tools::RepairStatus(named));
    exact += right;
    EXPECT_TRUE(right) << mojibake_cases::ChainText(c.chain) << ": " << ui::Utf8(c.garbled) << " gave "
                       << ui::Utf8(drive::Text(result)) << " / " << ui::Utf8(said);
  }
  EXPECT_GE(cases, 60);
  EXPECT_GE(exact * 100, cases * 97) << exact << " of " << cases;
  RecordProperty("repaired", std::to_string(exact) + " of " + std::to_string(cases));
}

TEST_F(TextRepairWindowTest, TextsNotGarbledAndTextsWhoseCharactersWereLostAreToldSo) {
  struct Case {
    std::wstring text, result, status;
  } cases[] = {
      {L"用户名或密码错误，请重新输入", L"用户名或密码错误，请重新输入", L"没有发现乱码，文字保持原样"},
      {L"Grüße aus Köln", L"Grüße aus Köln", L"没有发现乱码，文字保持原样"},
      // 发送成功 as UTF-8 read as GBK, the last byte lost on the way.
      {L"鍙戦€佹垚鍔", L"发送成\uFFFD",
       L"原文是 UTF-8，被当作 GBK 读出；有 1 处字节在读错时已经丢失，以替换符 U+FFFD 标出，其余已复原"},
      // 你好 and two characters lost before (U+FFFD twice), written as UTF-8,
      // read as GBK.
      {L"浣犲ソ锟斤拷", L"你好\uFFFD\uFFFD",
       L"原文是 UTF-8，被当作 GBK 读出；文中的 2 个替换符 U+FFFD 在乱码之前就已丢失，无法恢复"},
      {L"登录??失败", L"登录??失败", L"文中的 2 个“?”是转换时丢失的字，无法恢复；其余文字没有乱码，保持原样"},
      // The longest words, which the status line shows on two lines.
      {L"锟斤拷锟斤拷", L"锟斤拷锟斤拷",
       L"“锟斤拷”是 UTF-8 的替换符 U+FFFD 被当作 GBK 读出的样子，原来的字早已丢失，无法恢复；其余文字没有乱码，保持原样"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Repair(c.text), c.status) << ui::Utf8(c.text);
    EXPECT_EQ(drive::Text(result), c.result) << ui::Utf8(c.text);
  }
  EXPECT_TRUE(drive::Screenshot(session.main(), drive::ShotPath(L"mojibake-lost.png")));
}

// A long text is repaired on a worker: the window takes messages meanwhile
// and the result is the whole text.
TEST_F(TextRepairWindowTest, ALongTextIsRepairedWhole) {
  std::wstring original;
  while (original.size() < 200000) original += L"[2024-05-12 10:31:07] INFO 服务器启动完成，监听端口 8080\r\n";
  mojibake_cases::Case c;
  ASSERT_TRUE(mojibake_cases::Misread(original, {{tools::MojibakeEncoding::kGbk, tools::MojibakeEncoding::kWindows1252}}, &c));
  ASSERT_TRUE(c.lossless);
  EXPECT_EQ(Repair(c.garbled), L"原文是 GBK，被当作 Windows-1252 读出");
  EXPECT_TRUE(drive::Text(result) == original);
}

struct SuiteFile {
  const char* path;     // below uchardet's test folder
  const char* charset;  // iconv's name of its encoding
  const wchar_t* name;  // the encoding as the status line names it
};

// uchardet's files of Chinese, Japanese and Korean, and Western ones.
const SuiteFile kSuiteFiles[] = {
    {"zh/gb18030.txt", "GB18030", L"GBK"},
    {"zh/big5.txt", "BIG5", L"Big5"},
    {"zh/euc-tw.txt", "EUC-TW", L"EUC-TW"},
    {"zh/utf-8.txt", "UTF-8", L"UTF-8"},
    {"ja/shift_jis.txt", "SHIFT_JIS", L"Shift-JIS"},
    {"ja/euc-jp.txt", "EUC-JP", L"EUC-JP"},
    {"ja/iso-2022-jp.txt", "ISO-2022-JP", L"ISO-2022-JP"},
    {"ja/utf-16le.txt", "UTF-16LE", L"UTF-16 LE"},
    {"ja/utf-16be.txt", "UTF-16BE", L"UTF-16 BE"},
    {"ja/utf-8.txt", "UTF-8", L"UTF-8"},
    {"ko/uhc.smi", "CP949", L"UHC"},
    {"ko/iso-2022-kr.txt", "ISO-2022-KR", L"ISO-2022-KR"},
    {"ko/utf-16.le", "UTF-16", L"UTF-16 LE（带 BOM）"},
    {"ko/utf-32.be", "UTF-32", L"UTF-32 BE（带 BOM）"},
    {"ko/utf-8.txt", "UTF-8", L"UTF-8"},
    {"de/windows-1252.txt", "WINDOWS-1252", L"Windows-1252"},
    {"fr/iso-8859-15.txt", "ISO-8859-15", L"ISO-8859-15"},
    {"fr/utf-16.be", "UTF-16", L"UTF-16 BE（带 BOM）"},
    {"es/iso-8859-1.txt", "ISO-8859-1", L"ISO-8859-1"},
    {"sv/utf-8.txt", "UTF-8", L"UTF-8"},
    {"ru/koi8-r.txt", "KOI8-R", L"KOI8-R"},
    {"cs/windows-1250.txt", "WINDOWS-1250", L"Windows-1250"},
    {"el/iso-8859-7.txt", "ISO-8859-7", L"ISO-8859-7"},
    {"en/ascii.txt", "ASCII", L"ASCII"},
};

std::string SuiteFolder() { return drive::HostSourceDir() + "/build/host/uchardet/test"; }

// Lines as the text box holds them: ended by CR LF.
std::wstring BoxLines(const std::wstring& text) {
  std::wstring lines;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' || text[i] == L'\n') {
      lines += L"\r\n";
      if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    } else {
      lines += text[i];
    }
  }
  return lines;
}

TEST_F(TextRepairWindowTest, UchardetsFilesOpenAsTheTextTheyAreWithTheirEncodingNamed) {
  ASSERT_TRUE(ui::FileExists(drive::HostPath(SuiteFolder() + "/zh/gb18030.txt")))
      << "uchardet's test files are fetched by scripts/setup.sh (scripts/fetch-uchardet.sh)";
  for (const SuiteFile& f : kSuiteFiles) {
    const std::string file = SuiteFolder() + "/" + f.path;
    const std::string expected = drive::HostTempPath("iconv.txt");
    std::string output;
    int exit_status = -1;
    ASSERT_TRUE(drive::RunOnHost("iconv -f " + std::string(f.charset) + " -t UTF-8 " + file + " > " + expected, &output,
                                 &exit_status));
    ASSERT_EQ(exit_status, 0) << f.path << ": " << output;
    const ui::Bytes utf8 = ui::ReadFileBytes(drive::HostPath(expected));
    std::wstring text = ui::WideFromUtf8(std::string(utf8.begin(), utf8.end()));
    if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
    text = BoxLines(text);

    const std::wstring name = ui::WideFromUtf8(std::string(f.path).substr(std::string(f.path).find('/') + 1));
    EXPECT_EQ(Open(file), L"已打开文件 " + name + L"，编码是 " + f.name) << f.path;
    EXPECT_TRUE(drive::Text(source) == text) << f.path << " read as " << ui::Utf8(drive::Text(source));
  }
  EXPECT_TRUE(drive::Screenshot(session.main(), drive::ShotPath(L"text-file-opened.png")));
}

}  // namespace
