// The number-base converter and the key names.
#include <gtest/gtest.h>

#include "core/key_names.h"
#include "tools/number_bases.h"

namespace {

// Runs tables of inputs through the number converters and the key functions and compares the exact
// results. Each converter case carries its function as a pointer, so one loop serves every
// direction. The cases fix how odd input is treated: a digit too large for its base still counts
// with its value, so octal 19 is 1 * 8 + 9 = 17, and binary 12 is 4. Zero differs by direction
// too, being empty in octal and eight digits in binary.
TEST(NumberBases, ConversionsGiveTheExpectedTexts) {
  struct Case {
    std::string (*convert)(const std::string&);
    const char* input;
    const char* output;
  } cases[] = {
      {tools::DecimalToHex, "255", "FF"},        {tools::DecimalToHex, "-1", "FFFFFFFF"},   {tools::DecimalToHex, "12.9", "C"},
      {tools::DecimalToHex, "4294967296", "0"},  {tools::DecimalToHex, "abc", "0"},         {tools::DecimalToHex, "２５５", "FF"},
      {tools::OctalToDecimal, "19", "17"},       {tools::OctalToDecimal, "-7", "7"},        {tools::OctalToDecimal, "777", "511"},
      {tools::BinaryToDecimal, "12", "4"},       {tools::BinaryToDecimal, "1a", "2"},       {tools::BinaryToDecimal, "101", "5"},
      {tools::BinaryToDecimal, "11111111111111111111111111111111", "-1"},
      {tools::HexToDecimal, "ff", "255"},        {tools::HexToDecimal, "FFFFFFFF", "-1"},   {tools::HexToDecimal, "0x1F", "-481"},
      {tools::HexToDecimal, "", "0"},
      {tools::DecimalToOctal, "8", "10"},        {tools::DecimalToOctal, "64", "100"},      {tools::DecimalToOctal, "5", "5"},
      {tools::DecimalToOctal, "0", ""},          {tools::DecimalToOctal, "-1", "1777777777777777777777"},
      {tools::DecimalToBinary, "5", "00000101"}, {tools::DecimalToBinary, "0", "00000000"}, {tools::DecimalToBinary, "256", "100000000"},
      {tools::DecimalToBinary, "-5", "11111111111111111111111111111011"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.convert(c.input), c.output) << c.input;
  // Text made of zeros alone ends up empty; the zero inside 0102 stays.
  EXPECT_EQ(tools::StripLeadingZeros("000"), "");
  EXPECT_EQ(tools::StripLeadingZeros("0102"), "102");
}

// Keypad digits move down by 48 (101 becomes 53) and codes 109 to 111 move up by 80. 106 and 107
// come through unchanged.
TEST(KeyCodes, KeypadKeysArriveAsMainKeyboardCodes) {
  struct Case {
    int key, code;
  } cases[] = {{96, 48}, {101, 53}, {105, 57}, {109, 189}, {110, 190}, {111, 191}, {106, 106}, {107, 107}, {65, 65}};
  for (const auto& c : cases) EXPECT_EQ(tools::LookupKeyCode(c.key), c.code) << c.key;
}

// Ctrl counts 1, Shift 2 and Alt 4, so all three give 7. When the key is itself a modifier its own
// bit is left out: Shift (16) with Ctrl held gives 1, not 3.
TEST(KeyCodes, ThePressedModifierItselfIsNotCounted) {
  EXPECT_EQ(tools::ModifierState('A', true, true, true), 7);
  EXPECT_EQ(tools::ModifierState('A', false, true, false), 2);
  EXPECT_EQ(tools::ModifierState(17, true, false, false), 0) << "Ctrl alone";
  EXPECT_EQ(tools::ModifierState(16, true, true, false), 1) << "Shift with Ctrl held";
  EXPECT_EQ(tools::ModifierState(18, false, false, true), 0) << "Alt alone";
}

// A code without a name gives an empty string. The function keys end at 127, so 128 has none.
TEST(KeyCodes, NamesFollowTheTable) {
  struct Case {
    int code;
    const char* name;
  } cases[] = {{48, "0键"},      {57, "9键"},          {65, "A键"},       {90, "Z键"},      {112, "F1键"},
               {127, "F16键"},   {3, "Break"},         {20, "Caps Lock键"}, {144, "NumLock键"}, {145, "ScrollLock键"},
               {8, "退格键"},    {186, "分号键"},      {222, "单引号键"}, {9, ""},          {92, ""},
               {93, ""},         {128, ""},            {0, ""}};
  for (const auto& c : cases) EXPECT_EQ(core::KeyName(c.code), c.name) << c.code;
}

}  // namespace
