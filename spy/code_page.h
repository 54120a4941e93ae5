// The spy window's tab "代码生成": the code that finds the picked window
// again, in the language chosen (remembered in Start.ini), the API way or
// the module way, plainly or by control identifier; copied on request.
#pragma once

#include <string>
#include <vector>

#include "spy/details_page.h"
#include "spy/spy_core.h"
#include "ui/form.h"

namespace spy {

class CodePage {
 public:
  CodePage(ui::Form& form, SpyState& state, const DetailsPage& details, std::wstring settings_file);
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  // The action bar's template, and the bar built from it: 生成代码, 复制代码.
  ui::SkinButton& bar_template() { return bar_template_; }
  void Bind(const std::vector<ui::SkinButton*>& bar);

 private:
  void RestoreLanguage();
  void Generate();
  void Copy();

  ui::Form& form_;
  SpyState& state_;
  const DetailsPage& details_;
  std::wstring settings_file_;
  ui::ComboBox& language_;
  ui::Button &api_plain_, &api_special_, &module_plain_, &module_special_;
  ui::SkinButton& bar_template_;
  ui::Edit& code_;
};

}  // namespace spy
