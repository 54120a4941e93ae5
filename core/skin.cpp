#include "core/skin.h"

#include "core/settings.h"
#include "ui/files.h"
#include "ui/text.h"

namespace core {

// The settings' values are GBK; they join the folder's UTF-16 path as they stand.
SkinPaths SkinPathsFor(const std::wstring& program_directory) {
  SkinPaths paths;
  paths.skin_file = program_directory + ui::Wide(ReadIniValue(StartIniPath(program_directory), "皮肤", "目录"));
  paths.skin_folder = program_directory + ui::Wide(ReadIniValue(paths.skin_file, "皮肤目录", "目录"));
  return paths;
}

ui::BarStyle SkinBarStyle(const SkinImages& skin) {
  ui::BarStyle style;
  style.normal_picture = skin.button_normal;
  style.hot_picture = skin.button_hot;
  return style;
}

void SkinButtons(const SkinImages& skin, const std::vector<ui::SkinButton*>& buttons) {
  for (ui::SkinButton* button : buttons) {
    button->normal_picture = skin.button_normal;
    button->hot_picture = skin.button_hot;
  }
}

SkinImages LoadSkin(const std::wstring& program_directory) {
  SkinPaths paths = SkinPathsFor(program_directory);
  struct Entry {
    const char* section;
    const char* key;
    ui::Picture SkinImages::*image;
  };
  static const Entry kEntries[] = {
      {"按钮", "正常", &SkinImages::button_normal},         {"按钮", "点燃", &SkinImages::button_hot},
      {"按钮", "按下", &SkinImages::button_pressed},        {"窗口", "工具条背景", &SkinImages::toolbar_background},
      {"窗口", "工具设置", &SkinImages::tool_settings},     {"窗口", "边框", &SkinImages::border},
      {"窗口", "状态条", &SkinImages::status_bar},
  };
  const std::string skin_file = ReadIniText(paths.skin_file);
  SkinImages skin;
  for (const Entry& e : kEntries)
    skin.*e.image = ui::Picture(ui::ReadFileBytes(paths.skin_folder + ui::Wide(IniValue(skin_file, e.section, e.key))));
  return skin;
}

}  // namespace core
