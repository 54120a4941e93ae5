// Source code that finds a picked window again at run time of the user's own
// program: a subroutine that walks from the root owner down to the target,
// one find call per level, in 易语言, visual basic, C++, C# or Python.
//
// The first two write titles and class names as they are, GBK, and look a
// level up below the one before it, an owned window below its owner too.
// C++, C# and Python take them in Unicode, escaped for the language (a
// quote, a backslash, a line end or Chinese in a title still compiles), and
// look a top-level level up among the top-level windows, where an owned
// window is.
//
// GenerateFinderCode is plain text work on a list of levels; LevelChain and
// ReadCodeLevels take that list from live windows.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace spy {

// One level of the walk, as the generated code names it.
struct CodeLevel {
  CodeLevel() = default;
  CodeLevel(std::string class_name, std::string title, int control_id)
      : class_name(std::move(class_name)), title(std::move(title)), control_id(control_id) {}

  std::string class_name;
  std::string title;
  int control_id = 0;
  bool top_level = false;  // not a child window: the desktop's, owned or not
  // The two texts as Windows has them, for the languages that take Unicode
  // (a title may hold characters GBK has not): the title is the caption
  // FindWindowEx compares, not what an edit box holds now. When `wide` is
  // not set they are taken from the GBK texts.
  bool wide = false;
  std::wstring wide_class_name;
  std::wstring wide_title;
};

// Item numbers of the language list.
enum CodeLanguage : int { kEasyLanguage = 0, kVisualBasic = 1, kCpp = 2, kCSharp = 3, kPython = 4 };

struct CodeSwitches {
  bool api_way = false;      // declarations of the calls first; otherwise the user declares them
  bool special_way = false;  // levels below the first found by control identifier
};

// The code for levels[0] (the root owner) down to levels.back() (the
// target), lines ending in CR LF. Empty for a language item other than 0 to
// 4, and for no levels.
std::string GenerateFinderCode(int language, const std::vector<CodeLevel>& levels, CodeSwitches switches);

// The windows from the target up to its root owner, the target first: each
// next one is GetParent of the one before (a top-level window's owner), up
// to and including the root owner. A window without parent ends the chain.
std::vector<HWND> LevelChain(HWND target);

// Class name, title (GBK and Unicode), control identifier and whether it is
// a child of each window of the chain, read now, the root owner first.
std::vector<CodeLevel> ReadCodeLevels(const std::vector<HWND>& chain);

}  // namespace spy
