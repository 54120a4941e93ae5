#include "shell/main_window.h"

#include "capture/capture_window.h"
#include "core/folders.h"
#include "core/page_context.h"
#include "core/settings.h"
#include "core/skin.h"
#include "shell/app_state.h"
#include "shell/logo_feed.h"
#include "shell/update_check.h"
#include "spy/spy_window.h"
#include "tools/tools_window.h"
#include "ui/web_browser.h"

namespace shell {

namespace {

using ui::Kind;

const ui::FormDef kMainWindow{"Korrin", "Korrin", 646, 496, true, RGB(1, 52, 110)};

// clang-format off
const ui::ControlDef kMainControls[] = {
    // kind                name              parent        place     size     text  flags
    {Kind::PictureBox,     "图片框_首页",     "",           8, 96,    300, 200},
    {Kind::WebBrowser,     "超文本浏览框1",   "图片框_首页", 0, 0,     200, 144, "",   ui::kHidden},
    {Kind::PictureBox,     "图片框_web抓包",  "",           48, 112,  300, 200},
    {Kind::PictureBox,     "图片框_常用工具", "",           80, 128,  300, 200},
    {Kind::PictureBox,     "图片框_窗口探测", "",           96, 144,  300, 200},
    {Kind::PictureBox,     "图片框_关于",     "",           112, 168, 300, 200},
    {Kind::PictureBox,     "图片框_logo1",    "图片框_关于", 8, 8,     88, 31,   "",   ui::kHidden | ui::kHandCursor},
    {Kind::SkinButton,     "超级按钮_设置",   "",           560, 8,   16, 16,   "",   ui::kHidden | ui::kNoTabStop},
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
// clang-format on

const char* const kPageBoxes[] = {"图片框_首页", "图片框_web抓包", "图片框_常用工具", "图片框_窗口探测", "图片框_关于"};
const char* const kNavButtons[] = {"顶部导航1", "顶部导航2", "顶部导航3", "顶部导航4", "顶部导航5"};
// Normal and highlighted navigation pictures, in page order.
const wchar_t* const kNavPictures[][2] = {{L"NAV_HOME", L"NAV_HOME_HOT"},
                                          {L"NAV_CAPTURE", L"NAV_CAPTURE_HOT"},
                                          {L"NAV_TOOLS", L"NAV_TOOLS_HOT"},
                                          {L"NAV_SPY", L"NAV_SPY_HOT"},
                                          {L"NAV_ABOUT", L"NAV_ABOUT_HOT"}};

// The main window waits this long for the feed page before it shows.
constexpr DWORD kFeedWaitMs = 1000;
constexpr UINT_PTR kShowTimer = 1;

ui::Picture Stored(const wchar_t* name) { return ui::Picture(ui::ResourceBytes(name)); }

void SelectNavButton(const ui::Control& chosen) {
  for (ui::Control* button : App().nav_buttons) button->Enable(button != &chosen);
}

void OnNavClicked(ui::Control& raised) {
  SelectNavButton(raised);
  for (ui::Control* box : App().page_boxes) box->Show(false);
  int n = atoi(raised.tag.c_str());
  if (n >= 1 && n <= static_cast<int>(App().page_boxes.size())) App().page_boxes[static_cast<size_t>(n - 1)]->Show(true);
}

void ApplyLayout(ui::Form& main) {
  const int w = main.width();
  ui::Control& bar = main["窗口_子夹"];
  bar.Move(4, 24, w - 8, bar.height());
  // The group is as high as its tallest button (17), so none is cut off.
  ui::Control& group = main["分组框_控制开关"];
  group.Move(w - group.width() - 3, 2, 95, 17);
  ui::Control& settings = main["超级按钮_设置"];
  settings.Move(w - group.width() - settings.width() - 3, 2, 16, 16);
  ui::Control& status = main["标签_状态条"];
  ui::Control& home = main["图片框_首页"];
  const int new_width = home.left() + home.width() + 4;
  // The status line spans the window with the same margin on both sides;
  // at its designed 677 pixels it would run 32 pixels past the right edge.
  status.Move(status.left(), home.top() + home.height() + 1, new_width - 2 * status.left(), status.height());
  const int new_height = status.top() + status.height() + 2;
  if (new_width != main.width() || new_height != main.height())
    SetWindowPos(main.hwnd(), nullptr, 0, 0, new_width, new_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TogglePin(ui::Form& main) {
  auto& pin = main.get<ui::PictureButton>("图形按钮_置顶");
  // The picture is the only record of the state: compare its bytes.
  if (pin.normal_picture.bytes() == ui::ResourceBytes(L"PIN_OFF")) {
    SetWindowPos(main.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    pin.normal_picture = Stored(L"PIN_ON");
  } else {
    SetWindowPos(main.hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    pin.normal_picture = Stored(L"PIN_OFF");
  }
  pin.Redraw();
}

void SetTitleBarPictures(ui::Form& main) {
  main.get<ui::PictureButton>("标题栏按钮_关闭")
      .SetPictures(Stored(L"CLOSE_NORMAL"), Stored(L"CLOSE_HOT"), Stored(L"CLOSE_PRESSED"), {});
  main.get<ui::PictureButton>("标题栏按钮_最小化")
      .SetPictures(Stored(L"MIN_NORMAL"), Stored(L"MIN_HOT"), Stored(L"MIN_PRESSED"), {});
  main.get<ui::PictureButton>("标题栏按钮_最大化").SetPictures(Stored(L"MAX_NORMAL"), {}, {}, {});
  for (size_t i = 0; i < 5; ++i)
    main.get<ui::PictureButton>(kNavButtons[i])
        .SetPictures(Stored(kNavPictures[i][0]), {}, {}, Stored(kNavPictures[i][1]));
}

// The logo wall needs the window activated once and the feed page: it is
// built when the second of the two comes.
void RunLogoFeedWhenDue(ui::Form& main) {
  StartUp& start = App().start;
  if (!start.activated || !start.feed_known || start.logo_feed_run) return;
  start.logo_feed_run = true;
  RunLogoFeed(main);
}

void OnFirstActivated(ui::Form& main) {
  auto& browser = main.get<ui::WebBrowser>("超文本浏览框1");
  browser.Move(0, 0, 640, 340);
  browser.Show(true);
  browser.Navigate(std::wstring_view(HomePageAddress(core::ProgramDirectory())));
  App().start.activated = true;
  RunLogoFeedWhenDue(main);
}

// Shows the main window once it is built; the first call does it.
void ShowMainWindow(ui::Form& main) {
  StartUp& start = App().start;
  if (!start.built || start.shown) return;
  start.shown = true;
  KillTimer(main.hwnd(), kShowTimer);
  main.ShowCentred();
}

// The feed page arrived: its question comes before the window when it came
// soon enough, over the shown window when it came later.
void OnFeedPage(ui::Form& main, const std::string& page) {
  KillTimer(main.hwnd(), kShowTimer);  // a question it asks comes first
  ApplyFeedPage(main, page);
  App().start.feed_known = true;
  ShowMainWindow(main);
  RunLogoFeedWhenDue(main);
}

void OnCreated(ui::Form& main) {
  // Before anything else is set up: the feed is on its way while the
  // window is built, and its question may still come before the window.
  const DWORD started = GetTickCount();
  FetchFeedPage(main, [&main](const std::string& page) { OnFeedPage(main, page); });

  const std::wstring dir = core::ProgramDirectory();
  App().skin = core::LoadSkin(dir);

  main.background_picture = Stored(L"TITLE");
  main.get<ui::PictureButton>("图形按钮_置顶").normal_picture = Stored(L"PIN_OFF");
  main.get<ui::SkinButton>("超级按钮_设置").normal_picture = ui::Picture(App().skin.tool_settings);
  main.get<ui::Label>("标签_状态条").background_picture = ui::Picture(App().skin.status_bar);
  main.get<ui::PictureBox>("窗口_子夹").SetPicture(Stored(L"NAVBAR"));
  SetTitleBarPictures(main);

  App().nav_buttons.clear();
  for (const char* name : kNavButtons) App().nav_buttons.push_back(&main[name]);
  for (size_t n = 1; n <= App().nav_buttons.size(); ++n) {
    auto& button = static_cast<ui::PictureButton&>(*App().nav_buttons[n - 1]);
    if (n > 1) button.RedirectTo(App().nav_buttons[0]);
    button.tag = std::to_string(n);
    button.hot_picture = button.disabled_picture;
  }
  SelectNavButton(*App().nav_buttons[0]);

  App().page_boxes.clear();
  for (const char* name : kPageBoxes) App().page_boxes.push_back(&main[name]);
  const ui::Control& bar = main["窗口_子夹"];
  for (ui::Control* box : App().page_boxes) box->Move(4, bar.top() + bar.height() + 2, 640, 340);

  const core::PageContext context{dir, &App().skin, &App().button_bar_builder};
  struct Hosted {
    ui::Form* (*load)(const core::PageContext&);
    const char* page_box;
  } const hosted[] = {{spy::LoadSpyWindow, "图片框_窗口探测"},
                      {tools::LoadToolsWindow, "图片框_常用工具"},
                      {capture::LoadCaptureWindow, "图片框_web抓包"}};
  for (const Hosted& h : hosted) {
    ui::Form* window = h.load(context);
    ui::Control& box = main[h.page_box];
    window->EmbedIn(box.hwnd());
    window->Move(0, 0, box.width(), box.height());
    window->Show(true);
  }

  for (const wchar_t* folder : {L"\\set\\images", L"\\set\\logo", L"\\set\\t_lg"}) core::EnsureFolder(dir + folder);

  ApplyLayout(main);
  main.Redraw();

  // Shown when the feed page is there, or at the latest a second after the
  // start, whichever comes first.
  App().start.built = true;
  const DWORD waited = GetTickCount() - started;
  SetTimer(main.hwnd(), kShowTimer, waited < kFeedWaitMs ? kFeedWaitMs - waited : USER_TIMER_MINIMUM, nullptr);
}

}  // namespace

std::wstring HomePageAddress(const std::wstring& program_directory) {
  const std::string address = core::ReadIniValue(core::StartIniPath(program_directory), "首页", "地址");
  return address.empty() ? program_directory + L"\\home\\index.html" : ui::Wide(address);
}

ui::Form* LoadMainWindow() {
  auto* main = new ui::Form(kMainWindow, kMainControls);
  ui::Form& form = *main;
  // The home page box lies above the other page boxes.
  SetWindowPos(form["图片框_首页"].hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  form.drag_by_background = true;
  form.on_mouse_move = [main](const ui::MouseEvent&) { main->drag_by_background = true; };
  form.on_position_changed = [main] { ApplyLayout(*main); };
  form.on_first_activated = [main] { OnFirstActivated(*main); };
  form.on_destroy = [] { PostQuitMessage(0); };
  form["顶部导航1"].events.clicked = OnNavClicked;
  form["图形按钮_置顶"].events.clicked = [main](ui::Control&) { TogglePin(*main); };
  form["标题栏按钮_最小化"].events.clicked = [main](ui::Control&) { ShowWindow(main->hwnd(), SW_MINIMIZE); };
  form["标题栏按钮_关闭"].events.clicked = [main](ui::Control&) { DestroyWindow(main->hwnd()); };
  // Pressing a logo cell opens its address instead of dragging the window.
  // The cells are copies of this template and share its handlers.
  form["图片框_logo1"].events.mouse_move = [main](ui::Control&, const ui::MouseEvent&) {
    main->drag_by_background = false;
  };
  form["图片框_logo1"].events.mouse_down = [](ui::Control& cell, const ui::MouseEvent& e) {
    if (e.button == 1) OpenAddress(cell.tag);
  };

  form.on_timer = [main](UINT_PTR id) {
    if (id == kShowTimer) ShowMainWindow(*main);
  };
  OnCreated(form);
  return main;
}

}  // namespace shell
