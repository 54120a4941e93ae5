// Base64 (RFC 4648), for bodies that are no text: written standard with
// padding; read in either alphabet (standard or URL-safe), line breaks and
// blanks between digits allowed, padding optional. Plain C++.
#pragma once

#include <string>
#include <string_view>

#include "ui/gbk.h"

namespace capture {

std::string Base64(const ui::Bytes& bytes);
// False for a text that is no Base64 (another character, a lone digit at
// the end, anything after the padding).
bool FromBase64(std::string_view text, ui::Bytes* out);

}  // namespace capture
