/*
 * Turns the picked window into finder source text and shows it in an edit box. The radio buttons
 * store the two switches in the shared SpyState and the combo box stores its item in the settings
 * file. Generate brings both together with the chain of live windows. Bind must run before the
 * bar's buttons do anything.
 */
#include "spy/code_page.h"

#include <utility>

#include "core/numbers.h"
#include "core/settings.h"
#include "spy/code_generator.h"
#include "ui/clipboard.h"
#include "ui/dialogs.h"

namespace spy {

namespace {

// Stands in the box from construction on, and again when Generate finds nothing picked.
const char kNoCodeYet[] = "如果选择 模块方式 请自行声明API ";

}  // namespace

CodePage::CodePage(ui::Form& form, SpyState& state, const DetailsPage& details, std::wstring settings_file)
    : form_(form),
      state_(state),
      details_(details),
      settings_file_(std::move(settings_file)),
      language_(form.get<ui::ComboBox>("组合框_句柄_生成代码_标识")),
      api_plain_(form.get<ui::Button>("单选框_句柄_生成_普通1")),
      api_special_(form.get<ui::Button>("单选框_句柄_生成_特殊1")),
      module_plain_(form.get<ui::Button>("单选框_句柄_生成_普通2")),
      module_special_(form.get<ui::Button>("单选框_句柄_生成_特色2")),
      bar_template_(form.get<ui::SkinButton>("超级按钮_窗口_代码生成")),
      code_(form.get<ui::Edit>("编辑框_代码生成")) {
  language_.events.changed = [this](ui::Control&) {
    core::WriteIniValue(settings_file_, "窗口探测", "类型", core::NumberText(language_.selection()));
  };
  // Each button sets both switches at once: module_special_ gives api_way false and special_way
  // true.
  const struct {
    ui::Button* button;
    bool api_way, special_way;
  } ways[] = {{&api_plain_, true, false},
              {&api_special_, true, true},
              {&module_plain_, false, false},
              {&module_special_, false, true}};
  for (const auto& way : ways) {
    // The flags are captured by value, because the table is gone once the constructor returns.
    way.button->events.clicked = [this, api = way.api_way, special = way.special_way](ui::Control&) {
      state_.api_way = api;
      state_.special_way = special;
    };
  }
  code_.set_text(kNoCodeYet);
  RestoreLanguage();
}

// Needs at least two buttons, generate first and copy second.
void CodePage::Bind(const std::vector<ui::SkinButton*>& bar) {
  bar[0]->events.clicked = [this](ui::Control&) { Generate(); };
  bar[1]->events.clicked = [this](ui::Control&) { Copy(); };
}

void CodePage::RestoreLanguage() {
  const int chosen = core::ReadInt(core::ReadIniValue(settings_file_, "窗口探测", "类型"));  // a missing key reads as 0
  // A stored 7 in a list of five items becomes -1, so no index outside the list is selected.
  language_.Select(chosen >= 0 && chosen < language_.count() ? chosen : -1);
}

void CodePage::Generate() {
  code_.set_text("");
  if (!details_.Picked()) {  // nothing picked yet
    code_.set_text(kNoCodeYet);
    return;
  }
  // The chain is read from the live windows at the click, starting from state_.target, not from
  // the texts in the detail boxes.
  code_.set_text(GenerateFinderCode(language_.selection(), ReadCodeLevels(LevelChain(state_.target)),
                                    {state_.api_way, state_.special_way}));
}

// Copies what the box holds now; nothing is generated anew.
void CodePage::Copy() {
  ui::SetClipboardText(form_.hwnd(), code_.text());
  ui::ShowMessage(GetAncestor(form_.hwnd(), GA_ROOT), "已经复制到剪辑板");
}

}  // namespace spy
