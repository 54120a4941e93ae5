// sievo's tab model against a fake window: tabs opened, reused, selected and
// closed, titles, status texts and progress, the address box, the toolbar
// and the resize rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/tab_model.h"

namespace {

using browser::PageArea;
using browser::TabBrowser;
using browser::TabModel;

// Held as a std::string so that the caption lists below can be built from it directly.
const std::string kLoading = browser::kLoadingCaption;

// Compares field by field. A failing EXPECT_TRUE around it reports just "false", so the tests add
// the tab or width to the message where several areas are checked in a loop.
bool SameArea(const browser::PageArea& a, const browser::PageArea& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// Records what the model asks of it. Touching it once destroyed is a fault.
class FakeBrowser : public browser::TabBrowser {
 public:
  // The address counts as reached at once: Address() returns it straight after this call. No title
  // follows by itself, so a test sets title and calls OnTitleChanged to play the page's answer.
  void Navigate(const std::string& address) override {
    Use();
    navigations.push_back(address);
    address_ = address;
  }
  void Show(bool show) override {
    Use();
    shown = show;
  }
  void Place(const browser::PageArea& area) override {
    Use();
    placed = area;
    ++places;
  }
  std::string Address() const override { return address_; }
  std::string Title() const override { return title; }
  void GoBack() override { Act("back"); }
  void GoForward() override { Act("forward"); }
  void Stop() override { Act("stop"); }
  void Refresh() override { Act("refresh"); }

  std::vector<std::string> navigations;
  std::vector<std::string> actions;
  std::string title;
  bool shown = false;
  bool destroyed = false;
  // The sizes in the resize rule stop at 0, so an area of -1s matches no expected one, and a
  // browser that was never placed fails SameArea.
  browser::PageArea placed{-1, -1, -1, -1};
  int places = 0;

 private:
  // The check can read the flag after destruction because FakeHost keeps the object and just marks
  // it. EXPECT lets the test run on, so one stale call does not hide later ones.
  void Use() const { EXPECT_FALSE(destroyed) << "a destroyed browser was used"; }
  void Act(const char* what) {
    Use();
    actions.push_back(what);
  }
  std::string address_;
};

// The window as the model sees it: at start one tab with an empty caption,
// selected, and the address box's initial text.
class FakeHost : public browser::BrowserWindowHost {
 public:
  // The host owns the browser and the model gets a plain pointer. Each one is held by unique_ptr,
  // so that pointer stays valid when the vector grows. With refuse_browsers set, the result is
  // null and nothing is recorded.
  browser::TabBrowser* CreateBrowser() override {
    if (refuse_browsers) return nullptr;
    browsers.push_back(std::make_unique<FakeBrowser>());
    return browsers.back().get();
  }
  // Marks the browser and keeps the object, so a test can still look at a closed one and Use can
  // catch a late call. A pointer that did not come from CreateBrowser, null included, fails the
  // test here.
  void DestroyBrowser(browser::TabBrowser* browser) override {
    FakeBrowser* fake = Find(browser);
    ASSERT_NE(fake, nullptr);
    EXPECT_FALSE(fake->destroyed) << "destroyed twice";
    fake->destroyed = true;
  }
  // Adds at the end and returns the new index: with one caption present the result is 1. The
  // selection stays as it was, so the model has to select the new tab itself.
  int AddTab(const std::string& caption) override {
    captions.push_back(caption);
    return static_cast<int>(captions.size()) - 1;
  }
  void RemoveTab(int index) override {
    ASSERT_GE(index, 0);
    ASSERT_LT(index, TabCount());
    captions.erase(captions.begin() + index);
    // Like the tab control: removing the selected tab leaves none selected.
    if (current == index) current = -1;
    // Tabs behind the removed one move down: with tab 3 selected, removing tab 1 leaves 2
    // selected. This has to come after the test for equality. In the other order, selected tab 2
    // would become 1, match the removed index 1 and lose its selection.
    if (current > index) --current;
  }
  int TabCount() const override { return static_cast<int>(captions.size()); }
  // ASSERT macros need a void function, so a bad index is caught by at(), which throws. A negative
  // index turns into a huge size_t and throws as well.
  std::string TabCaption(int index) const override { return captions.at(static_cast<size_t>(index)); }
  void SetTabCaption(int index, const std::string& caption) override {
    ASSERT_GE(index, 0);
    ASSERT_LT(index, TabCount());
    captions[static_cast<size_t>(index)] = caption;
  }
  int CurrentTab() const override { return current; }
  // Does not report back to the model: OnTabChanged runs from here neither directly nor later, so
  // the model must carry out the tab-changed steps on its own. selections counts just the model's
  // own choices, since Click sets current directly.
  void SetCurrentTab(int index) override {
    ASSERT_GE(index, 0);
    ASSERT_LT(index, TabCount());
    current = index;
    ++selections;
  }
  void SetAddressText(const std::string& text) override { address_text = text; }
  std::string AddressText() const override { return address_text; }
  void SetCaption(const std::string& text) override { caption = text; }
  void SetStatusText(int part, const std::string& text) override { status[part] = text; }

  // Turns the model's TabBrowser pointer back into the fake behind it by comparing addresses.
  // Destroyed browsers are still found; null or an unknown pointer gives null.
  FakeBrowser* Find(const browser::TabBrowser* browser) {
    for (auto& b : browsers) {
      if (b.get() == browser) return b.get();
    }
    return nullptr;
  }

  std::vector<std::unique_ptr<FakeBrowser>> browsers;  // every one ever made, in order
  std::vector<std::string> captions{""};
  int current = 0;
  int selections = 0;
  std::string address_text = browser::kBlankPage;
  std::string caption;
  // A map, so a part that was never written has no entry. That lets ExpectInvariants tell "never
  // written" from "written as empty".
  std::map<int, std::string> status;
  bool refuse_browsers = false;
};

// GoogleTest builds a new fixture for each test, so each starts with one empty tab and no browser.
class TabModelTest : public ::testing::Test {
 protected:
  // The user selects a tab by clicking it.
  void Click(int tab) {
    // The selection moves first and the notice follows, because OnTabChanged reads the new index
    // from the host.
    host.current = tab;
    model.OnTabChanged();
  }
  // Types into the address box and presses Enter.
  void Enter(const std::string& text) {
    host.address_text = text;
    model.OnAddressKeyReleased(browser::kEnterKey);
  }
  // Goes through the model's list, so the index is a tab position. It differs from the position in
  // host.browsers as soon as a tab has been closed or replaced. An index outside the list throws.
  FakeBrowser* Browser(int tab) { return host.Find(model.BrowserList().at(static_cast<size_t>(tab))); }
  // Null before the first page is open, so callers that dereference it need an open page.
  FakeBrowser* Current() { return host.Find(model.CurrentBrowser()); }
  // Opens n pages at start-up and by Enter: tab i shows "http://i/".
  void OpenPages(int n) {
    // Page 0 goes into the existing tab through Start, and the loop adds the others. OpenPages(3)
    // gives tabs 0 to 2 with tab 2 selected; OpenPages(1) never runs the loop.
    host.address_text = "http://0/";
    model.Start();
    for (int i = 1; i < n; ++i) Enter("http://" + std::to_string(i) + "/");
  }

  // What holds after every step once a page is open.
  void ExpectInvariants() {
    // Needs at least one open page, since an empty list is a failure here. A failing ASSERT leaves
    // just this helper and not the test that called it.
    const auto& list = model.BrowserList();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.size(), static_cast<size_t>(host.TabCount()));
    // The range is asserted before the index is used on the list a few lines down.
    ASSERT_GE(model.CurrentTabIndex(), 0);
    ASSERT_LT(static_cast<size_t>(model.CurrentTabIndex()), list.size());
    EXPECT_EQ(list[static_cast<size_t>(model.CurrentTabIndex())], model.CurrentBrowser());
    EXPECT_EQ(host.current, model.CurrentTabIndex());
    int shown = 0;
    for (const auto& b : host.browsers) {
      // Closed browsers stay in host.browsers and may still have shown set from before they were
      // destroyed, so they must not be counted.
      if (b->destroyed) continue;
      EXPECT_TRUE(b.get() == model.CurrentBrowser() || !b->shown);
      shown += b->shown;
    }
    // Catches both a current browser that was never shown and an old one that was not hidden on a
    // switch.
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(Current()->shown);
    for (browser::TabBrowser* b : list) EXPECT_FALSE(host.Find(b)->destroyed);
    // Uses count because operator[] would create the entry it looks for.
    EXPECT_EQ(host.status.count(0), 0u) << "status part 0 is never written";
  }

  FakeHost host;
  // The model keeps using the host it is given here, so host is declared first: it is built before
  // the model and destroyed after it.
  browser::TabModel model{&host, browser::kBlankPage};
};

TEST_F(TabModelTest, StartUpOpensTheTrimmedAddressInTabZeroUntilItsTitleArrives) {
  host.address_text = "  http://example.com/  ";
  model.Start();
  ExpectInvariants();
  ASSERT_EQ(host.browsers.size(), 1u);
  EXPECT_EQ(host.captions, std::vector<std::string>{kLoading});
  EXPECT_EQ(host.selections, 0) << "tab 0 is reused, not selected again";
  EXPECT_EQ(Current()->navigations, std::vector<std::string>{"http://example.com/"});
  EXPECT_TRUE(SameArea(Current()->placed, browser::kDesignPageArea));
  // Still the fake's initial value. Had the tab-changed steps run for tab 0, the caption would be
  // the bare suffix, as it is for a new tab opened with Enter.
  EXPECT_EQ(host.caption, "") << "the caption waits for the first title";

  Current()->title = "示例网站的首页标题";
  model.OnTitleChanged(model.CurrentBrowser(), Current()->title);
  // The tab gets the first 12 bytes of the title, while the window caption below gets all of it.
  EXPECT_EQ(host.captions[0], std::string(Current()->title).substr(0, 12));
  EXPECT_EQ(host.caption, Current()->title + browser::kCaptionSuffix);
  EXPECT_EQ(host.address_text, "http://example.com/");
  ExpectInvariants();
}

TEST_F(TabModelTest, StartUpWithOnlySpacesOpensNothing) {
  host.address_text = "   ";
  model.Start();
  EXPECT_TRUE(host.browsers.empty());
  EXPECT_TRUE(model.BrowserList().empty());
  EXPECT_EQ(model.CurrentBrowser(), nullptr);
  EXPECT_EQ(host.captions, std::vector<std::string>{""});
  EXPECT_FALSE(model.PageOpen());
}

TEST_F(TabModelTest, WhileNoPageIsOpenTabZeroIsReused) {
  host.address_text = "";
  model.Start();
  // Start found an empty box and opened nothing, so tab 0 is still free. This Enter fills it
  // instead of adding a second tab.
  Enter(" http://a/ ");
  ExpectInvariants();
  EXPECT_EQ(host.captions, std::vector<std::string>{kLoading});
  EXPECT_EQ(model.CurrentTabIndex(), 0);
  EXPECT_EQ(Current()->navigations, std::vector<std::string>{"http://a/"});
  EXPECT_TRUE(model.PageOpen());
}

TEST_F(TabModelTest, EnterOpensEveryAddressInANewSelectedTab) {
  OpenPages(1);
  FakeBrowser* first = Current();
  // Gives the first page a title so that the bare suffix expected below shows that the caption was
  // taken from the new browser and not from the one left behind.
  first->title = "第一页";
  Enter("  http://b/ ");
  ExpectInvariants();
  EXPECT_EQ(host.captions, (std::vector<std::string>{kLoading, kLoading}));
  EXPECT_EQ(model.CurrentTabIndex(), 1);
  // One selection for two pages: reusing tab 0 made none, adding tab 1 made one.
  EXPECT_EQ(host.selections, 1);
  EXPECT_FALSE(first->shown);
  EXPECT_EQ(Current()->navigations, std::vector<std::string>{"http://b/"});
  // The tab-changed steps ran before the navigation: the new browser had no
  // address and no title yet.
  EXPECT_EQ(host.address_text, "");
  EXPECT_EQ(host.caption, browser::kCaptionSuffix);

  Enter("http://b/");  // the same address again is another tab
  ExpectInvariants();
  EXPECT_EQ(host.TabCount(), 3);
}

TEST_F(TabModelTest, EnterWithAnEmptyBoxOpensAnEmptyUnnavigatedTab) {
  OpenPages(1);
  // Start ignores a blank box, but Enter still opens a tab once a page is there; it just skips the
  // Navigate call.
  Enter("    ");
  ExpectInvariants();
  EXPECT_EQ(host.TabCount(), 2);
  EXPECT_EQ(host.captions[1], kLoading);
  EXPECT_TRUE(Current()->navigations.empty());
}

TEST_F(TabModelTest, OnlyEnterOpensTheAddress) {
  OpenPages(1);
  host.address_text = "http://typed/";
  for (int key : {10, 32, 65, 0x0D + 1}) model.OnAddressKeyReleased(key);
  EXPECT_EQ(host.TabCount(), 1);
  EXPECT_EQ(host.browsers.size(), 1u);
}

TEST_F(TabModelTest, ATabZeroPageWithAnEmptyTitleIsNotReused) {
  OpenPages(1);
  // Gives tab 0 the same empty caption it had at start-up. Whether tab 0 is free must therefore
  // depend on PageOpen and not on the caption, or the next Enter would take over a page in use.
  model.OnTitleChanged(model.CurrentBrowser(), "");
  ASSERT_EQ(host.captions[0], "");
  EXPECT_TRUE(model.PageOpen());
  FakeBrowser* first = Current();
  Enter("http://b/");
  ExpectInvariants();
  EXPECT_EQ(host.TabCount(), 2);
  EXPECT_FALSE(first->destroyed);
  EXPECT_EQ(model.BrowserList()[0], static_cast<browser::TabBrowser*>(first));
}

TEST_F(TabModelTest, ClickingATabShowsItsBrowserAddressAndTitle) {
  OpenPages(3);
  Browser(0)->title = "零";
  // OpenPages left tab 2 selected, so this is a real switch. The box text and the caption are read
  // from the browser being shown.
  Click(0);
  ExpectInvariants();
  EXPECT_EQ(model.CurrentBrowser(), model.BrowserList()[0]);
  EXPECT_EQ(host.address_text, "http://0/");
  EXPECT_EQ(host.caption, std::string("零") + browser::kCaptionSuffix);
  Click(2);
  ExpectInvariants();
  EXPECT_EQ(host.address_text, "http://2/");
}

TEST_F(TabModelTest, ATabChangeBeforeAnyPageIsIgnored) {
  model.OnTabChanged();
  // Neither 5 nor -1 names a tab. With no browser open, the model must not look either of them up,
  // and its own index stays 0.
  host.current = 5;
  model.OnTabChanged();
  host.current = -1;
  model.OnTabChanged();
  EXPECT_EQ(model.CurrentBrowser(), nullptr);
  EXPECT_EQ(model.CurrentTabIndex(), 0);
}

TEST_F(TabModelTest, RightClickingATabThatIsNotSelectedDoesNothing) {
  OpenPages(3);
  Click(1);
  // Tabs 0 and 2 exist but are not selected, 3 is one past the end and -1 is no tab at all. A
  // right click closes a tab only when it is the selected one.
  for (int tab : {0, 2, 3, -1}) model.OnTabRightButtonReleased(tab);
  ExpectInvariants();
  EXPECT_EQ(host.TabCount(), 3);
  EXPECT_EQ(model.CurrentTabIndex(), 1);
  for (const auto& b : host.browsers) EXPECT_FALSE(b->destroyed);
}

TEST_F(TabModelTest, ClosingAMiddleTabSelectsTheLast) {
  OpenPages(4);
  Click(1);
  FakeBrowser* closed = Current();
  FakeBrowser* last = Browser(3);
  last->title = "末页";
  // All four captions read the same while loading. Distinct ones show which tab was taken out.
  host.captions = {"a", "b", "c", "d"};
  model.OnTabRightButtonReleased(1);
  ExpectInvariants();
  EXPECT_TRUE(closed->destroyed);
  EXPECT_EQ(host.captions, (std::vector<std::string>{"a", "c", "d"}));
  // Removing the selected tab leaves the strip with no selection, so the model must choose one. It
  // takes the last: old tab 3, which is index 2 once tab 1 is gone.
  EXPECT_EQ(model.CurrentTabIndex(), 2);
  EXPECT_EQ(model.CurrentBrowser(), static_cast<browser::TabBrowser*>(last));
  EXPECT_EQ(host.address_text, "http://3/");
  EXPECT_EQ(host.caption, std::string("末页") + browser::kCaptionSuffix);
}

TEST_F(TabModelTest, ClosingTabsOneAfterAnotherKeepsListAndStripTogether) {
  OpenPages(4);
  // Pages 0 1 2 3 become 0 1 2 after closing tab 3, then 1 2 after closing tab 0, then 1 after
  // closing tab 1, which holds page 2 by then.
  const std::vector<int> closes = {3, 0, 1};  // the last, the first, then the last of two
  for (int tab : closes) {
    // A right click closes just the selected tab, so each one is selected first.
    Click(tab);
    FakeBrowser* closed = Current();
    model.OnTabRightButtonReleased(tab);
    ExpectInvariants();
    EXPECT_TRUE(closed->destroyed);
    EXPECT_EQ(model.CurrentTabIndex(), host.TabCount() - 1);
  }
  ASSERT_EQ(host.TabCount(), 1);
  EXPECT_EQ(host.address_text, "http://1/") << "the page of tab 1 is the one left";
}

TEST_F(TabModelTest, ClosingTheOnlyTabReopensAboutBlankInTabZero) {
  OpenPages(1);
  FakeBrowser* first = Current();
  host.captions[0] = "旧标题";
  model.OnTabRightButtonReleased(0);
  ExpectInvariants();
  EXPECT_TRUE(first->destroyed);
  // The old browser is destroyed and a second one made, while the strip keeps its single tab with
  // the caption set back to loading.
  ASSERT_EQ(host.browsers.size(), 2u);
  EXPECT_EQ(host.captions, std::vector<std::string>{kLoading});
  EXPECT_EQ(Current()->navigations, std::vector<std::string>{browser::kBlankPage});
  EXPECT_EQ(model.CurrentTabIndex(), 0);
  EXPECT_TRUE(model.PageOpen());

  // Closing it again does the same, and the next address gets a tab of its own.
  model.OnTabRightButtonReleased(0);
  ExpectInvariants();
  EXPECT_EQ(host.TabCount(), 1);
  Enter("http://next/");
  ExpectInvariants();
  EXPECT_EQ(host.TabCount(), 2);
}

TEST_F(TabModelTest, ClosingTheEmptyStartingTabOpensAboutBlank) {
  host.address_text = "";
  model.Start();
  // No browser exists yet, so there is nothing to destroy: passing null to DestroyBrowser would
  // fail the test. The blank page is opened all the same.
  model.OnTabRightButtonReleased(0);
  ExpectInvariants();
  EXPECT_EQ(Current()->navigations, std::vector<std::string>{browser::kBlankPage});
}

// The rows with six and seven Chinese characters hold only if each takes two bytes in the compiled
// strings: six make exactly 12 bytes, and the seventh is cut off.
TEST(TabCaption, TitlesAreCutAtTwelveBytes) {
  const std::string twelve = "0123456789ab";
  // "a" and six "一" in GBK: the twelfth byte is the lead byte of the sixth.
  const std::string odd = "a\xD2\xBB\xD2\xBB\xD2\xBB\xD2\xBB\xD2\xBB\xD2\xBB";
  const struct {
    std::string title;
    std::string caption;
  } cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"网页", "网页"},
      {twelve, twelve},
      {twelve + "c", twelve},
      {"一二三四五六", "一二三四五六"},
      {"一二三四五六七", "一二三四五六"},
      {odd, odd.substr(0, 12)},
  };
  for (const auto& c : cases) EXPECT_EQ(browser::TabCaptionForTitle(c.title), c.caption) << c.title;
  // One byte for "a" and six pairs make 13. Cutting at 12 keeps "a", five whole pairs and a lone
  // 0xD2. The bytes are written as escapes, so this case does not depend on the source encoding.
  ASSERT_EQ(odd.size(), 13u);
  EXPECT_EQ(browser::TabCaptionForTitle(odd), "a\xD2\xBB\xD2\xBB\xD2\xBB\xD2\xBB\xD2\xBB\xD2")
      << "the cut may split a character";
}

