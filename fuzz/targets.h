// Fuzz targets: the parsers of outside data fed arbitrary bytes. Each
// fuzz/<name>.cpp holds one target's body, a plain function
// Fuzz<Name>(data, size) that hands the bytes to the real functions and
// checks what must hold whatever they are, and ends with
// KORRIN_FUZZ_TARGET(<name>, Fuzz<Name>);
// Built for libFuzzer (KORRIN_LIBFUZZER defined, one executable a target)
// that line is the fuzzer's entry point. Built without it, into
// tests/fuzz_regression_test, it registers the body under <name>, the name
// of the target's folders in fuzz/corpus and fuzz/regressions. Portable
// C++17, so the Windows builds run the same bodies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using FuzzFunction = void (*)(const uint8_t* data, size_t size);

struct FuzzTarget {
  std::string name;
  FuzzFunction run = nullptr;
};

// Every registered target, by name.
const std::vector<FuzzTarget>& FuzzTargets();
// Adds a target; returns true so that a namespace-scope constant can call it.
bool RegisterFuzzTarget(const char* name, FuzzFunction run);

// Bytes as UTF-16 text, two a character (little-endian; an odd last byte
// alone), so a text can hold any character, the ones of the ASCII marks
// and separators included.
std::wstring WideText(const std::vector<uint8_t>& bytes);
std::wstring WideText(const std::string& bytes);

// A condition that must hold failed: prints where and what, then aborts, so
// libFuzzer keeps the input as a crash and a regression run stops on it.
[[noreturn]] void FuzzFailure(const char* file, int line, const char* condition);

// The fuzzer's bytes taken apart from the front: numbers and flags as single
// bytes or little-endian runs, texts as runs up to a zero byte (texts here
// are zero-terminated, so a zero never belongs inside one). Reading past the
// end gives zeros and empty texts.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t left() const { return size_ - at_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  bool Flag() { return (Byte() & 1) != 0; }
  uint16_t U16();
  uint32_t U32();
  uint64_t U64();
  // The bytes up to the next zero byte, which is skipped; the rest when
  // there is none.
  std::string Text();
  // The next n bytes, fewer at the end.
  std::vector<uint8_t> Take(size_t n);
  // Everything not read yet.
  std::vector<uint8_t> Rest() { return Take(left()); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace fuzz

#define FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : ::fuzz::FuzzFailure(__FILE__, __LINE__, #condition))

#ifdef KORRIN_LIBFUZZER
#define KORRIN_FUZZ_TARGET(name, function)                                       \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {      \
    function(data, size);                                                        \
    return 0;                                                                    \
  }                                                                              \
  static_assert(true, #name)
#else
#define KORRIN_FUZZ_TARGET(name, function) \
  [[maybe_unused]] static const bool kRegistered##function = ::fuzz::RegisterFuzzTarget(#name, function)
#endif
