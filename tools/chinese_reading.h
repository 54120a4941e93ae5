// How well text reads as Chinese, which the mojibake repair ranks the
// readings of a text by: the frequency of each character in Chinese text
// (chinese_frequency.inc, made by make_chinese_frequency.py from texts
// named there), and for what the table lacks, the kind of character and
// the ones beside it (kana in pairs of Japanese, accented letters in words
// of ASCII ones, Chinese characters glued to Latin letters). Plain C++.
#pragma once

#include <cstddef>
#include <string_view>

namespace tools {

struct ChineseReading {
  // ln of the text's probability as Chinese: the sum over its characters
  // other than ASCII (ASCII controls count as noise), each lost character
  // as less likely than a rare one. U+FFFD counts for nothing: lost before,
  // it is lost in every reading.
  double log_probability = 0;
  // The mean of the characters' weights, ln(frequency in a million).
  double mean_weight = 0;
  size_t read = 0;  // characters counted, not lost
};
ChineseReading ReadAsChinese(std::u16string_view text, size_t lost);

// One character's ln probability as Chinese, alone.
double CharacterLogProbability(char32_t code);
// What a byte that is no character weighs in a reading of bytes: as a
// character never seen.
constexpr double kNoCharacter = -14.0;

}  // namespace tools
