#include "shell/main_window.h"

#include <optional>

#include "capture/capture_window.h"
#include "core/folders.h"
#include "core/page_context.h"
#include "core/settings.h"
#include "core/skin.h"
#include "ui/button_bar.h"
#include "shell/logo_feed.h"
#include "shell/update_check.h"
#include "spy/spy_window.h"
#include "tools/tools_window.h"
#include "ui/web_browser.h"

namespace shell {

namespace {

using ui::Kind;

const ui::FormDef kMainWindow{"Korrin", "Korrin", 646, 496, true, RGB(1, 52, 110)};

// What the window shows at its first paint: the window is made with these
// and shown.
// clang-format off
const ui::ControlDef kMainControls[] = {
    // kind                name              parent        place     size     text  flags
    {Kind::PictureBox,     "图片框_首页",     "",           8, 96,    300, 200},
    {Kind::Label,          "标签_状态条",     "",           3, 464,   677, 16},
    {Kind::GroupBox,       "分组框_控制开关", "",           584, 8,   95, 24},
    {Kind::PictureButton,  "图形按钮_置顶",   "分组框_控制开关", 0, 0,  38, 16},
    {Kind::PictureButton,  "标题栏按钮_最小化", "分组框_控制开关", 38, 0, 19, 17},
    {Kind::PictureButton,  "标题栏按钮_最大化", "分组框_控制开关", 57, 0, 19, 17},
    {Kind::PictureButton,  "标题栏按钮_关闭", "分组框_控制开关", 76, 0, 19, 17},
    {Kind::PictureBox,     "窗口_子夹",       "",           4, 24,    500, 66,  "",   ui::kStretch},
    {Kind::PictureButton,  "顶部导航1",       "窗口_子夹",   0, 0,     64, 64},
    {Kind::PictureButton,  "顶部导航2",       "窗口_子夹",   67, 0,    64, 64},
    {Kind::PictureButton,  "顶部导航3",       "窗口_子夹",   134, 0,   64, 64},
    {Kind::PictureButton,  "顶部导航4",       "窗口_子夹",   201, 0,   64, 64},
    {Kind::PictureButton,  "顶部导航5",       "窗口_子夹",   268, 0,   64, 64},
};

// What the first page does not show, added right after the window has
// shown, hidden: the boxes of the other pages, under the home page's until
// their page is chosen (a hosted window is put into a hidden box for a
// fraction of what a shown one costs), the template of the logo wall's
// cells and the settings button.
const ui::ControlDef kLaterControls[] = {
    {Kind::PictureBox,     "图片框_web抓包",  "",           48, 112,  300, 200, "", ui::kHidden},
    {Kind::PictureBox,     "图片框_常用工具", "",           80, 128,  300, 200, "", ui::kHidden},
    {Kind::PictureBox,     "图片框_窗口探测", "",           96, 144,  300, 200, "", ui::kHidden},
    {Kind::PictureBox,     "图片框_关于",     "",           112, 168, 300, 200, "", ui::kHidden},
    {Kind::PictureBox,     "图片框_logo1",    "图片框_关于", 8, 8,     88, 31,   "",   ui::kHidden | ui::kHandCursor},
    {Kind::SkinButton,     "超级按钮_设置",   "",           560, 8,   16, 16,   "",   ui::kHidden | ui::kNoTabStop},
};
// clang-format on

// The home page's browser, made with its first navigation after the
// window's first paint: creating the browser control is a good part of a
// start.
const ui::ControlDef kHomeBrowser = {Kind::WebBrowser, "超文本浏览框1", "图片框_首页", 0, 0, 200, 144, "", ui::kHidden};

// Normal and highlighted navigation pictures, in page order.
const wchar_t* const kNavPictures[][2] = {{L"NAV_HOME", L"NAV_HOME_HOT"},
                                          {L"NAV_CAPTURE", L"NAV_CAPTURE_HOT"},
                                          {L"NAV_TOOLS", L"NAV_TOOLS_HOT"},
                                          {L"NAV_SPY", L"NAV_SPY_HOT"},
                                          {L"NAV_ABOUT", L"NAV_ABOUT_HOT"}};

ui::Picture Stored(const wchar_t* name) { return ui::Picture(ui::ResourceBytes(name)); }

// The stored pictures the window shows at its first paint, made from their
// bytes before the window is and decoded ahead while it is made.
struct FirstPictures {
  ui::Picture title = Stored(L"TITLE"), navbar = Stored(L"NAVBAR"), pin_off = Stored(L"PIN_OFF"),
              close = Stored(L"CLOSE_NORMAL"), minimise = Stored(L"MIN_NORMAL"), maximise = Stored(L"MAX_NORMAL");
  std::vector<ui::Picture> nav;  // each navigation button's own picture
  FirstPictures() {
    for (const auto& names : kNavPictures) nav.push_back(Stored(names[0]));
  }
  std::vector<ui::Picture> All() const {
    std::vector<ui::Picture> all{title, navbar, pin_off, close, minimise, maximise};
    all.insert(all.end(), nav.begin(), nav.end());
    return all;
  }
};

// The main window's controls, bound once to their form names; nothing else
// in the window looks a control up by its name. Those of kLaterControls
// have a view of their own, bound when they are added.
struct MainView {
  explicit MainView(ui::Form& form)
      : form(form),
        home_page(form.get<ui::PictureBox>("图片框_首页")),
        status_line(form.get<ui::Label>("标签_状态条")),
        title_buttons(form.get<ui::GroupBox>("分组框_控制开关")),
        pin(form.get<ui::PictureButton>("图形按钮_置顶")),
        minimise(form.get<ui::PictureButton>("标题栏按钮_最小化")),
        maximise(form.get<ui::PictureButton>("标题栏按钮_最大化")),
        close(form.get<ui::PictureButton>("标题栏按钮_关闭")),
        nav_bar(form.get<ui::PictureBox>("窗口_子夹")),
        nav_buttons{&form.get<ui::PictureButton>("顶部导航1"), &form.get<ui::PictureButton>("顶部导航2"),
                    &form.get<ui::PictureButton>("顶部导航3"), &form.get<ui::PictureButton>("顶部导航4"),
                    &form.get<ui::PictureButton>("顶部导航5")} {}