TEST_F(TabModelTest, ATitleFromATabBehindRenamesOnlyThatTab) {
  OpenPages(3);
  Click(2);
  // Kept from the selected tab 2, to show that a title arriving for tab 0 changes neither the
  // window caption nor the address box.
  const std::string caption = host.caption;
  const std::string address = host.address_text;
  Browser(0)->title = "后台标签页的长标题";
  model.OnTitleChanged(model.BrowserList()[0], Browser(0)->title);
  EXPECT_EQ(host.captions, (std::vector<std::string>{std::string("后台标签页的长标题").substr(0, 12), kLoading, kLoading}));
  EXPECT_EQ(host.caption, caption);
  EXPECT_EQ(host.address_text, address);
  ExpectInvariants();
}

TEST_F(TabModelTest, ATitleFromTheSelectedTabSetsCaptionTabAndAddress) {
  OpenPages(2);
  Current()->title = "当前";
  // A title for the selected tab writes the browser's address back into the box, so text typed but
  // not entered is lost.
  host.address_text = "typed but not entered";
  model.OnTitleChanged(model.CurrentBrowser(), "当前");
  EXPECT_EQ(host.captions, (std::vector<std::string>{kLoading, "当前"}));
  EXPECT_EQ(host.caption, std::string("当前") + browser::kCaptionSuffix);
  EXPECT_EQ(host.address_text, "http://1/");
}

