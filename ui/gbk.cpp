/*
 * Walks GBK text by character, so that matching, cutting, lowering and splitting leave double-byte
 * characters whole. GbkCharLength decides each step; GbkFind tries GbkMatchesAt at each character
 * start, and Split cuts where GbkFind reports the separator. Offsets passed in must be character
 * starts.
 */
#include "ui/gbk.h"

namespace ui {

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

size_t GbkCharLength(std::string_view text, size_t i) {
  const auto b = static_cast<unsigned char>(text[i]);
  // A lead byte that ends the text counts as one byte, which keeps walks inside the buffer.
  return b >= 0x81 && b <= 0xFE && i + 1 < text.size() ? 2 : 1;
}

bool GbkMatchesAt(std::string_view text, size_t i, std::string_view what, bool ignore_case) {
  if (i + what.size() > text.size()) return false;
  for (size_t k = 0; k < what.size();) {
    const size_t n = GbkCharLength(text, i + k);
    if (n == 2) {
      // A what that stops halfway through a character fails: D6 does not match D6 D0.
      if (k + 1 >= what.size() || text[i + k] != what[k] || text[i + k + 1] != what[k + 1]) return false;
    } else if (ignore_case ? FoldAscii(text[i + k]) != FoldAscii(what[k]) : text[i + k] != what[k]) {
      return false;
    }
    k += n;
  }
  return true;
}

size_t GbkFind(std::string_view text, std::string_view what, size_t from, bool ignore_case) {
  // An empty what matches at from, unless from lies past the end.
  for (size_t i = from; i + what.size() <= text.size(); i += i < text.size() ? GbkCharLength(text, i) : 1)
    if (GbkMatchesAt(text, i, what, ignore_case)) return i;
  return std::string_view::npos;
}

std::string_view GbkPrefix(std::string_view text, size_t max_bytes) {
  size_t keep = 0;
  while (keep < text.size()) {
    const size_t n = GbkCharLength(text, keep);
    // With max_bytes 3, two double-byte characters give 2 bytes.
    if (keep + n > max_bytes) break;
    keep += n;
  }
  return text.substr(0, keep);
}

std::string GbkLowerAscii(std::string_view text) {
  std::string lower(text);
  for (size_t i = 0; i < lower.size(); i += GbkCharLength(lower, i))
    if (GbkCharLength(lower, i) == 1) lower[i] = FoldAscii(lower[i]);
  return lower;
}

std::vector<std::string> Split(std::string_view text, char sep) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // "a,,b," gives "a", an empty piece and "b".
  while (start < text.size()) {
    size_t at = GbkFind(text, std::string_view(&sep, 1), start, false);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      break;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  return pieces;
}

}  // namespace ui
