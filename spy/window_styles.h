// Window styles by name: the common window styles, the extended ones, the
// class styles and those of the standard controls' classes, each a name,
// the bits it sets and the bits it is read in. A name whose value is one of
// several in a field (BS_OWNERDRAW in BS_TYPEMASK, ES_RIGHT in the
// alignment) has that field as its mask: it is set when the field holds
// exactly its value. Plain tables and arithmetic without windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace spy {

struct StyleName {
  const char* name;
  uint32_t value;
  uint32_t mask;  // equals value for a name that is one bit
};

enum class StyleKind { kWindow, kExtended, kClass };

// The names that apply to a window of the class: for kWindow the common
// WS_ names, then its class's own (matched letter case ignored; RichEdit's
// classes share one table); for kExtended the WS_EX_ names; for kClass the
// CS_ names. The two bits a child calls WS_GROUP and WS_TABSTOP are
// WS_MINIMIZEBOX and WS_MAXIMIZEBOX of a window that is not one.
std::vector<StyleName> StyleNames(StyleKind kind, const std::string& class_name, bool child = true);

// Whether a name holds in the style.
bool StyleHolds(const StyleName& name, uint32_t style);

// The style read as names: those that hold, in table order, and the bits
// no name that holds accounts for.
struct DecodedStyle {
  std::vector<std::string> names;
  uint32_t unknown = 0;
};
DecodedStyle DecodeStyle(StyleKind kind, const std::string& class_name, uint32_t style);

// The style with a name set (its field set to its value) or cleared (its
// field emptied).
uint32_t WithStyle(const StyleName& name, uint32_t style, bool on);

// Every name of every table, once each, for checking against the headers.
std::vector<StyleName> AllStyleNames();

}  // namespace spy