TEST_F(TabModelTest, ATitleFromABrowserNoLongerListedIsIgnored) {
  OpenPages(2);
  // The pointer can still be passed after the close because the host keeps the object. The model
  // must look it up in its list before using it.
  browser::TabBrowser* closed = model.CurrentBrowser();
  model.OnTabRightButtonReleased(1);
  const std::vector<std::string> captions = host.captions;
  const std::string caption = host.caption;
  model.OnTitleChanged(closed, "迟到的标题");
  model.OnTitleChanged(nullptr, "无主");
  EXPECT_EQ(host.captions, captions);
  EXPECT_EQ(host.caption, caption);
}

// The percentage is progress * 100 / maximum: 37 of 200 gives 18.5. A result outside 0 to 100
// gives no text at all, which differs from the empty text that clears the status part. Two
// negative numbers can still give a valid share, as -5 of -10 gives 50. INT32_MAX * 100 does not
// fit in 32 bits, so the rows with extreme values rule out plain 32-bit arithmetic.
TEST(Progress, PercentTable) {
  const struct {
    int32_t progress;
    int32_t maximum;
    bool written;
    const char* text;
  } cases[] = {
      {0, 100, true, ""},
      {37, 200, true, "18.5%"},
      {50, 100, true, "50.0%"},
      {100, 100, true, "100.0%"},
      {1, 3, true, "33.3%"},
      {2, 3, true, "66.7%"},
      {1, 1000000000, true, ""},       // 1e-7 %: still counts as nothing
      {2, 1000000000, true, "0.0%"},   // 2e-7 %: something, shown rounded
      {-1, 100, false, nullptr},
      {101, 100, false, nullptr},
      {0, 0, true, ""},                // 0/0 has no value: cleared all the same
      {1, 0, false, nullptr},          // +infinity
      {-1, 0, false, nullptr},         // -infinity
      {0, -5, true, ""},               // -0
      {-5, -10, true, "50.0%"},
      {5, -10, false, nullptr},
      {INT32_MAX, INT32_MAX, true, "100.0%"},
      {INT32_MIN, INT32_MIN, true, "100.0%"},
      {INT32_MAX, 1, false, nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> text = browser::ProgressText(c.progress, c.maximum);
    // Fatal, because the optional is dereferenced just below. In the rows that write nothing,
    // c.text is null and must not be compared.
    ASSERT_EQ(text.has_value(), c.written) << c.progress << "/" << c.maximum;
    if (c.written) {
      EXPECT_EQ(*text, c.text) << c.progress << "/" << c.maximum;
    }
  }
}

TEST_F(TabModelTest, ProgressReportsWritePartTwoOrLeaveIt) {
  OpenPages(1);
  model.OnProgressChanged(37, 200);
  EXPECT_EQ(host.status[browser::kProgressPart], "18.5%");
  model.OnProgressChanged(-1, 100);
  // A value out of range leaves the last text standing; 0 of 0 further down clears it.
  EXPECT_EQ(host.status[browser::kProgressPart], "18.5%");
  model.OnProgressChanged(3, 0);
  EXPECT_EQ(host.status[browser::kProgressPart], "18.5%");
  model.OnProgressChanged(0, 0);
  EXPECT_EQ(host.status[browser::kProgressPart], "");
  model.OnStatusTextChanged("完成");
  EXPECT_EQ(host.status[browser::kStatusTextPart], "完成");
  ExpectInvariants();
}

TEST_F(TabModelTest, AListItemTakesTheCurrentTabThere) {
  model.OnAddressItemSelected("http://nowhere/");  // no browser yet: nothing
  EXPECT_TRUE(host.browsers.empty());
  OpenPages(2);
  Click(0);
  model.OnAddressItemSelected("http://list/");
  ExpectInvariants();
  EXPECT_EQ(host.TabCount(), 2);
  // The address is added to the selected tab's own browser, so the tab count stays at 2 and tab 1
  // sees no navigation.
  EXPECT_EQ(Browser(0)->navigations, (std::vector<std::string>{"http://0/", "http://list/"}));
  EXPECT_EQ(Browser(1)->navigations, std::vector<std::string>{"http://1/"});
}

TEST_F(TabModelTest, ANewWindowGetsTheBrowserOfANewEmptyTab) {
  OpenPages(2);
  Click(0);
  browser::TabBrowser* target = model.OnNewWindowRequested();
  ExpectInvariants();
  EXPECT_EQ(target, model.CurrentBrowser());
  EXPECT_EQ(host.TabCount(), 3);
  EXPECT_EQ(model.CurrentTabIndex(), 2);
  EXPECT_EQ(host.captions[2], kLoading);
  // The browser is handed back without an address. The model makes no Navigate call for it, unlike
  // a tab opened with text in the box.
  EXPECT_TRUE(host.Find(target)->navigations.empty());
}

TEST_F(TabModelTest, ANewWindowBeforeAnyPageTakesTabZero) {
  host.address_text = "";
  model.Start();
  browser::TabBrowser* target = model.OnNewWindowRequested();
  ExpectInvariants();
  // With no page open, a new window follows the same rule as Enter and fills tab 0.
  EXPECT_EQ(host.TabCount(), 1);
  EXPECT_EQ(target, model.BrowserList()[0]);
}

TEST_F(TabModelTest, AWindowThatCannotMakeABrowserKeepsItsTabs) {
  OpenPages(2);
  host.refuse_browsers = true;
  EXPECT_EQ(model.OpenBrowserTab("http://x/"), nullptr);
  // With no new browser to give, the request falls back to the current one, while OpenBrowserTab
  // returns null. The browser has to be obtained before a tab is added or the old page hidden, or
  // the invariants checked next would break.
  EXPECT_EQ(model.OnNewWindowRequested(), model.CurrentBrowser());
  ExpectInvariants();
  EXPECT_EQ(host.TabCount(), 2);
}

TEST_F(TabModelTest, ToolbarButtonsActOnTheCurrentBrowser) {
  // The order of the captions matches the tags below: 1 is back, 2 forward, 3 stop, 4 refresh and
  // 5 home. Tags 0 and 6 lie just outside and do nothing.
  EXPECT_EQ(browser::ToolbarCaptions(), "后退,前进,停止,刷新,主页");
  for (int tag = -1; tag <= 6; ++tag) model.OnToolbarButton(tag);  // no browser yet: nothing
  OpenPages(2);
  Click(0);
  const struct {
    int tag;
    std::vector<std::string> actions;
    std::vector<std::string> navigations;
  } cases[] = {
      {1, {"back"}, {"http://0/"}},
      {2, {"forward"}, {"http://0/"}},
      {3, {"stop"}, {"http://0/"}},
      {4, {"refresh"}, {"http://0/"}},
      {5, {}, {"http://0/", browser::kBlankPage}},
      {0, {}, {"http://0/"}},
      {6, {}, {"http://0/"}},
  };
  for (const auto& c : cases) {
    Browser(0)->actions.clear();
    // Resets the record so that each case starts from the same list. Home then shows up as one
    // more entry, the blank page the fixture gave the model.
    Browser(0)->navigations = {"http://0/"};
    model.OnToolbarButton(c.tag);
    EXPECT_EQ(Browser(0)->actions, c.actions) << c.tag;
    EXPECT_EQ(Browser(0)->navigations, c.navigations) << c.tag;
    EXPECT_TRUE(Browser(1)->actions.empty()) << c.tag;
  }
  EXPECT_EQ(Browser(1)->navigations, std::vector<std::string>{"http://1/"});
}

TEST(TabModel, HomeIsTheStartAddressGivenAtConstruction) {
  FakeHost host;
  // Builds its own model because the fixture's home address is the blank page. Start opens what
  // the box holds; the home button goes to the address given here.
  browser::TabModel model(&host, "http://home/");
  host.address_text = "http://elsewhere/";
  model.Start();
  model.OnToolbarButton(5);
  EXPECT_EQ(host.Find(model.CurrentBrowser())->navigations,
            (std::vector<std::string>{"http://elsewhere/", "http://home/"}));
}

TEST(Layout, ResizeRule) {
  const struct {
    int width, tab_top, tab_height, status_top;
    browser::WindowLayout layout;
  } cases[] = {
      {852, 44, 25, 486, {852, 812, 852, {0, 69, 852, 417}}},
      {1200, 44, 25, 700, {1200, 1160, 1200, {0, 69, 1200, 631}}},
      {40, 44, 25, 69, {40, 0, 40, {0, 69, 40, 0}}},
      // Too small for its controls: sizes stop at 0.
      {30, 44, 25, 50, {30, 0, 30, {0, 69, 30, 0}}},
      {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, {0, 0, 0, {0, INT32_MAX, 0, 0}}},
  };
  for (const auto& c : cases) {
    // For 852, 44, 25, 486 the page starts at 44 + 25 = 69 and is 486 - 69 = 417 high, and the
    // address box is 852 - 40 = 812 wide. At width 30 the box would be -10 and becomes 0. In the
    // last row the tab's top plus height exceeds an int, so the sum must stop at INT32_MAX instead
    // of overflowing.
    const browser::WindowLayout got = browser::LayoutForClientWidth(c.width, c.tab_top, c.tab_height, c.status_top);
    EXPECT_EQ(got.status_width, c.layout.status_width) << c.width;
    EXPECT_EQ(got.address_width, c.layout.address_width) << c.width;
    EXPECT_EQ(got.tab_width, c.layout.tab_width) << c.width;
    EXPECT_TRUE(SameArea(got.page, c.layout.page)) << c.width;
  }
}

TEST_F(TabModelTest, ResizingPlacesEveryBrowserAndNewOnesFollow) {
  OpenPages(3);
  // The address box is 1000 - 40 = 960 wide, and the page is 600 - 69 = 531 high.
  const browser::WindowLayout layout = model.OnResized(1000, 44, 25, 600);
  EXPECT_EQ(layout.address_width, 960);
  const browser::PageArea area{0, 69, 1000, 531};
  EXPECT_TRUE(SameArea(model.page_area(), area));
  for (int tab = 0; tab < 3; ++tab) EXPECT_TRUE(SameArea(Browser(tab)->placed, area)) << tab;
  Enter("http://later/");
  // A browser made after the resize gets the stored area, not the design area used before the
  // first one.
  EXPECT_TRUE(SameArea(Current()->placed, area));
  ExpectInvariants();
}

// Many steps in a fixed pseudo-random order, the invariants checked after each.
TEST_F(TabModelTest, InvariantsHoldThroughAMixOfSteps) {
  OpenPages(1);
  // A fixed seed makes each run take the same steps, so the step number in a failure message leads
  // back to the same state.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    // Unsigned arithmetic wraps by definition, which this generator relies on. The result is taken
    // from the upper 16 bits because the low bits of such a sequence repeat after few steps.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 500; ++step) {
    // Read anew at each step, since steps add and remove tabs. It is at least 1, as closing the
    // last tab reopens one, so next(tabs) never divides by zero.
    const int tabs = host.TabCount();
    switch (next(7)) {
      case 0: Enter(next(2) ? "http://x/" : ""); break;
      case 1: Click(static_cast<int>(next(static_cast<uint32_t>(tabs)))); break;
      // Picks any tab, so it often hits one that is not selected and must change nothing. The next
      // case always closes the selected tab.
      case 2: model.OnTabRightButtonReleased(static_cast<int>(next(static_cast<uint32_t>(tabs)))); break;
      case 3: model.OnTabRightButtonReleased(model.CurrentTabIndex()); break;
      case 4: model.OnNewWindowRequested(); break;
      case 5: {
        browser::TabBrowser* b = model.BrowserList()[next(static_cast<uint32_t>(tabs))];
        model.OnTitleChanged(b, next(2) ? "" : "一个很长很长的标题");
        break;
      }
      // Draws tags 0 to 6, so the two values without a button are covered too.
      default: model.OnToolbarButton(static_cast<int>(next(7))); break;
    }
    // A fatal failure inside the helper would only end the helper. The wrapper also ends this
    // test, so later steps do not index into a list that is already broken.
    ASSERT_NO_FATAL_FAILURE(ExpectInvariants()) << "step " << step;
  }
}

}  // namespace
