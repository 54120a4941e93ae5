// Source code that finds a picked window again at run time of the user's own
// program: a subroutine that walks from the root owner down to the target,
// one find call per level, in 易语言 or visual basic.
//
// GenerateFinderCode is plain text work on a list of levels; LevelChain and
// ReadCodeLevels take that list from live windows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace spy {

// One level of the walk, as the generated code names it.
struct CodeLevel {
  std::string class_name;
  std::string title;
  int control_id = 0;
};

// Item numbers of the language list.
enum CodeLanguage : int { kEasyLanguage = 0, kVisualBasic = 1 };

struct CodeSwitches {
  bool api_way = false;      // declarations of the calls first; otherwise the user declares them
  bool special_way = false;  // levels below the first found by control identifier
};

// The code for levels[0] (the root owner) down to levels.back() (the
// target), lines ending in CR LF. Empty for a language item other than 0 and
// 1, and for no levels.
std::string GenerateFinderCode(int language, const std::vector<CodeLevel>& levels, CodeSwitches switches);

// The windows from the target up to its root owner, the target first: each
// next one is GetParent of the one before (a top-level window's owner), up
// to and including the root owner. A window without parent ends the chain.
std::vector<HWND> LevelChain(HWND target);

// Class name, title and control identifier of each window of the chain,
// read now, the root owner first.
std::vector<CodeLevel> ReadCodeLevels(const std::vector<HWND>& chain);

}  // namespace spy
