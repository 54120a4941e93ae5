#include "browser/browser_window.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "browser/tab_model.h"
#include "ui/button_bar.h"
#include "ui/menus.h"
#include "ui/monitors.h"
#include "ui/web_browser.h"

namespace browser {

namespace {

using ui::Kind;

const ui::FormDef kBrowserWindow{"窗口_sievo", "", 860, 540, false, RGB(240, 240, 240), L"mzqrsievo", true};

// The start page: nothing leaves the machine when sievo starts. The list
// holds a few well-known addresses.
const char kStartAddress[] = "about:blank";
const char kAddressList[] =
    "about:blank\nhttp://www.baidu.com/\nhttp://www.qq.com/\nhttp://www.163.com/\nhttp://www.sina.com.cn/";
// Shared name: the form's hidden pattern control has it, and so does the control CreateBrowser
// adds for each tab.
const char kPattern[] = "超文本浏览框_样板";

// clang-format off
const ui::ControlDef kBrowserControls[] = {
    // kind              name           parent  place    size      text   flags
    {Kind::SkinButton,   "超级按钮1",    "",     2, 0,    78, 24,   "超级按钮", ui::kHidden},
    {Kind::ComboBox,     "组合框1",      "",     2, 24,   512, 20,  kAddressList, ui::kEditable},
    {Kind::TabControl,   "高级选择夹1",  "",     0, 44,   792, 25,  ""},
    {Kind::WebBrowser,   kPattern,       "",     0, 70,   112, 106, "",   ui::kHidden},
    {Kind::StatusBar,    "状态条1",      "",     0, 490,  852, 22},
};
// clang-format on

const int kStatusHeight = 22;
// A narrow first part, a wide status-text part and a narrower progress part.
const std::vector<int> kStatusParts = {80, 560, -1};

// The ids run from 101 to 105, clear of the 0 that FileMenu gives the heading and the empty
// entries.
enum MenuItemId { kSaveAs = 101, kPrint, kPrintPreview, kPageSetup, kClose };

std::vector<ui::MenuItem> FileMenu() {
  return {{"文件(&F)",
           0,
           {{"另存为", kSaveAs, {}},
            {"", 0, {}},
            {"打印", kPrint, {}},
            {"打印预览", kPrintPreview, {}},
            {"页面设置", kPageSetup, {}},
            {"", 0, {}},
            {"关闭", kClose, {}}}}};
}

// One tab's WebBrowser control as the tab model sees it.
class ControlBrowser : public browser::TabBrowser {
 public:
  explicit ControlBrowser(ui::WebBrowser* control) : control_(control) {}
  ui::WebBrowser* control() const { return control_; }

  void Navigate(const std::string& address) override { control_->Navigate(address); }
  void Show(bool show) override { control_->Show(show); }
  void Place(const browser::PageArea& a) override { control_->Move(a.left, a.top, a.width, a.height); }
  std::string Address() const override { return control_->location(); }
  std::string Title() const override { return control_->title(); }
  void GoBack() override { control_->GoBack(); }
  void GoForward() override { control_->GoForward(); }
  void Stop() override { control_->Stop(); }
  void Refresh() override { control_->Refresh(); }

 private:
  // Not owned: the form adds it in CreateBrowser, and DestroyBrowser destroys its window before
  // dropping this wrapper.
  ui::WebBrowser* control_;
};

// The window as the tab model's host: its controls, bound once to their
// form names, and one browser control per tab made like the pattern browser
// and sharing its event handlers.
class BrowserWindow : public browser::BrowserWindowHost {
 public:
  // The controls are looked up by name, so the form must already hold them. The model's
  // constructor only stores `this` and calls nothing on it, so it may receive the half-built host.
  explicit BrowserWindow(ui::Form* form)
      : form_(form),
        tabs_(form->get<ui::TabControl>("高级选择夹1")),
        address_(form->get<ui::ComboBox>("组合框1")),
        status_(form->get<ui::StatusBar>("状态条1")),
        toolbar_(form->get<ui::SkinButton>("超级按钮1")),
        model_(this, kStartAddress) {}

  ui::TabControl& tabs() { return tabs_; }
  ui::ComboBox& address_box() { return address_; }
  ui::StatusBar& status_bar() { return status_; }
  ui::SkinButton& toolbar_template() { return toolbar_; }

