// The tools window's page "编码-翻译": a source text, a result text and a
// toolbar that converts between character sets and URL forms, repairs
// mojibake, opens text files of any encoding, translates through the web
// translation service and fetches pinyin. Below the boxes a status line
// says what the repair found and what encoding a file was in.
#pragma once

#include <string>
#include <vector>

#include "ui/form.h"

namespace tools {

class TranslationPage {
 public:
  // Binds the page's controls of the tools window; the translation
  // settings are read from settings_file at every use, so a changed file
  // takes effect at once.
  TranslationPage(ui::Form& form, std::wstring settings_file);
  TranslationPage(const TranslationPage&) = delete;
  TranslationPage& operator=(const TranslationPage&) = delete;

  // The toolbar's template, and the bar built from it, a handler a button:
  // 编码, 翻译语言, 交换, 粘贴, 复制, 清空.
  ui::SkinButton& bar_template() { return bar_template_; }
  void Bind(const std::vector<ui::SkinButton*>& bar);

 private:
  void Encode(ui::Control& button);
  void RepairMojibake(ui::Control& button);
  void OpenTextFile(ui::Control& button);
  void Translate(ui::Control& button);
  void AppendPinyin(ui::Control& button, const std::string& text);
  template <typename Work, typename Then>
  void Request(ui::Control& button, Work work, Then then);

  ui::Form& form_;
  ui::Edit& source_;
  ui::SkinButton& bar_template_;
  ui::Edit& result_;
  ui::Label& status_;
  std::wstring settings_file_;
  bool busy_ = false;  // a translation, pinyin, repair or file is on its way
};

}  // namespace tools
