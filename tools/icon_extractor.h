// Icons out of executables: the icon groups of an exe, dll or icl, read as a
// data file, in resource order, each written as a standard .ico file; an
// .ico file counts as one icon, itself.
#pragma once

#include <string>

namespace tools {

// Writes icon group n (from 1) of the file to target. False when the file
// has no icon n or it cannot be written.
bool ExtractIconGroup(const std::wstring& file, int n, const std::wstring& target);

}  // namespace tools