  ui::Form& form;
  ui::PictureBox& home_page;
  ui::WebBrowser* browser = nullptr;  // made at the first activation (kHomeBrowser)
  ui::Label& status_line;
  ui::GroupBox& title_buttons;
  ui::PictureButton &pin, &minimise, &maximise, &close;
  ui::PictureBox& nav_bar;
  // Button n shows page n.
  std::vector<ui::PictureButton*> nav_buttons;
};

// The controls of kLaterControls.
struct LaterView {
  explicit LaterView(ui::Form& form)
      : capture_page(form.get<ui::PictureBox>("图片框_web抓包")),
        tools_page(form.get<ui::PictureBox>("图片框_常用工具")),
        spy_page(form.get<ui::PictureBox>("图片框_窗口探测")),
        about_page(form.get<ui::PictureBox>("图片框_关于")),
        logo_cell(form.get<ui::PictureBox>("图片框_logo1")),
        settings(form.get<ui::SkinButton>("超级按钮_设置")) {}
  ui::PictureBox &capture_page, &tools_page, &spy_page, &about_page;
  ui::PictureBox& logo_cell;  // template of the logo wall's cells
  ui::SkinButton& settings;
};

// How far the start has come: the logo wall is built when the window was
// activated and the feed page is there.
struct StartUp {
  bool feed_known = false;
  bool activated = false;
  bool logo_feed_run = false;
};

// The main window: its view, what it shows (the page, the pin) and how far
// its start has come.
class MainPage {
  // A page window hosted in a page box of the main window, and how far its
  // building has come.
  struct HostedPage {
    const core::PageRecipe& recipe;
    ui::PictureBox* box = nullptr;  // once the later controls are added
    ui::Form* form = nullptr;  // once made; its controls are added one a step
    size_t added = 0;
    bool finished = false;     // its object made; the rest of its steps follow
    core::PageSteps rest{};
    size_t rest_done = 0;
    bool built = false;
  };

