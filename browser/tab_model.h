// sievo's tabs without windows: which browser belongs to which tab, what a
// new address, a closed tab, a title, a status text or a progress report
// changes, what the toolbar does and where the pages go when the window is
// resized. The window owns the real tab strip, browser controls, address box
// and status bar and reaches them for the model through BrowserWindowHost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace browser {

// Where the pages lie in the window's client area, in pixels.
struct PageArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The page area as the window is designed, until the first resize says more.
constexpr PageArea kDesignPageArea{0, 70, 112, 106};

constexpr char kCaptionSuffix[] = " -WEB抓包浏览器 - Tavel科技";
constexpr char kLoadingCaption[] = "加载中..";
constexpr char kBlankPage[] = "about:blank";
// A tab shows at most this many bytes of its page's title.
constexpr size_t kTabTitleBytes = 12;
// Status bar parts: part 0 stays as the window made it.
constexpr int kStatusTextPart = 1;
constexpr int kProgressPart = 2;
// The key whose release in the address box opens the typed address.
constexpr int kEnterKey = 13;

// One tab's browser as the model sees it (the window wraps a WebBrowser
// control). The window creates and destroys them.
class TabBrowser {
 public:
  virtual ~TabBrowser() = default;
  virtual void Navigate(const std::string& address) = 0;
  virtual void Show(bool show) = 0;
  virtual void Place(const PageArea& area) = 0;
  virtual std::string Address() const = 0;
  virtual std::string Title() const = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void Stop() = 0;
  virtual void Refresh() = 0;
};

// What the model needs of the window: browsers, the tab strip's headers, and
// the texts of the address box, the caption and the status bar.
class BrowserWindowHost {
 public:
  virtual ~BrowserWindowHost() = default;
  // A new, hidden browser with the event wiring every browser shares;
  // nullptr when none can be made.
  virtual TabBrowser* CreateBrowser() = 0;
  virtual void DestroyBrowser(TabBrowser* browser) = 0;
  // Appends a tab and returns its index; the current tab does not change.
  virtual int AddTab(const std::string& caption) = 0;
  virtual void RemoveTab(int index) = 0;
  virtual int TabCount() const = 0;
  virtual std::string TabCaption(int index) const = 0;
  virtual void SetTabCaption(int index, const std::string& caption) = 0;
  virtual int CurrentTab() const = 0;
  // Selects a tab without raising the tab-changed event: the model runs its
  // own steps after it.
  virtual void SetCurrentTab(int index) = 0;
  virtual void SetAddressText(const std::string& text) = 0;
  virtual std::string AddressText() const = 0;
  virtual void SetCaption(const std::string& text) = 0;
  virtual void SetStatusText(int part, const std::string& text) = 0;
};

// The sizes the resize rule gives the window's controls.
struct WindowLayout {
  int status_width = 0;
  int address_width = 0;
  int tab_width = 0;
  PageArea page;
};

// The resize rule: status bar and tab strip as wide as the client area, the
// address box 40 pixels short of it, the pages filling the band between the
// tab strip and the status bar. Sizes that would be negative are 0.
// `dpi` scales the designed margins (the address box ends 40 designed pixels
// before the right edge).
WindowLayout LayoutForClientWidth(int client_width, int tab_top, int tab_height, int status_top, int dpi = 96);

// The first kTabTitleBytes bytes of a title, cut as bytes: a double-byte
// character at the cut loses its second byte.
std::string TabCaptionForTitle(std::string_view title);

// The window caption while a page with this title is shown.
std::string WindowCaptionForTitle(std::string_view title);

// What the progress part shows for a load progress report: "" near 0,
// "18.5%" up to 100, nothing (the part is left as it is) otherwise.
std::optional<std::string> ProgressText(int32_t progress, int32_t maximum);

// The text without the spaces at its ends.
std::string TrimSpaces(std::string_view text);

// The toolbar's captions in tag order, comma-separated, for BuildButtonRow.
std::string ToolbarCaptions();

class TabModel {
 public:
  // start_address is the address box's initial text, where "主页" goes.
  TabModel(BrowserWindowHost* host, std::string start_address);
  TabModel(const TabModel&) = delete;
  TabModel& operator=(const TabModel&) = delete;

  // Opens the address box's text, spaces trimmed, unless nothing is left.
  void Start();

  // Opens a tab with a new browser, shown and selected, navigated to address
  // unless it is empty. While no page is open, tab 0 takes it; otherwise a
  // tab "加载中.." is appended. Returns the new browser (nullptr and no change
  // when the window could not make one).
  TabBrowser* OpenBrowserTab(const std::string& address);

  // The user selected a tab (and the model's own selections): the browser of
  // the window's current tab becomes CurrentBrowser, the only one shown.
  void OnTabChanged();
  // The right mouse button was released over a tab: only the selected tab
  // closes. The last tab to go is reopened on "about:blank".
  void OnTabRightButtonReleased(int tab);
  // A page asked for a new window: the browser of a new, empty tab, to be
  // handed the request.
  TabBrowser* OnNewWindowRequested();
  // A browser's page has a new title.
  void OnTitleChanged(const TabBrowser* source, const std::string& title);
  void OnStatusTextChanged(const std::string& text);
  void OnProgressChanged(int32_t progress, int32_t maximum);
  // A key was released in the address box; Enter opens its text in a new tab.
  void OnAddressKeyReleased(int key_code);
  // An address was picked from the address box's list: the current tab goes there.
  void OnAddressItemSelected(const std::string& item_text);
  // Toolbar button n (1 to 5, in the order of ToolbarCaptions) was clicked.
  void OnToolbarButton(int n);
  // The window's client area changed: every browser moves to the new page
  // area. Returns the sizes for the window's own controls.
  WindowLayout OnResized(int client_width, int tab_top, int tab_height, int status_top, int dpi = 96);

  // One browser per tab, in tab order, once a page has been opened.
  const std::vector<TabBrowser*>& BrowserList() const { return browsers_; }
  int CurrentTabIndex() const { return current_index_; }
  TabBrowser* CurrentBrowser() const { return current_; }
  // Whether tab 0 holds a page; a page whose title is empty leaves the tab's
  // caption empty, so the caption cannot tell.
  bool PageOpen() const { return !browsers_.empty(); }
  const PageArea& page_area() const { return page_area_; }
  const std::string& start_address() const { return start_address_; }

 private:
  void HideAll();
  int IndexOf(const TabBrowser* browser) const;

  BrowserWindowHost* host_;
  std::string start_address_;
  std::vector<TabBrowser*> browsers_;
  int current_index_ = 0;
  TabBrowser* current_ = nullptr;
  PageArea page_area_ = kDesignPageArea;
};

}  // namespace browser
