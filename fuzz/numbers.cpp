// Numbers typed into edit boxes: full-width digits folded, a decimal real
// read from the start, an integer truncated from it.
#include <cmath>

#include "core/numbers.h"
#include "fuzz/targets.h"

void FuzzNumbers(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string folded = core::FoldFullWidth(text);
  FUZZ_CHECK(folded.size() <= text.size());
  FUZZ_CHECK(core::FoldFullWidth(folded) == folded);

  const double number = core::ReadNumber(text);
  FUZZ_CHECK(std::isfinite(number));
  // Reading folds first, so folding beforehand changes nothing.
  FUZZ_CHECK(core::ReadNumber(folded) == number);

  const int32_t integer = core::ReadInt(text);
  if (std::fabs(number) < 2147483648.0) FUZZ_CHECK(integer == static_cast<int32_t>(std::trunc(number)));
}

KORRIN_FUZZ_TARGET(numbers, FuzzNumbers);
