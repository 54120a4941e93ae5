// Character-set and URL conversions, byte for byte, on any locale.
#include <gtest/gtest.h>

#include "core/encoding.h"

namespace {

TEST(Url, EscapeAllEscapesEveryByteWithoutLeadingZeros) {
  struct Case {
    std::string text, escaped;
  } cases[] = {{"A中", "%41%D6%D0"}, {"\r\n", "%D%A"}, {"a b+", "%61%20%62%2B"}, {"\t", "%9"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(core::UrlEscapeAll(c.text), c.escaped) << c.text;
}

TEST(Url, UnescapeTakesEachPieceWhole) {
  struct Case {
    std::string text, plain;
  } cases[] = {{"%D6%D0", "中"}, {"x%41", "A"},      {"%41%00%42", "A"}, {"no percent", ""},
               {"%D%A", "\r\n"}, {"%41BC", "\xBC"}, {"%41%", "A"},      {"%", ""}};
  for (const auto& c : cases) EXPECT_EQ(core::UrlUnescape(c.text), c.plain) << c.text;
}

TEST(Hex, ParseHexWrapsAndCountsStrangersAsMinusTwo) {
  struct Case {
    std::string text;
    int32_t value;
  } cases[] = {{"FF", 255}, {"ff", 255}, {"FFFFFFFF", -1}, {"1G", 14}, {"", 0}, {"+", -2}, {"100000000", 0}};
  for (const auto& c : cases) EXPECT_EQ(core::ParseHex(c.text), c.value) << c.text;
}

TEST(Utf8, PercentEncodingEscapesEveryUtf8Byte) {
  EXPECT_EQ(core::PercentEncodeUtf8("a b"), "%61%20%62");
  EXPECT_EQ(core::PercentEncodeUtf8("中"), "%E4%B8%AD");
  EXPECT_EQ(core::PercentEncodeUtf8("\n"), "%0A");
  EXPECT_EQ(core::PercentEncodeUtf8(""), "");
  EXPECT_EQ(core::GbkToUtf8Bytes("中"), (ui::Bytes{0xE4, 0xB8, 0xAD, 0x00}));
}

TEST(Utf8, GbkAndUtf8ConvertBothWays) {
  // 浣犲ソ is how GBK reads the UTF-8 bytes of 你好.
  EXPECT_EQ(core::GbkToUtf8("你好"), "\xE4\xBD\xA0\xE5\xA5\xBD");
  EXPECT_EQ(core::GbkToUtf8("你好"), "浣犲ソ");
  EXPECT_EQ(core::Utf8ToGbk("浣犲ソ"), "你好");
  EXPECT_EQ(core::Utf8ToGbk("abc"), "abc");
  EXPECT_EQ(core::Utf8ToGbk(""), "");
}

TEST(Wide, AnsiToUnicodeBytesIncludesTheTerminator) {
  EXPECT_EQ(core::AnsiToUnicodeBytes(""), ui::Bytes{});
  EXPECT_EQ(core::AnsiToUnicodeBytes("abc"), (ui::Bytes{'a', 0, 'b', 0, 'c', 0, 0, 0}));
  EXPECT_EQ(core::BytesToText(core::AnsiToUnicodeBytes("abc")), "a");
  EXPECT_EQ(core::AnsiToUnicodeBytes("中文"), (ui::Bytes{0x2D, 0x4E, 0x87, 0x65, 0, 0}));
  EXPECT_EQ(core::BytesToText(core::AnsiToUnicodeBytes("中文")), "-N噀");
}

TEST(Wide, UnicodeBytesToAnsiIgnoresAnOddLastByte) {
  EXPECT_EQ(core::UnicodeBytesToAnsi({0x2D, 0x4E, 0x87, 0x65, 0, 0}), "中文");
  EXPECT_EQ(core::UnicodeBytesToAnsi({0x2D, 0x4E, 0x87, 0x65, 0x41}), "中文");
  EXPECT_EQ(core::UnicodeBytesToAnsi(core::TextToBytes("-N噀")), "中文");
  EXPECT_EQ(core::UnicodeBytesToAnsi({}), "");
  EXPECT_EQ(core::WideBytesToMultiByte(core::MultiByteToWideBytes("中文", ui::kGbkCodePage)), "中文");
}

TEST(Chinese, SimplifiedAndTraditionalRoundTrip) {
  EXPECT_EQ(core::ToTraditional("简体"), "簡體");
  EXPECT_EQ(core::ToSimplified("簡體"), "简体");
  EXPECT_EQ(core::ToTraditional("abc 中文"), "abc 中文");
  EXPECT_EQ(core::ToTraditional("").size(), 0u);
  // The generated table gives the same answers wherever the platform would.
  EXPECT_EQ(core::MapVariantsByTable("简体", true), "簡體");
  EXPECT_EQ(core::MapVariantsByTable("簡體", false), "简体");
  EXPECT_EQ(core::MapVariantsByTable("后来发现", true), "後來發現");
  // A trail byte never starts a character: in 中好 (D6 D0 BA C3) the middle
  // bytes D0 BA would read as a simplified character with a variant.
  EXPECT_EQ(core::MapVariantsByTable("中好", true), "中好");
  EXPECT_EQ(core::MapVariantsByTable("a中好体", true), "a中好體");
  RecordProperty("variants", core::ChineseVariantSource() == core::VariantSource::Platform ? "platform" : "table");
}

TEST(Big5, ConvertsBothWaysAndStopsAtAMissingCharacter) {
  const std::string big5 = "\xC1\x63\xC5\xE9";  // 繁體 in Big5
  EXPECT_EQ(core::Big5ToGbk(big5), "繁體");
  EXPECT_EQ(core::Big5ToSimplified(big5), "繁体");
  EXPECT_EQ(core::SimplifiedToBig5("繁体"), big5);
  EXPECT_EQ(core::GbkToBig5("繁體"), big5);
  // Big5 has no 简 (simplified); the result ends before it.
  EXPECT_EQ(core::GbkToBig5("ab简c"), "ab");
}

}  // namespace
