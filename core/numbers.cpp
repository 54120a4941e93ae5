#include "core/numbers.h"

#include <cmath>
#include <cstdlib>

namespace core {

std::string FoldFullWidth(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0x81 && i + 1 < text.size()) {
      auto trail = static_cast<unsigned char>(text[i + 1]);
      if (lead == 0xA3 && ((trail >= 0xB0 && trail <= 0xB9) || trail == 0xAB || trail == 0xAD || trail == 0xAE)) {
        out += static_cast<char>(trail - 0x80);  // A3B0 '０' -> 0x30 '0', A3AD '－' -> '-', ...
      } else {
        out += text[i];
        out += text[i + 1];
      }
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

double ReadNumber(const std::string& text) {
  const std::string folded = FoldFullWidth(text);
  size_t i = 0;
  while (i < folded.size() && (folded[i] == ' ' || folded[i] == '\t')) ++i;
  // Only the plain decimal form: sign, digits, fraction, exponent.
  const size_t start = i;
  auto digits = [&] {
    size_t from = i;
    while (i < folded.size() && folded[i] >= '0' && folded[i] <= '9') ++i;
    return i - from;
  };
  if (i < folded.size() && (folded[i] == '+' || folded[i] == '-')) ++i;
  size_t count = digits();
  if (i < folded.size() && folded[i] == '.') {
    ++i;
    count += digits();
  }
  if (count == 0) return 0;
  if (i < folded.size() && (folded[i] == 'e' || folded[i] == 'E')) {
    size_t mark = i++;
    if (i < folded.size() && (folded[i] == '+' || folded[i] == '-')) ++i;
    if (digits() == 0) i = mark;
  }
  double value = std::strtod(folded.substr(start, i - start).c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

int32_t ReadInt(const std::string& text) {
  double value = std::trunc(ReadNumber(text));
  if (std::fabs(value) >= 9.2e18) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(value)));
}

std::string NumberText(int64_t value) { return std::to_string(value); }

}  // namespace core
