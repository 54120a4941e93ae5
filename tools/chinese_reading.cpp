#include "tools/chinese_reading.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "core/unicode.h"

namespace tools {

namespace {

struct CharacterWeight {
  char16_t code;
  uint8_t weight;
};

#include "tools/chinese_frequency.inc"

constexpr char32_t kReplacement = 0xFFFD;
// A weight is ln(frequency in a million characters); less this, ln of the
// character's probability, which sums over a text.
constexpr double kMillion = 13.8;
// The weight of a character a wrong reading lost: less than a rare one's.
constexpr double kLostWeight = -2.0;

uint8_t TableWeight(char16_t code) {
  const CharacterWeight* at =
      std::lower_bound(std::begin(kChineseFrequency), std::end(kChineseFrequency), code,
                       [](const CharacterWeight& w, char16_t c) { return w.code < c; });
  return at != std::end(kChineseFrequency) && at->code == code ? at->weight : 0;
}

enum class Script { kOther, kLatin, kGreek, kCyrillic };

Script ScriptOf(char32_t code) {
  if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
      (code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7))
    return Script::kLatin;
  if (code >= 0x370 && code <= 0x3FF) return Script::kGreek;
  if (code >= 0x400 && code <= 0x52F) return Script::kCyrillic;
  return Script::kOther;
}

// Letters of alphabets in a word of their own script read as text (Greek
// and Cyrillic words come of no wrong reading here; an accented Latin
// letter in a word of ASCII ones is European text); among Chinese
// characters and signs, where wrong readings put them, as noise. A
// neighbour ends a word when it is a space, an ASCII sign or digit, or the
// text's end.
double LetterScore(Script script, char32_t before, char32_t after) {
  const auto ends_word = [](char32_t c) { return c < 0x80 && ScriptOf(c) == Script::kOther; };
  const auto ascii_letter = [](char32_t c) { return c < 0x80 && ScriptOf(c) == Script::kLatin; };
  const auto fits = [&](char32_t c) { return ends_word(c) || ScriptOf(c) == script; };
  if (!fits(before) || !fits(after)) return -2.5;
  if (script != Script::kLatin) return 8.0;
  // Between two accented letters it may be either; a letter of a word of
  // its own ("à") no wrong reading makes.
  return ascii_letter(before) || ascii_letter(after) || (ends_word(before) && ends_word(after)) ? 4.0 : -1.0;
}

bool IsKana(char32_t code) { return code >= 0x3041 && code <= 0x30FF; }

// Whether two kana are a pair Japanese is made of. Kana in such pairs are
// Japanese; kana alone among Chinese characters are what Big5 read as GBK
// shows (its most common characters are GBK's kana).
bool JapanesePair(char32_t first, char32_t second) {
  if (!IsKana(first) || !IsKana(second)) return false;
  return std::binary_search(std::begin(kKanaPairs), std::end(kKanaPairs), static_cast<uint32_t>(first << 16 | second));
}

bool IsAsciiLetter(char32_t code) { return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'); }

// Chinese, Japanese and Korean characters glued to a Latin letter, which
// undoing a wrong reading of European text makes ("plików" read back as
// "plik體"), are rare in text: a cost each side.
double GlueCost(char32_t code, char32_t before, char32_t after) {
  const bool east_asian = core::IsCjkIdeograph(code) || IsKana(code) || (code >= 0xAC00 && code <= 0xD7A3);
  if (!east_asian) return 0;
  return -3.0 * ((IsAsciiLetter(before) ? 1 : 0) + (IsAsciiLetter(after) ? 1 : 0));
}

// The weight of a character other than ASCII: ln of its frequency in a
// million characters of Chinese where the table knows it, else by its kind.
double CharacterScore(char32_t code, char32_t before, char32_t after) {
  if (code < 0x10000) {
    if (const uint8_t weight = TableWeight(static_cast<char16_t>(code))) return weight / 10.0 - 4.6;
  }
  const Script script = ScriptOf(code);
  if (script != Script::kOther) return LetterScore(script, before, after);
  if (core::IsCjkIdeograph(code)) return -1.5;
  if (IsKana(code)) return JapanesePair(before, code) || JapanesePair(code, after) ? 9.0 : -1.0;
  if ((code >= 0xA0 && code < 0xC0) || code == 0xD7 || code == 0xF7 || (code >= 0x2000 && code < 0x2070)) {
    // Signs of Latin-1 and punctuation among ASCII ("10×13", "©2024",
    // "–") are text; among other characters what GBK's second bytes read
    // as in Windows-1252.
    return before < 0x80 && after < 0x80 ? 2.0 : -4.0;
  }
  if ((code >= 0xAC00 && code <= 0xD7A3) || (code >= 0x3130 && code <= 0x318F)) return -3.0;  // hangul
  if (code >= 0xFF61 && code <= 0xFF9F) return -4.0;  // half-width katakana
  if ((code >= 0x80 && code < 0xA0) || (code >= 0xE000 && code <= 0xF8FF) || (code >= 0xD800 && code <= 0xDFFF) ||
      code >= 0xFFF0)
    return -8.0;  // controls, the Private Use Area, lone surrogates, specials
  if (code >= 0x10000) return -2.0;
  return -4.0;  // symbols, signs and marks
}

bool Counted(char32_t code) {
  const bool control = (code < 0x20 && code != '\t' && code != '\n' && code != '\r') || code == 0x7F;
  return code >= 0x80 || control;
}

}  // namespace

double CharacterLogProbability(char32_t code) { return CharacterScore(code, ' ', ' ') - kMillion; }

ChineseReading ReadAsChinese(std::u16string_view text, size_t lost) {
  double sum = 0;
  size_t counted = 0;
  char32_t before = ' ';
  for (size_t i = 0, n = 0; i < text.size(); i += n) {
    const char32_t code = core::CodePointAt(text, i, &n);
    size_t m = 0;
    const char32_t after = i + n < text.size() ? core::CodePointAt(text, i + n, &m) : ' ';
    if (Counted(code) && code != kReplacement) {
      sum += code < 0x80 ? -8.0 : CharacterScore(code, before, after) + GlueCost(code, before, after);
      ++counted;
    }
    before = code;
  }
  ChineseReading reading;
  reading.mean_weight = counted ? sum / static_cast<double>(counted) : 0;
  reading.read = counted;
  reading.log_probability =
      sum - kMillion * static_cast<double>(counted) + (kLostWeight - kMillion) * static_cast<double>(lost);
  return reading;
}

}  // namespace tools