  // The controls outlive this object by a moment while the window goes:
  // events they raise meanwhile go nowhere.
  ~BrowserWindow() override {
    for (const auto& b : browsers_) b->control()->browser_events = {};
  }

  browser::TabModel& model() { return model_; }

  browser::TabBrowser* CreateBrowser() override {
    // Same place, size and hidden flag as the pattern's row in kBrowserControls. The model then
    // places the control on the page area and shows it.
    ui::ControlDef def{Kind::WebBrowser, kPattern, "", 0, 70, 112, 106, "", ui::kHidden};
    auto* control = static_cast<ui::WebBrowser*>(form_->Add(def));
    if (!control) return nullptr;
    // Wired before the model sees the browser, so reports from its first navigation already have
    // handlers.
    control->browser_events = SharedEvents();
    browsers_.push_back(std::make_unique<ControlBrowser>(control));
    // The model keeps this pointer. It stays valid when the vector grows, because the wrapper
    // itself lives on the heap.
    return browsers_.back().get();
  }
  void DestroyBrowser(browser::TabBrowser* browser) override {
    auto it = std::find_if(browsers_.begin(), browsers_.end(), [&](const auto& b) { return b.get() == browser; });
    if (it == browsers_.end()) return;
    // The window goes first, while the wrapper can still supply its handle. Erasing then frees the
    // wrapper, and the model drops its own pointer right after this call. A browser not in the
    // list is ignored.
    DestroyWindow((*it)->control()->hwnd());
    browsers_.erase(it);
  }
  int AddTab(const std::string& caption) override {
    tabs_.AddTab(caption);
    return tabs_.count() - 1;
  }
  void RemoveTab(int index) override { tabs_.RemoveTab(index); }
  int TabCount() const override { return tabs_.count(); }
  std::string TabCaption(int index) const override { return tabs_.caption(index); }
  void SetTabCaption(int index, const std::string& caption) override { tabs_.SetCaption(index, caption); }
  int CurrentTab() const override { return tabs_.selection(); }
  void SetCurrentTab(int index) override { tabs_.Select(index); }
  void SetAddressText(const std::string& text) override { address_.set_text(text); }
  std::string AddressText() const override { return address_.text(); }
  void SetCaption(const std::string& text) override { form_->set_text(text); }
  void SetStatusText(int part, const std::string& text) override { status_.SetPartText(part, text); }

  // The resize rule, for the window's client area as it is now.
  void Layout() {
    RECT client{};
    GetClientRect(form_->hwnd(), &client);
    const int status_height = form_->Scale(kStatusHeight);
    const int status_top = client.bottom - status_height;
    // The model moves every tab's browser itself during this call; only the window's own controls
    // are left to move here. With a client width of 800 the address box gets 760 at 96 dpi and 740
    // at 144 dpi. A tab strip at 44 with height 25 and a status bar at 490 leave a page from 69,
    // 421 high.
    const browser::WindowLayout layout =
        model_.OnResized(client.right, tabs_.top(), tabs_.height(), status_top, form_->dpi());
    status_.Move(0, status_top, layout.status_width, status_height);
    address_.Move(address_.left(), address_.top(), layout.address_width, address_.height());
    tabs_.Move(tabs_.left(), tabs_.top(), layout.tab_width, tabs_.height());
    (*form_)[kPattern].Move(layout.page.left, layout.page.top, layout.page.width, layout.page.height);
  }

 private:
  // Events name the ui control but the model knows only wrappers, so this translates by address. A
  // control without a wrapper gives nullptr, which the model's title handling ignores.
  browser::TabBrowser* Of(const ui::WebBrowser& control) const {
    for (const auto& b : browsers_)
      if (b->control() == &control) return b.get();
    return nullptr;
  }

  // The pattern browser's handlers, which every tab's browser shares.
  ui::BrowserEvents SharedEvents() {
    ui::BrowserEvents events;
    events.new_window = [this](ui::WebBrowser&) -> ui::WebBrowser* {
      // The cast holds because the model's browsers all come from CreateBrowser, which makes
      // nothing but ControlBrowser objects.
      auto* opened = static_cast<ControlBrowser*>(model_.OnNewWindowRequested());
      return opened ? opened->control() : nullptr;
    };
    events.title_changed = [this](ui::WebBrowser& b, const std::string& title) { model_.OnTitleChanged(Of(b), title); };
    // Status text and progress are passed on without their source, so a tab behind the selected
    // one also writes to the status bar.
    events.status_text_changed = [this](ui::WebBrowser&, const std::string& text) { model_.OnStatusTextChanged(text); };
    events.progress_changed = [this](ui::WebBrowser&, int32_t progress, int32_t maximum) {
      model_.OnProgressChanged(progress, maximum);
    };
    return events;
  }

