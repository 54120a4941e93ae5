#include "testsupport/tour.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <vector>

#include "testsupport/driver.h"
#include "ui/text.h"

namespace drive {

namespace {

struct SubPage {
  const wchar_t* caption;  // of the bar button that shows it
  const wchar_t* name;
};

struct Page {
  const wchar_t* nav_button;
  const wchar_t* page_box;
  const wchar_t* name;
  const wchar_t* bar;  // the template of the bar that switches its pages; null: none
  std::vector<SubPage> sub_pages;
};

const Page kPages[] = {
    {L"顶部导航1", L"图片框_首页", L"home", nullptr, {}},
    {L"顶部导航2", L"图片框_web抓包", L"capture", L"超级按钮_抓包导航",
     {{L"WEB抓包", L"records"}, {L"POST测试", L"post"}}},
    {L"顶部导航3", L"图片框_常用工具", L"tools", L"超级按钮_常用工具",
     {{L"编码-翻译", L"encoding"}, {L"进制-键码", L"numbers"}, {L"截图", L"screen"}, {L"图标提取", L"icons"}}},
    {L"顶部导航4", L"图片框_窗口探测", L"spy", L"超级按钮2",
     {{L"窗口探测", L"details"}, {L"消息操作", L"messages"}, {L"窗口树", L"tree"}, {L"代码生成", L"code"}}},
    {L"顶部导航5", L"图片框_关于", L"about", nullptr, {}},
};

// The tab control a bar switches: the one in the bar button's own window.
HWND TabOf(HWND bar_button) {
  HWND window = GetParent(bar_button);
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (ClassOf(c) == WC_TABCONTROLW) return c;
  return nullptr;
}

}  // namespace

void WalkKorrin(HWND main, const std::function<void(const TourStop&)>& at) {
  for (const Page& page : kPages) {
    HWND nav = Find(main, page.nav_button);
    // The first page shows at start, and its button is disabled then.
    if (IsWindowEnabled(nav)) Click(nav);
    HWND box = Find(main, page.page_box);
    if (!WaitUntil([&] { return IsWindowVisible(box) && !IsWindowEnabled(nav); })) {
      ADD_FAILURE() << "the page of " << ui::Gbk(page.nav_button) << " did not show";
      continue;
    }
    PauseAndPing(main);
    if (page.sub_pages.empty()) {
      at({page.name, main});
      continue;
    }
    int index = 0;
    for (const SubPage& sub : page.sub_pages) {
      HWND button = Find(main, page.bar, sub.caption);
      if (!button) {
        ADD_FAILURE() << "no button " << ui::Gbk(sub.caption) << " on the page of " << ui::Gbk(page.nav_button);
        continue;
      }
      Click(button);
      HWND tab = TabOf(button);
      WaitUntil([&] { return !tab || Ask(tab, TCM_GETCURSEL, 0, 0) == index; });
      PauseAndPing(main);
      at({std::wstring(page.name) + L"-" + sub.name, main});
      ++index;
    }
  }
}

}  // namespace drive
