// Mojibake made the way programs make it: Chinese texts written in one
// encoding and read as another with Windows' own conversion (what it cannot
// read becoming its default character), through each chain of wrong
// readings the repair undoes. Shared by the repair's tests and its
// benchmark.
#pragma once

#include <string>
#include <vector>

#include "tools/mojibake.h"

namespace mojibake_cases {

// Chinese texts: Simplified and Traditional, short and long, with ASCII.
const std::vector<std::wstring>& ChineseTexts();

// The chains of wrong readings, the first made first.
const std::vector<std::vector<tools::Misreading>>& Chains();

struct Case {
  std::wstring original;
  std::vector<tools::Misreading> chain;
  std::wstring garbled;
  // Whether every reading read every byte: the text can be read back whole.
  bool lossless = false;
  // The chain as the status line names it: a Latin-1 reading that made no
  // control characters is Windows-1252's (they read bytes A0 to FF alike).
  std::vector<tools::Misreading> named;
};

// The text through the chain; false when the text cannot be written in the
// chain's first encoding (Big5 has no simplified characters) or a reading
// changes nothing.
bool Misread(const std::wstring& text, const std::vector<tools::Misreading>& chain, Case* made);

// Every text through every chain it can go through.
std::vector<Case> AllCases();

// A chain in words, for test messages: "UTF-8>GBK, UTF-8>GBK".
std::string ChainText(const std::vector<tools::Misreading>& chain);

}  // namespace mojibake_cases
