// The mojibake repair without a window: the table of garbled texts whole,
// what the wrong readings lost, text that is not garbled, long texts, and
// the status line's words. A spread of the table goes through the real
// window in text_repair_window_test.
#include <gtest/gtest.h>

#include "tests/mojibake_cases.h"
#include "tools/mojibake.h"
#include "ui/text.h"

namespace {

using E = tools::MojibakeEncoding;

std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }
std::string Shown(const std::u16string& text) { return ui::Utf8(std::wstring(text.begin(), text.end())); }

bool Tells(const tools::MojibakeRepair& repair) {
  return repair.lost + repair.replacement_characters + repair.replacement_runs + repair.lost_question_marks > 0;
}

TEST(MojibakeRepair, EveryGarbledTextOfTheTableReadsBackWithItsChain) {
  int cases = 0, exact = 0;
  for (const mojibake_cases::Case& c : mojibake_cases::AllCases()) {
    if (!c.lossless) continue;
    ++cases;
    const tools::MojibakeRepair repair = tools::RepairMojibake(U16(c.garbled));
    const bool right = repair.repaired && repair.text == U16(c.original) && repair.chain == c.named && !Tells(repair);
    exact += right;
    if (!right)
      ADD_FAILURE() << mojibake_cases::ChainText(c.chain) << ": " << ui::Utf8(c.garbled) << " -> " << Shown(repair.text)
                    << " (" << mojibake_cases::ChainText(repair.chain) << ")";
  }
  EXPECT_GE(cases, 60);
  RecordProperty("exact", std::to_string(exact) + " of " + std::to_string(cases));
}

// Where a wrong reading lost bytes (a lead byte without its second before
// a space, "?" or "・" where a reading gave up), the repair reads the rest
// back and tells what was lost.
TEST(MojibakeRepair, BytesTheWrongReadingsLostAreToldAndTheRestReadsBack) {
  int lossy = 0, told = 0;
  std::string untold;
  for (const mojibake_cases::Case& c : mojibake_cases::AllCases()) {
    if (c.lossless) continue;
    ++lossy;
    const tools::MojibakeRepair repair = tools::RepairMojibake(U16(c.garbled));
    const bool ok = repair.text == U16(c.original) || Tells(repair);
    told += ok;
    if (!ok) untold += "\n" + mojibake_cases::ChainText(c.chain) + ": " + ui::Utf8(c.garbled) + " -> " + Shown(repair.text);
  }
  EXPECT_GE(told * 100, lossy * 97) << told << " of " << lossy << untold;

  // 发送成功 as UTF-8 read as GBK, its last byte lost on the way (shown as
  // "?" or dropped).
  for (const char16_t* garbled : {u"鍙戦€佹垚鍔?", u"鍙戦€佹垚鍔"}) {
    const tools::MojibakeRepair repair = tools::RepairMojibake(garbled);
    EXPECT_EQ(repair.text, u"发送成\uFFFD") << Shown(garbled);
    EXPECT_EQ(repair.lost, 1u);
    EXPECT_EQ(repair.chain, (std::vector<tools::Misreading>{{E::kUtf8, E::kGbk}}));
  }
  // 你好 world: the lead byte before the space took the space with it.
  const tools::MojibakeRepair space = tools::RepairMojibake(u"浣犲ソ world 浣?world");
  EXPECT_EQ(space.text, u"你好 world \uFFFDworld");
  EXPECT_EQ(space.lost, 1u);
}

TEST(MojibakeRepair, TextThatIsNotGarbledIsLeftAsItIs) {
  std::vector<std::wstring> texts = mojibake_cases::ChineseTexts();
  for (const wchar_t* more : {L"", L"plain ASCII text, 42 + 1", L"Grüße aus Köln", L"café résumé naïve",
                              L"Lancer une fusion à 3 points", L"日本語のテキストです", L"ファイルを開けません",
                              L"안녕하세요", L"Ελληνικά", L"Привет, мир", L"©2024 Korrin™, 10×13"})
    texts.push_back(more);
  for (const std::wstring& text : texts) {
    const tools::MojibakeRepair repair = tools::RepairMojibake(U16(text));
    EXPECT_FALSE(repair.repaired) << ui::Utf8(text) << " -> " << Shown(repair.text) << " ("
                                  << mojibake_cases::ChainText(repair.chain) << ")";
    EXPECT_EQ(repair.text, U16(text));
    EXPECT_EQ(tools::RepairStatus(repair), u"没有发现乱码，文字保持原样") << ui::Utf8(text);
  }
}

TEST(MojibakeRepair, TheStatusLineSaysTheChainAndWhatWasLost) {
  struct Case {
    const char16_t* text;
    const char16_t* status;
  } cases[] = {
      {u"浣犲ソ", u"原文是 UTF-8，被当作 GBK 读出"},
      {u"ÄãºÃ", u"原文是 GBK，被当作 Windows-1252 读出"},
      // 中文 as UTF-8 read as ISO-8859-1: bytes 96 and 87 as control characters.
      {u"ä¸\u00ADæ\u0096\u0087", u"原文是 UTF-8，被当作 ISO-8859-1 读出"},
      {u"い犁", u"原文是 Big5，被当作 GBK 读出"},
      // 你好 as GBK read as Windows-1252, written as UTF-8 and read as GBK.
      {u"脛茫潞脙", u"原文是 GBK，被当作 Windows-1252 读出，再存为 UTF-8，又被当作 GBK 读出"},
      {u"锟斤拷锟斤拷",
       u"“锟斤拷”是 UTF-8 的替换符 U+FFFD 被当作 GBK 读出的样子，原来的字早已丢失，无法恢复；其余文字没有乱码，保持原样"},
      {u"\uFFFD", u"文中的 1 个替换符 U+FFFD 在乱码之前就已丢失，无法恢复；其余文字没有乱码，保持原样"},
      {u"???", u"文中的 3 个“?”是转换时丢失的字，无法恢复；其余文字没有乱码，保持原样"},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::RepairStatus(tools::RepairMojibake(c.text)), c.status) << Shown(c.text);
}

// The chain is found on the start of a long text and undone on all of it;
// where the rest was not written so, it is looked for on the whole.
TEST(MojibakeRepair, ALongTextIsReadBackWhole) {
  std::wstring original;
  while (original.size() < 50000) original += L"第 3 步：连接数据库失败，请检查 config.ini 里的地址。\r\n";
  mojibake_cases::Case c;
  ASSERT_TRUE(mojibake_cases::Misread(original, {{E::kUtf8, E::kWindows1252}, {E::kUtf8, E::kWindows1252}}, &c));
  const tools::MojibakeRepair repair = tools::RepairMojibake(U16(c.garbled));
  EXPECT_TRUE(repair.text == U16(original));
  EXPECT_EQ(repair.chain.size(), 2u);

  // Past the start, a line that another chain made: the whole was not
  // written so, and no one chain reads it all back.
  mojibake_cases::Case head, tail;
  ASSERT_TRUE(mojibake_cases::Misread(original, {{E::kGbk, E::kWindows1252}}, &head));
  ASSERT_TRUE(mojibake_cases::Misread(L"你好", {{E::kUtf8, E::kGbk}}, &tail));
  const std::u16string mixed = U16(head.garbled + tail.garbled);
  const tools::MojibakeRepair repair_mixed = tools::RepairMojibake(mixed);
  EXPECT_FALSE(repair_mixed.repaired);
  EXPECT_TRUE(repair_mixed.text == mixed);
}

}  // namespace
