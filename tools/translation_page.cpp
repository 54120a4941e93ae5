/*
 * Turns the text of a source box into a result box, either at once by a character-set or URL
 * conversion, or later by a network request. The toolbar handlers set in Bind open a menu whose
 * item number picks the conversion or the language pair. Conversions run directly on the window's
 * thread. Translation and pinyin pass through Request, which hands a worker copies of the text and
 * settings and shows the answer when it comes back. busy_ is shared by both kinds of request, so
 * one in flight holds off the other.
 */
#include "tools/translation_page.h"

#include <functional>
#include <optional>
#include <utility>

#include "core/encoding.h"
#include "tools/translation.h"
#include "ui/clipboard.h"
#include "ui/dialogs.h"
#include "ui/menus.h"

namespace tools {

namespace {

// The menu "编码": each item turns the source text into the result text.
enum EncodingItem {
  // Numbered from 1 because the separators of the menu carry 0; the last item comes out as 11.
  kUrlEscape = 1,
  kUrlUnescape,
  kPinyin,
  kToTraditional,
  kToSimplified,
  kBig5ToSimplified,
  kSimplifiedToBig5,
  kUtf8ToGbk,
  kGbkToUtf8,
  kAnsiToUnicode,
  kUnicodeToAnsi,
};

const std::vector<ui::MenuItem>& EncodingMenu() {
  static const std::vector<ui::MenuItem> menu = {
      {"Url加密", kUrlEscape, {}},       {"Url解密", kUrlUnescape, {}},        {"", 0, {}},
      {"中文→拼音", kPinyin, {}},        {"简体→繁体", kToTraditional, {}},    {"繁体→简体", kToSimplified, {}},
      {"", 0, {}},                       {"BIG5→简体", kBig5ToSimplified, {}}, {"简体→BIG5", kSimplifiedToBig5, {}},
      {"", 0, {}},                       {"utf8→gb2312", kUtf8ToGbk, {}},      {"gb2312→utf8", kGbkToUtf8, {}},
      {"", 0, {}},                       {"Ansi→Unicode", kAnsiToUnicode, {}}, {"Unicode→Ansi", kUnicodeToAnsi, {}},
  };
  return menu;
}

// The menu "翻译"; its actions belong to the translation client.
const std::vector<ui::MenuItem>& TranslationMenu() {
  // These numbers index pairs in Translate, so the two tables change together.
  static const std::vector<ui::MenuItem> menu = {{"自动", 1, {}}, {"中文→英文", 2, {}}, {"英文→中文", 3, {}}};
  return menu;
}

// The conversion of a menu item; null for items served elsewhere.
std::function<std::string(const std::string&)> EncodingOperation(int item) {
  // kPinyin has no case and gives null like an unknown number; Encode deals with it before asking
  // here.
  switch (item) {
    case kUrlEscape: return [](const std::string& s) { return core::UrlEscapeAll(s); };
    case kUrlUnescape: return [](const std::string& s) { return core::UrlUnescape(s); };
    case kToTraditional: return core::ToTraditional;
    case kToSimplified: return core::ToSimplified;
    case kBig5ToSimplified: return core::Big5ToSimplified;
    case kSimplifiedToBig5: return core::SimplifiedToBig5;
    case kUtf8ToGbk: return core::Utf8ToGbk;
    case kGbkToUtf8: return core::GbkToUtf8;
    // The boxes hold text, so the converted bytes pass through BytesToText; kUnicodeToAnsi goes
    // the opposite way and starts with TextToBytes.
    case kAnsiToUnicode: return [](const std::string& s) { return core::BytesToText(core::AnsiToUnicodeBytes(s)); };
    case kUnicodeToAnsi: return [](const std::string& s) { return core::UnicodeBytesToAnsi(core::TextToBytes(s)); };
    default: return nullptr;
  }
}

}  // namespace

TranslationPage::TranslationPage(ui::Form& form, std::wstring settings_file)
    : form_(form),
      source_(form.get<ui::Edit>("编辑框_欲翻译")),
      bar_template_(form.get<ui::SkinButton>("超级按钮_常用_翻译")),
      result_(form.get<ui::Edit>("编辑框_翻译结果")),
      settings_file_(std::move(settings_file)) {
  result_.text_colour = RGB(50, 112, 35);
  source_.text_colour = RGB(0, 0, 0);
}

// The bar must have at least six buttons in the expected order, as they are taken by index. The
// handlers keep this page or its edit boxes by reference, so the page has to outlive the clicks.
void TranslationPage::Bind(const std::vector<ui::SkinButton*>& bar) {
  ui::Edit& source = source_;
  ui::Edit& result = result_;
  bar[0]->events.clicked = [this](ui::Control& button) { Encode(button); };
  bar[1]->events.clicked = [this](ui::Control& button) { Translate(button); };
  bar[2]->events.clicked = [&source, &result](ui::Control&) {
    // Kept aside because the next line overwrites the source box.
    std::string upper = source.text();
    source.set_text(result.text());
    result.set_text(upper);
  };
  bar[3]->events.clicked = [&source](ui::Control&) { source.set_text(ui::ClipboardText()); };
  bar[4]->events.clicked = [this](ui::Control&) { ui::SetClipboardText(form_.hwnd(), result_.text()); };
  bar[5]->events.clicked = [&source, &result](ui::Control&) {
    source.set_text("");
    result.set_text("");
  };
}

void TranslationPage::Encode(ui::Control& button) {
  const int item = ui::ShowPopupMenuAtMouse(form_.hwnd(), EncodingMenu());
  // Pinyin needs the network and shows its answer later. For the rest, an empty function tests
  // false, so a number with no conversion leaves the result box as it was.
  if (item == kPinyin)
    AppendPinyin(button, source_.text());
  else if (auto operation = EncodingOperation(item))
    result_.set_text(operation(source_.text()));
}

void TranslationPage::Translate(ui::Control& button) {
  // "自动" detects the language; the other two translate the named way.
  const int pairs[] = {-1, 0, 2, 1};
  // The item is the index into pairs, and the -1 only fills place 0. For example "中文→英文" is item
  // 2, and pairs[2] is 2, Chinese into English.
  const int item = ui::ShowPopupMenuAtMouse(form_.hwnd(), TranslationMenu());
  if (item < 1 || item > 3) return;
  // The source text and the settings are read here, on the window's thread, and captured by value,
  // so the worker touches no control.
  Request(
      button,
      [text = source_.text(), pair = pairs[item], settings = ReadTranslationSettings(settings_file_)] {
        return TranslationClient(settings).TranslateYoudao(text, pair);
      },
      [this](const std::string& translated) { result_.set_text(translated); });
}

void TranslationPage::AppendPinyin(ui::Control& button, const std::string& text) {
  // Request makes the same test, but the result box is cleared before it is reached; without this
  // line a refused click would still wipe the box.
  if (busy_) return;
  result_.set_text("");
  Request(
      button, [text, settings = ReadTranslationSettings(settings_file_)] { return FetchPinyin(text, settings); },
      [this](const std::optional<std::string>& pinyin) {
        if (pinyin)
          result_.Append(*pinyin + "\r\n");
        else
          ui::ShowMessage(form_.hwnd(), "翻译发生错误，请检查您的网络");
      });
}

// A request of the network goes to a worker; the button that asked for it
// stays disabled until the answer is shown, and no other request starts
// meanwhile.
template <typename Work, typename Then>
void TranslationPage::Request(ui::Control& button, Work work, Then then) {
  if (busy_) return;
  busy_ = true;
  button.Enable(false);
  // The button is held by reference until the answer arrives, so it must live as long as the
  // window does.
  form_.RunInBackground(std::move(work), [this, &button, then = std::move(then)](const auto& answer) {
    // Cleared before then runs, so that a continuation may start another request without being
    // refused.
    busy_ = false;
    button.Enable(true);
    then(answer);
  });
}

}  // namespace tools
