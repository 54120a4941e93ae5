/*
 * Keeps the sorted list of fuzz targets and gives their bodies the means to read input and stop on
 * a failed check. In builds without KORRIN_LIBFUZZER, registration fills the list that FuzzTargets
 * later returns by reference. The FuzzInput readers share one forward-moving position, so the
 * order of a target's calls fixes its input layout.
 */
#include "fuzz/targets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

// Made on first use: the targets register themselves while the program's
// constants are initialised, in no set order.
std::vector<FuzzTarget>& Registry() {
  static std::vector<FuzzTarget> targets;
  return targets;
}

}  // namespace

const std::vector<FuzzTarget>& FuzzTargets() { return Registry(); }

bool RegisterFuzzTarget(const char* name, FuzzFunction run) {
  auto& targets = Registry();
  // Inserting at the lower bound keeps the list sorted whatever the registration order; a repeated
  // name is kept as well, ahead of the earlier one.
  auto at = std::lower_bound(targets.begin(), targets.end(), name,
                             [](const FuzzTarget& t, const char* n) { return t.name < n; });
  targets.insert(at, FuzzTarget{name, run});
  return true;
}

void FuzzFailure(const char* file, int line, const char* condition) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

uint16_t FuzzInput::U16() {
  // Read in its own statement because the operands of | have no set order: 34 12 must give 0x1234.
  const uint16_t low = Byte();
  return static_cast<uint16_t>(low | Byte() << 8);
}

uint32_t FuzzInput::U32() {
  const uint32_t low = U16();
  return low | static_cast<uint32_t>(U16()) << 16;
}

uint64_t FuzzInput::U64() {
  const uint64_t low = U32();
  return low | static_cast<uint64_t>(U32()) << 32;
}

std::wstring WideText(const std::vector<uint8_t>& bytes) {
  std::wstring text;
  for (size_t i = 0; i < bytes.size(); i += 2)
    text += static_cast<wchar_t>(bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0));
  return text;
}

std::wstring WideText(const std::string& bytes) { return WideText(std::vector<uint8_t>(bytes.begin(), bytes.end())); }

std::string FuzzInput::Text() {
  const size_t start = at_;
  while (at_ < size_ && data_[at_] != 0) ++at_;
  std::string text(reinterpret_cast<const char*>(data_ + start), at_ - start);
  // Steps over the zero only if one was found; passing size_ would make left() wrap around.
  if (at_ < size_) ++at_;
  return text;
}

std::vector<uint8_t> FuzzInput::Take(size_t n) {
  n = std::min(n, left());
  std::vector<uint8_t> bytes(data_ + at_, data_ + at_ + n);
  at_ += n;
  return bytes;
}

}  // namespace fuzz
