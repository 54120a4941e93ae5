// sievo's window in this process: the browser control's events as COM
// raises them reach the tab model through the window. Without a rendering
// engine no page can ask for a new window here, so the test raises the
// events the way the control would.
#include <gtest/gtest.h>

#include <windows.h>
#include <exdispid.h>
#include <mshtmhst.h>
#include <ole2.h>

#include <vector>

#include "browser/browser_window.h"
#include "testsupport/driver.h"
#include "ui/com.h"
#include "ui/controls.h"
#include "ui/web_browser.h"
#include "ui/web_browser_events.h"

namespace {

// The tab browsers of the window, in the order they were made; the hidden
// pattern browser, which carries the name, is left out.
std::vector<ui::WebBrowser*> TabBrowsers(const ui::Form& window) {
  const ui::Control* pattern = &window["超文本浏览框_样板"];
  std::vector<ui::WebBrowser*> made;
  for (HWND child = GetWindow(window.hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    ui::Control* c = ui::Control::FromHandle(child);
    if (c && c != pattern && c->kind() == ui::Kind::WebBrowser) made.push_back(static_cast<ui::WebBrowser*>(c));
  }
  return made;
}

ui::WebBrowser* Shown(const std::vector<ui::WebBrowser*>& browsers) {
  ui::WebBrowser* shown = nullptr;
  for (ui::WebBrowser* b : browsers)
    if (b->visible()) {
      EXPECT_EQ(shown, nullptr) << "exactly one browser is shown";
      shown = b;
    }
  return shown;
}

class BrowserWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Init();
    window = browser::LoadBrowserWindow();
    ShowWindow(window->hwnd(), SW_SHOWNORMAL);
    drive::PauseAndPing(window->hwnd());
  }
  void TearDown() override {
    if (IsWindow(window->hwnd())) DestroyWindow(window->hwnd());
    // The window ends the program's loop when it goes; this test goes on.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  ui::TabControl& tabs() { return window->get<ui::TabControl>("高级选择夹1"); }
  ui::Form* window = nullptr;
};

TEST_F(BrowserWindowTest, ANewWindowRequestOpensANewTabWhoseBrowserTakesThePage) {
  ASSERT_EQ(tabs().count(), 1);
  const auto before = TabBrowsers(*window);
  ASSERT_EQ(before.size(), 1u) << "the start page's browser";
  ui::WebBrowser& asking = *before[0];

  IDispatch* slot = nullptr;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT args[2];  // last first: cancel, then the window slot
  VariantInit(&args[0]);
  args[0].vt = VT_BYREF | VT_BOOL;
  args[0].pboolVal = &cancel;
  VariantInit(&args[1]);
  args[1].vt = VT_BYREF | VT_DISPATCH;
  args[1].ppdispVal = &slot;
  DISPPARAMS params{args, nullptr, 2, 0};
  EXPECT_EQ(ui::HandleBrowserEvent(asking, DISPID_NEWWINDOW2, &params), S_OK);

  const auto after = TabBrowsers(*window);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(tabs().count(), 2);
  EXPECT_EQ(tabs().selection(), 1);
  EXPECT_EQ(tabs().caption(1), "加载中..");
  EXPECT_EQ(Shown(after), after[1]) << "the new tab's browser shows";
  ASSERT_NE(slot, nullptr) << "the request is handed the new browser";
  EXPECT_EQ(slot, ui::BrowserApplication(*after[1]));
  EXPECT_EQ(cancel, VARIANT_FALSE) << "the cancel flag is left alone";
  slot->Release();
}

TEST_F(BrowserWindowTest, TitleStatusAndProgressReportsReachTheirPlaces) {
  ui::WebBrowser& browser = *TabBrowsers(*window).at(0);
  VARIANT title;
  VariantInit(&title);
  title.vt = VT_BSTR;
  title.bstrVal = SysAllocString(L"一二三四五六七八");
  DISPPARAMS one{&title, nullptr, 1, 0};
  EXPECT_EQ(ui::HandleBrowserEvent(browser, DISPID_TITLECHANGE, &one), S_OK);
  EXPECT_EQ(tabs().caption(0), "一二三四五六") << "the tab shows the first 12 bytes";
  EXPECT_EQ(ui::HandleBrowserEvent(browser, DISPID_STATUSTEXTCHANGE, &one), S_OK);
  EXPECT_EQ(window->get<ui::StatusBar>("状态条1").part_text(1), "一二三四五六七八");
  VariantClear(&title);

  VARIANT progress[2];  // last first: the maximum, then the progress
  VariantInit(&progress[0]);
  progress[0].vt = VT_I4;
  progress[0].lVal = 200;
  VariantInit(&progress[1]);
  progress[1].vt = VT_I4;
  progress[1].lVal = 37;
  DISPPARAMS two{progress, nullptr, 2, 0};
  EXPECT_EQ(ui::HandleBrowserEvent(browser, DISPID_PROGRESSCHANGE, &two), S_OK);
  EXPECT_EQ(window->get<ui::StatusBar>("状态条1").part_text(2), "18.5%");
  EXPECT_EQ(window->get<ui::StatusBar>("状态条1").part_text(0), "") << "part 0 is never written";
  EXPECT_EQ(ui::HandleBrowserEvent(browser, 999999, &two), DISP_E_MEMBERNOTFOUND);
}

// The browser's client site is the host of its pages too, and tells them
// the program is DPI aware, so that a page is drawn at the window's scale
// (Wine draws no page here: the host's answer is what is checked).
TEST_F(BrowserWindowTest, TheBrowsersHostTellsItsPagesTheProgramIsDpiAware) {
  IDispatch* application = ui::BrowserApplication(*TabBrowsers(*window).at(0));
  ASSERT_TRUE(application);
  ui::ComPtr<IOleObject> object;
  ASSERT_HRESULT_SUCCEEDED(application->QueryInterface(IID_IOleObject, object.out_void()));
  ui::ComPtr<IOleClientSite> site;
  ASSERT_HRESULT_SUCCEEDED(object->GetClientSite(site.out()));
  ASSERT_TRUE(site);
  ui::ComPtr<IDocHostUIHandler> host;
  ASSERT_HRESULT_SUCCEEDED(site->QueryInterface(IID_IDocHostUIHandler, host.out_void()));
  DOCHOSTUIINFO info{};
  info.cbSize = sizeof(info);
  EXPECT_EQ(host->GetHostInfo(&info), S_OK);
  EXPECT_TRUE(info.dwFlags & DOCHOSTUIFLAG_DPI_AWARE);
  EXPECT_EQ(info.dwDoubleClick, static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT));
  // Its own menu, its own user interface: the browser's, as without a host.
  POINT at{10, 10};
  EXPECT_EQ(host->ShowContextMenu(0, &at, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(host->ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_FALSE);
  IDispatch* external = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(host->GetExternal(&external), E_NOTIMPL);
  EXPECT_EQ(external, nullptr);
}

}  // namespace