 public:
  MainPage(ui::Form& form, FirstPictures first) : view_(form), first_(std::move(first)) {}

  MainView& view() { return view_; }

  // The button of the page shown is the one disabled.
  void SelectNavButton(size_t index) {
    for (size_t i = 0; i < view_.nav_buttons.size(); ++i) view_.nav_buttons[i]->Enable(i != index);
  }

  void ShowPage(size_t index) {
    AddLaterControls();
    ui::Control* shown = index < page_boxes_.size() ? page_boxes_[index] : nullptr;
    BuildPageShownIn(shown);
    SelectNavButton(index);
    // The page boxes lie on one another in one place, so the box shown
    // covers the others whole: they go without repainting what lay under
    // them (each such repaint of a built page held the window for 12-22 ms),
    // and the box shown is painted once.
    for (ui::Control* box : page_boxes_) {
      if (box == shown) continue;
      if (shown)
        box->HideUnderCover();
      else
        box->Show(false);
    }
    if (shown) shown->ShowAndRepaint();
  }

  // A navigation button raised a click (the others redirect theirs to the first).
  void OnNavClicked(const ui::Control& raised) {
    for (size_t i = 0; i < view_.nav_buttons.size(); ++i)
      if (view_.nav_buttons[i] == &raised) ShowPage(i);
  }

