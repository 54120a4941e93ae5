// Text crosses into windows here: inside the programs every text is GBK
// bytes (code page 936, named explicitly); windows and controls get UTF-16
// through the wide API, so Chinese shows correctly on any Windows locale.
#pragma once

#include <string>
#include <string_view>

#include "ui/gbk.h"

namespace ui {

std::wstring Wide(std::string_view gbk);
std::string Gbk(std::wstring_view wide);

// UTF-8 to and from UTF-16, for the few texts that are neither GBK nor a
// window's (the file names inside a zip archive).
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace ui
