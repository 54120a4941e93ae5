// GBK text as bytes: walking by characters, matching and finding at
// character starts, cutting to a byte budget, lowering ASCII letters and
// splitting. The input holds a flag byte, a byte budget and a starting
// point (one byte each), the separator byte, then the text and what to find,
// each ended by a zero byte.
#include "fuzz/targets.h"
#include "ui/gbk.h"

namespace {

// The character starts of the text, its end included.
std::vector<size_t> CharacterStarts(const std::string& text) {
  std::vector<size_t> starts;
  size_t i = 0;
  for (; i < text.size(); i += ui::GbkCharLength(text, i)) {
    const size_t n = ui::GbkCharLength(text, i);
    FUZZ_CHECK(n == 1 || n == 2);
    FUZZ_CHECK(i + n <= text.size());
    starts.push_back(i);
  }
  FUZZ_CHECK(i == text.size());
  starts.push_back(i);
  return starts;
}

bool IsStart(const std::vector<size_t>& starts, size_t at) {
  for (size_t s : starts) {
    if (s == at) return true;
  }
  return false;
}

void CheckFind(const std::string& text, const std::string& what, const std::vector<size_t>& starts, size_t from,
               bool ignore_case) {
  const size_t at = ui::GbkFind(text, what, from, ignore_case);
  if (at == std::string::npos) return;
  FUZZ_CHECK(at >= from && at + what.size() <= text.size());
  FUZZ_CHECK(IsStart(starts, at));
  FUZZ_CHECK(ui::GbkMatchesAt(text, at, what, ignore_case));
  // A case-sensitive match is the same bytes.
  if (!ignore_case) FUZZ_CHECK(text.compare(at, what.size(), what) == 0);
}

void CheckPrefix(const std::string& text, const std::vector<size_t>& starts, size_t max_bytes) {
  const std::string_view prefix = ui::GbkPrefix(text, max_bytes);
  FUZZ_CHECK(prefix.size() <= max_bytes);
  FUZZ_CHECK(prefix.data() == text.data() || prefix.empty());
  FUZZ_CHECK(IsStart(starts, prefix.size()));
  // The longest such start: one more character would not fit.
  if (prefix.size() < text.size()) FUZZ_CHECK(prefix.size() + ui::GbkCharLength(text, prefix.size()) > max_bytes);
}

void CheckLower(const std::string& text) {
  const std::string lower = ui::GbkLowerAscii(text);
  FUZZ_CHECK(lower.size() == text.size());
  FUZZ_CHECK(ui::GbkLowerAscii(lower) == lower);
  // Only single-byte capitals change, and case-insensitive matching sees no
  // difference.
  for (size_t i = 0; i < text.size(); ++i) {
    if (lower[i] != text[i]) FUZZ_CHECK(text[i] >= 'A' && text[i] <= 'Z' && lower[i] == text[i] - 'A' + 'a');
  }
  FUZZ_CHECK(ui::GbkMatchesAt(text, 0, lower, true));
}

// Whether the text holds the separator as a character of its own (not as
// the second byte of a double-byte one); *last: whether its last character
// is the separator.
bool HoldsSeparator(const std::string& text, char separator, bool* last = nullptr) {
  bool found = false;
  for (size_t i = 0; i < text.size(); i += ui::GbkCharLength(text, i)) {
    const bool is_separator = ui::GbkCharLength(text, i) == 1 && text[i] == separator;
    found = found || is_separator;
    if (last) *last = is_separator;
  }
  return found;
}

void CheckSplit(const std::string& text, char separator) {
  const std::vector<std::string> pieces = ui::Split(text, separator);
  std::string joined;
  for (size_t i = 0; i < pieces.size(); ++i) {
    FUZZ_CHECK(!HoldsSeparator(pieces[i], separator));
    if (i) joined += separator;
    joined += pieces[i];
  }
  bool trailing = false;
  HoldsSeparator(text, separator, &trailing);
  FUZZ_CHECK(joined == (trailing ? text.substr(0, text.size() - 1) : text));
}

}  // namespace

void FuzzGbk(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const bool ignore_case = input.Flag();
  const size_t max_bytes = input.Byte();
  const size_t from_index = input.Byte();
  const char separator = static_cast<char>(input.Byte());
  const std::string text = input.Text();
  const std::string what = input.Text();

  const std::vector<size_t> starts = CharacterStarts(text);
  CheckFind(text, what, starts, starts[from_index % starts.size()], ignore_case);
  CheckPrefix(text, starts, max_bytes);
  CheckLower(text);
  CheckSplit(text, separator);
}

KORRIN_FUZZ_TARGET(gbk, FuzzGbk);