  ui::Form* form_;
  ui::TabControl& tabs_;
  ui::ComboBox& address_;
  ui::StatusBar& status_;
  ui::SkinButton& toolbar_;
  // Owns the wrappers. Declared before model_, so the model, which points to them, is destroyed
  // first.
  std::vector<std::unique_ptr<ControlBrowser>> browsers_;
  browser::TabModel model_;
};

void OnMenu(ui::Form& form, browser::TabModel& model, int id) {
  const struct {
    int id;
    ui::BrowserCommand command;
  } commands[] = {{kSaveAs, ui::BrowserCommand::kSaveAs},
                  {kPrint, ui::BrowserCommand::kPrint},
                  {kPrintPreview, ui::BrowserCommand::kPrintPreview},
                  {kPageSetup, ui::BrowserCommand::kPageSetup}};
  if (id == kClose) {
    // Destroying the form sets off on_destroy, which deletes the BrowserWindow and the model
    // inside it. Nothing may use `model` after this.
    DestroyWindow(form.hwnd());
    return;
  }
  // Null when no page is open; the command is then dropped, as is an id missing from the table.
  auto* current = static_cast<ControlBrowser*>(model.CurrentBrowser());
  for (const auto& c : commands)
    if (c.id == id && current) current->control()->Execute(c.command);
}

}  // namespace

ui::Form* LoadBrowserWindow() {
  auto* form = new ui::Form(kBrowserWindow, kBrowserControls);
  // The window's state lives as long as the window.
  auto* window = new BrowserWindow(form);
  form->on_destroy = [window] {
    delete window;
    PostQuitMessage(0);
  };
  SetMenu(form->hwnd(), ui::BuildMenu(FileMenu(), false));
  form->on_menu = [form, window](int id) { OnMenu(*form, window->model(), id); };

  ui::TabControl& tabs = window->tabs();
  tabs.AddTab("");
  tabs.events.changed = [window](ui::Control&) { window->model().OnTabChanged(); };
  tabs.events.mouse_up = [window, &tabs](ui::Control&, const ui::MouseEvent& e) {
    if (e.button == 2) {
      const int tab = tabs.TabAt(e.x, e.y);
      if (tab >= 0) window->model().OnTabRightButtonReleased(tab);
    }
  };
  ui::ComboBox& address = window->address_box();
  address.set_text(kStartAddress);
  address.events.key_up = [window](ui::Control&, ui::KeyEvent& e) { window->model().OnAddressKeyReleased(e.key); };
  address.events.changed = [window, &address](ui::Control&) {
    window->model().OnAddressItemSelected(address.item(address.selection()));
  };
  window->status_bar().SetParts(kStatusParts);

  ui::BarStyle toolbar_style;
  toolbar_style.normal_picture = ui::ResourceBytes(L"TOOLBAR_NORMAL");
  toolbar_style.hot_picture = ui::ResourceBytes(L"TOOLBAR_HOT");
  toolbar_style.disabled_picture = ui::ResourceBytes(L"TOOLBAR_DISABLED");
  toolbar_style.normal_text = RGB(11, 102, 177);
  const auto toolbar =
      ui::ButtonBarBuilder().BuildButtonRow(window->toolbar_template(), browser::ToolbarCaptions(), toolbar_style);
  for (size_t i = 0; i < toolbar.size(); ++i)
    toolbar[i]->events.clicked = [window, i](ui::Control&) { window->model().OnToolbarButton(static_cast<int>(i) + 1); };

  // 50 pixels in from the work area's corner, or less where the window
  // would run past its other edge.
  const RECT work = ui::WorkArea(form->hwnd());
  const int x = std::max<int>(work.left, std::min<int>(work.left + form->Scale(50), work.right - form->width()));
  const int y = std::max<int>(work.top, std::min<int>(work.top + form->Scale(50), work.bottom - form->height()));
  SetWindowPos(form->hwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  form->on_resized = [window] { window->Layout(); };
  window->Layout();
  window->model().Start();
  return form;
}

}  // namespace browser
