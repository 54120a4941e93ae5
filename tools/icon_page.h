// The tools window's page "图标提取": the icon groups of a program or library
// extracted into "\set\t_lg" as numbered .ico files and listed; one can be
// saved elsewhere, and the folder opened.
#pragma once

#include <string>
#include <vector>

#include "ui/form.h"

namespace tools {

class IconPage {
 public:
  IconPage(ui::Form& form, const std::wstring& program_directory);
  IconPage(const IconPage&) = delete;
  IconPage& operator=(const IconPage&) = delete;

  // The bar's template, and the bar built from it: 打开文件, 保存图标, and the
  // third opens the icon folder.
  ui::SkinButton& bar_template() { return bar_template_; }
  void Bind(const std::vector<ui::SkinButton*>& bar);

 private:
  void ExtractIcons();
  void SaveSelectedIcon();
  void OpenIconFolder();

  ui::Form& form_;
  ui::ListView& list_;
  ui::SkinButton& bar_template_;
  std::wstring folder_;
};

}  // namespace tools