  void TogglePin() {
    pinned_ = !pinned_;
    SetWindowPos(view_.form.hwnd(), pinned_ ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    view_.pin.normal_picture = Stored(pinned_ ? L"PIN_ON" : L"PIN_OFF");
    view_.pin.Redraw();
  }

  void ApplyLayout() {
    ui::Form& main = view_.form;
    const int w = main.width();
    auto s = [&main](int designed) { return main.Scale(designed); };
    ui::Control& bar = view_.nav_bar;
    bar.Move(s(4), s(24), w - s(8), bar.height());
    // The group is as high as its tallest button (17), so none is cut off.
    ui::Control& group = view_.title_buttons;
    group.Move(w - group.width() - s(3), s(2), s(95), s(17));
    if (later_) {
      ui::Control& settings = later_->settings;
      settings.Move(w - group.width() - settings.width() - s(3), s(2), s(16), s(16));
    }
    ui::Control& status = view_.status_line;
    const ui::Control& home = view_.home_page;
    const int new_width = home.left() + home.width() + s(4);
    // The status line spans the window with the same margin on both sides;
    // at its designed 677 pixels it would run 32 pixels past the right edge.
    status.Move(status.left(), home.top() + home.height() + s(1), new_width - 2 * status.left(), status.height());
    const int new_height = status.top() + status.height() + s(2);
    if (new_width != main.width() || new_height != main.height())
      SetWindowPos(main.hwnd(), nullptr, 0, 0, new_width, new_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void SetPictures() {
    view_.form.background_picture = first_.title;
    view_.pin.normal_picture = first_.pin_off;
    view_.status_line.background_picture = skin_.status_bar;
    view_.nav_bar.SetPicture(first_.navbar);
    view_.close.SetPictures(first_.close, Stored(L"CLOSE_HOT"), Stored(L"CLOSE_PRESSED"), {});
    view_.minimise.SetPictures(first_.minimise, Stored(L"MIN_HOT"), Stored(L"MIN_PRESSED"), {});
    view_.maximise.SetPictures(first_.maximise, {}, {}, {});
    for (size_t i = 0; i < view_.nav_buttons.size(); ++i)
      view_.nav_buttons[i]->SetPictures(first_.nav[i], {}, {}, Stored(kNavPictures[i][1]));
  }

  // The logo wall needs the window activated once and the feed page: it is
  // built when the second of the two comes.
  void RunLogoFeedWhenDue() {
    if (!start_.activated || !start_.feed_known || start_.logo_feed_run) return;
    start_.logo_feed_run = true;
    AddLaterControls();
    RunLogoFeed(view_.form, later_->logo_cell, feed_article_);
  }

  // The controls the first page does not show, once; whatever needs one of
  // them calls this first.
  void AddLaterControls() {
    if (later_) return;
    ui::Form& main = view_.form;
    for (const ui::ControlDef& def : kLaterControls) main.Add(def);
    later_.emplace(main);
    LaterView& later = *later_;
    page_boxes_ = {&view_.home_page, &later.capture_page, &later.tools_page, &later.spy_page, &later.about_page};
    hosted_[0].box = &later.spy_page;
    hosted_[1].box = &later.tools_page;
    hosted_[2].box = &later.capture_page;
    // They lie under the home page's box, where it lies.
    const ui::Control& home = view_.home_page;
    for (ui::PictureBox* box : page_boxes_) box->Move(home.left(), home.top(), home.width(), home.height());
    later.settings.normal_picture = skin_.tool_settings;
    // Pressing a logo cell opens its address instead of dragging the window.
    // The cells are copies of this template and share its handlers.
    later.logo_cell.events.mouse_move = [&main](ui::Control&, const ui::MouseEvent&) {
      main.drag_by_background = false;
    };
    later.logo_cell.events.mouse_down = [](ui::Control& cell, const ui::MouseEvent& e) {
      if (e.button == 1) OpenAddress(cell.tag);
    };
    ApplyLayout();
    const std::wstring& dir = context_.program_directory;
    for (const wchar_t* folder : {L"\\set\\images", L"\\set\\logo", L"\\set\\t_lg"}) core::EnsureFolder(dir + folder);
  }

  // The home page and the logo wall come after the window's first paint.
  void OnFirstActivated() {
    view_.form.RunInSlices([this] {
      if (view_.form.Add(kHomeBrowser)) {
        view_.browser = &view_.form.get<ui::WebBrowser>(kHomeBrowser.name);
        view_.browser->Move(0, 0, view_.form.Scale(640), view_.form.Scale(340));
        view_.browser->Show(true);
        view_.browser->Navigate(std::wstring_view(HomePageAddress(core::ProgramDirectory())));
      }
      start_.activated = true;
      RunLogoFeedWhenDue();
      return false;
    });
  }

  // The pages hosted in the page boxes (spy, tools, capture) are built when
  // first shown, or a step at a time once the window has shown, whichever
  // comes first: the window does not wait for pages nobody looks at yet, and
  // between steps it takes its messages.
  void BuildPageShownIn(const ui::Control* box) {
    for (HostedPage& page : hosted_)
      if (page.box == box) BuildPage(page);
  }
  void BuildPage(HostedPage& page) {
    while (BuildStep(page)) {
    }
  }
  // One step of a page's building: its window, one control of its table,
  // the page's object made on its controls, one of the rest of its steps,
  // or the page put into its box. False once built.
  bool BuildStep(HostedPage& page) {
    if (page.built) return false;
    const core::PageRecipe& recipe = page.recipe;
    if (!page.form) {
      page.form = new ui::Form(*recipe.form, nullptr, 0);
      return true;
    }
    if (page.added < recipe.control_count) {
      page.form->Add(recipe.controls[page.added++]);
      return true;
    }
    if (!page.finished) {
      page.rest = recipe.finish(*page.form, context_);
      page.finished = true;
      return true;
    }
    if (page.rest_done < page.rest.size()) {
      page.rest[page.rest_done++]();
      return true;
    }
    page.form->EmbedIn(page.box->hwnd());
    page.form->Move(0, 0, page.box->width(), page.box->height());
    page.form->Show(true);
    page.built = true;
    return false;
  }
  // A step of the first page not built yet; false when all are.
  bool BuildNextPage() {
    AddLaterControls();
    for (HostedPage& page : hosted_) {
      if (!page.built) {
        BuildStep(page);
        return true;
      }
    }
    return false;
  }

  // The feed page arrived, whenever that is: its question comes over the
  // shown window.
  void OnFeedPage(const std::string& page) {
    feed_article_ = ApplyFeedPage(view_.form.hwnd(), view_.status_line, page);
    start_.feed_known = true;
    RunLogoFeedWhenDue();
  }

  void OnCreated() {
    ui::Form& main = view_.form;
    // Before anything else is set up: the feed is on its way while the
    // window is built and shown; the window waits for it nowhere.
    FetchFeedPage(main, [this](const std::string& page) { OnFeedPage(page); });

    const std::wstring dir = core::ProgramDirectory();
    skin_ = core::LoadSkin(dir);
    SetPictures();

    for (size_t n = 1; n < view_.nav_buttons.size(); ++n) view_.nav_buttons[n]->RedirectTo(view_.nav_buttons[0]);
    for (ui::PictureButton* button : view_.nav_buttons) button->hot_picture = button->disabled_picture;
    view_.home_page.Move(main.Scale(4), view_.nav_bar.top() + view_.nav_bar.height() + main.Scale(2), main.Scale(640),
                         main.Scale(340));
    // The home page shows first; the other boxes come under it.
    SelectNavButton(0);

    context_ = core::PageContext{dir, &skin_, &button_bars_};
    ApplyLayout();

    // Shown at once; what the first page does not show is added after, and
    // the hosted pages are built after that, a step at a time.
    main.ShowCentred();
    main.RunInSlices([this] {
      AddLaterControls();
      return false;
    });
    main.RunInSlices([this] { return BuildNextPage(); });
  }

 private:
  MainView view_;
  FirstPictures first_;
  bool pinned_ = false;  // the window stays above the others
  StartUp start_;
  // What the pages share, handed to them in their context: the skin and the
  // builder of their button bars. Kept here, they live as long as Korrin's
  // window; the pages share the skin's pictures, each decoded once.
  core::SkinImages skin_;
  ui::ButtonBarBuilder button_bars_;
  // The feed page's article, as the update check read it, for the logo wall.
  std::string feed_article_;
  core::PageContext context_;
  std::optional<LaterView> later_;
  // Home, capture, tools, spy, about: button n shows page n.
  std::vector<ui::PictureBox*> page_boxes_;
  HostedPage hosted_[3] = {{spy::kSpyPage}, {tools::kToolsPage}, {capture::kCapturePage}};
};

void Bind(MainPage& page) {
  MainView& v = page.view();
  ui::Form& main = v.form;
  main.drag_by_background = true;
  main.on_mouse_move = [&main](const ui::MouseEvent&) { main.drag_by_background = true; };
  main.on_position_changed = [&page] { page.ApplyLayout(); };
  main.on_first_activated = [&page] { page.OnFirstActivated(); };
  v.nav_buttons[0]->events.clicked = [&page](ui::Control& raised) { page.OnNavClicked(raised); };
  v.pin.events.clicked = [&page](ui::Control&) { page.TogglePin(); };
  v.minimise.events.clicked = [&main](ui::Control&) { ShowWindow(main.hwnd(), SW_MINIMIZE); };
  v.close.events.clicked = [&main](ui::Control&) { DestroyWindow(main.hwnd()); };
}

}  // namespace

std::wstring HomePageAddress(const std::wstring& program_directory) {
  const std::string address = core::ReadIniValue(core::StartIniPath(program_directory), "首页", "地址");
  return address.empty() ? program_directory + L"\\home\\index.html" : ui::Wide(address);
}

ui::Form* LoadMainWindow() {
  FirstPictures first;
  ui::DecodeAhead(first.All());
  auto* main = new ui::Form(kMainWindow, kMainControls);
  auto* page = new MainPage(*main, std::move(first));
  main->on_destroy = [page] {
    delete page;
    PostQuitMessage(0);
  };
  // The home page box lies above the other page boxes (added later, under it).
  SetWindowPos(page->view().home_page.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Bind(*page);
  page->OnCreated();
  return main;
}

}  // namespace shell
