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

// Whole file content, empty when the file cannot be read. The path is GBK.
Bytes ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const Bytes& bytes);
// Whether the path names an existing folder.
bool FolderExists(const std::string& path);
// Removes a folder with everything in it.
bool RemoveFolderTree(const std::string& path);

}  // namespace ui
