// Reading the skin: Start.ini names the skin file, the skin file names the
// skin folder and the image of each skin key. Paths are glued exactly as
// written: program directory + value, skin folder + file name, with no
// separator inserted. The folders' paths are UTF-16; the values are GBK.
#pragma once

#include <string>
#include <vector>

#include "ui/button_bar.h"
#include "ui/gbk.h"

namespace core {

// The skin images named by the skin file; empty when missing.
struct SkinImages {
  ui::Bytes button_normal;       // SkinButtonNormal
  ui::Bytes button_hot;          // SkinButtonHot
  ui::Bytes button_pressed;      // SkinButtonPressed
  ui::Bytes toolbar_background;  // SkinToolbarBackground
  ui::Bytes tool_settings;       // SkinToolSettings
  ui::Bytes border;              // SkinBorder
  ui::Bytes status_bar;          // SkinStatusBar
};

struct SkinPaths {
  std::wstring skin_file;
  std::wstring skin_folder;
};

SkinPaths SkinPathsFor(const std::wstring& program_directory);
// How the skinned button bars of the pages look: the skin's normal and hot
// button pictures, the captions blue, red under the mouse and with the focus.
ui::BarStyle SkinBarStyle(const SkinImages& skin);
// The skin's normal and hot button pictures on each of the buttons, decoded
// once and shared by them.
void SkinButtons(const SkinImages& skin, const std::vector<ui::SkinButton*>& buttons);
SkinImages LoadSkin(const std::wstring& program_directory);

}  // namespace core
