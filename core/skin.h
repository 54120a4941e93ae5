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

// The skin images named by the skin file, each a picture of the file's
// bytes (no bytes when the file is missing). Every control that shows one
// is given this picture, so it is decoded once, when first drawn, for all
// of them.
struct SkinImages {
  ui::Picture button_normal;       // SkinButtonNormal
  ui::Picture button_hot;          // SkinButtonHot
  ui::Picture button_pressed;      // SkinButtonPressed
  ui::Picture toolbar_background;  // SkinToolbarBackground
  ui::Picture tool_settings;       // SkinToolSettings
  ui::Picture border;              // SkinBorder
  ui::Picture status_bar;          // SkinStatusBar
};

struct SkinPaths {
  std::wstring skin_file;
  std::wstring skin_folder;
};

SkinPaths SkinPathsFor(const std::wstring& program_directory);
// How the skinned button bars of the pages look: the skin's normal and hot
// button pictures, the captions blue, red under the mouse and with the focus.
ui::BarStyle SkinBarStyle(const SkinImages& skin);
// The skin's normal and hot button pictures on each of the buttons.
void SkinButtons(const SkinImages& skin, const std::vector<ui::SkinButton*>& buttons);
SkinImages LoadSkin(const std::wstring& program_directory);

}  // namespace core
