#include "tools/translation_page.h"

#include <functional>
#include <optional>
#include <utility>

#include "core/encoding.h"
#include "tools/mojibake.h"
#include "tools/text_file_opening.h"
#include "tools/translation.h"
#include "ui/clipboard.h"
#include "ui/dialogs.h"
#include "ui/menus.h"

namespace tools {

namespace {

// The menu "编码": each item turns the source text into the result text.
enum EncodingItem {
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
  kOpenTextFile,
  kRepairMojibake,
};

const std::vector<ui::MenuItem>& EncodingMenu() {
  static const std::vector<ui::MenuItem> menu = {
      {"Url加密", kUrlEscape, {}},       {"Url解密", kUrlUnescape, {}},        {"", 0, {}},
      {"中文→拼音", kPinyin, {}},        {"简体→繁体", kToTraditional, {}},    {"繁体→简体", kToSimplified, {}},
      {"", 0, {}},                       {"BIG5→简体", kBig5ToSimplified, {}}, {"简体→BIG5", kSimplifiedToBig5, {}},
      {"", 0, {}},                       {"utf8→gb2312", kUtf8ToGbk, {}},      {"gb2312→utf8", kGbkToUtf8, {}},
      {"", 0, {}},                       {"Ansi→Unicode", kAnsiToUnicode, {}}, {"Unicode→Ansi", kUnicodeToAnsi, {}},
      {"", 0, {}},                       {"打开文本文件…", kOpenTextFile, {}},  {"", 0, {}},
      {"乱码修复", kRepairMojibake, {}},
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

// Text of the boxes in the form of the window edge and of the plain code.
std::u16string Utf16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }
std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

TranslationPage::TranslationPage(ui::Form& form, std::wstring settings_file)
    : form_(form),
      source_(form.get<ui::Edit>("编辑框_欲翻译")),
      bar_template_(form.get<ui::SkinButton>("超级按钮_常用_翻译")),
      result_(form.get<ui::Edit>("编辑框_翻译结果")),
      status_(form.get<ui::Label>("标签_编码状态")),
      settings_file_(std::move(settings_file)) {
  result_.text_colour = RGB(50, 112, 35);
  source_.text_colour = RGB(0, 0, 0);
  source_.SetLimit(kTextBoxUnits);
  result_.SetLimit(kTextBoxUnits);
}

void TranslationPage::Bind(const std::vector<ui::SkinButton*>& bar) {
  ui::Edit& source = source_;
  ui::Edit& result = result_;
  bar[0]->events.clicked = [this](ui::Control& button) { Encode(button); };
  bar[1]->events.clicked = [this](ui::Control& button) { Translate(button); };
  bar[2]->events.clicked = [&source, &result](ui::Control&) {
    std::string upper = source.text();
    source.set_text(result.text());
    result.set_text(upper);
  };
  bar[3]->events.clicked = [&source](ui::Control&) { source.set_text(ui::ClipboardText()); };
  bar[4]->events.clicked = [this](ui::Control&) { ui::SetClipboardText(form_.hwnd(), result_.text()); };
  bar[5]->events.clicked = [this](ui::Control&) {
    source_.set_text("");
    result_.set_text("");
    status_.set_text("");
  };
}

void TranslationPage::Encode(ui::Control& button) {
  const int item = ui::ShowPopupMenuAtMouse(form_.hwnd(), EncodingMenu());
  if (item) status_.set_text("");
  if (item == kPinyin)
    AppendPinyin(button, source_.text());
  else if (item == kRepairMojibake)
    RepairMojibake(button);
  else if (item == kOpenTextFile)
    OpenTextFile(button);
  else if (auto operation = EncodingOperation(item))
    result_.set_text(operation(source_.text()));
}

// The source box's text as the window holds it: mojibake is full of
// characters GBK lacks. The repair runs on a worker; the result box gets
// the text as it was written, the status line the wrong readings found.
void TranslationPage::RepairMojibake(ui::Control& button) {
  if (busy_) return;
  status_.set_text("正在查找乱码的来历…");
  Request(
      button, [text = Utf16(source_.wide_text())] { return tools::RepairMojibake(text); },
      [this](const MojibakeRepair& repair) {
        result_.set_wide_text(Wide(repair.text));
        status_.set_wide_text(Wide(RepairStatus(repair)));
      });
}

// A file of any encoding into the source box as the text it is; read and
// decoded on a worker, refused with a message when it cannot be.
void TranslationPage::OpenTextFile(ui::Control& button) {
  if (busy_) return;
  const std::wstring path = ui::AskOpenFile(
      form_.hwnd(), "文本文件 (*.txt;*.log;*.csv;*.ini;*.srt;*.md)|*.txt;*.log;*.csv;*.ini;*.srt;*.md|所有文件 (*.*)|*.*");
  if (path.empty()) return;
  status_.set_text("正在打开文件…");
  Request(
      button, [path] { return tools::OpenTextFile(path); },
      [this](const OpenedTextFile& file) {
        if (!file.opened) {
          status_.set_text("");
          ui::ShowMessage(form_.hwnd(), Wide(file.words));
          return;
        }
        source_.set_wide_text(Wide(file.text));
        status_.set_wide_text(Wide(file.words));
      });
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
