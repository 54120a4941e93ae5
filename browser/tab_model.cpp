#include "browser/tab_model.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <utility>

namespace browser {

namespace {

struct ToolbarButton {
  const char* caption;
  void (*act)(TabBrowser& browser, const std::string& home);
};

// Tag n is row n - 1.
const ToolbarButton kToolbar[] = {
    {"后退", [](TabBrowser& b, const std::string&) { b.GoBack(); }},
    {"前进", [](TabBrowser& b, const std::string&) { b.GoForward(); }},
    {"停止", [](TabBrowser& b, const std::string&) { b.Stop(); }},
    {"刷新", [](TabBrowser& b, const std::string&) { b.Refresh(); }},
    {"主页", [](TabBrowser& b, const std::string& home) { b.Navigate(home); }},
};

// Percentages this close to 0 count as nothing loaded; the upper bound has
// the same slack so that rounding cannot hide 100%.
constexpr double kProgressSlack = 0.0000001;

// Client coordinates are small, but the window passes what it is given:
// sums are taken wide and brought back into range, so no input overflows.
int ToInt(int64_t value) {
  constexpr int64_t kMin = std::numeric_limits<int>::min();
  constexpr int64_t kMax = std::numeric_limits<int>::max();
  return static_cast<int>(value < kMin ? kMin : value > kMax ? kMax : value);
}

int ClampedSize(int64_t size) { return ToInt(size < 0 ? 0 : size); }

}  // namespace

WindowLayout LayoutForClientWidth(int client_width, int tab_top, int tab_height, int status_top, int dpi) {
  const int64_t page_top = int64_t{tab_top} + tab_height;
  WindowLayout layout;
  layout.status_width = ClampedSize(client_width);
  layout.address_width = ClampedSize(int64_t{client_width} - int64_t{40} * dpi / 96);
  layout.tab_width = ClampedSize(client_width);
  layout.page.left = 0;
  layout.page.top = ToInt(page_top);
  layout.page.width = ClampedSize(client_width);
  layout.page.height = ClampedSize(int64_t{status_top} - page_top);
  return layout;
}

std::string TabCaptionForTitle(std::string_view title) {
  return std::string(title.substr(0, kTabTitleBytes));
}

std::string WindowCaptionForTitle(std::string_view title) { return std::string(title) + kCaptionSuffix; }

std::optional<std::string> ProgressText(int32_t progress, int32_t maximum) {
  // 0 of 0 reads as nothing loaded; any other progress of 0 has no percentage.
  if (maximum == 0) return progress == 0 ? std::optional<std::string>("") : std::nullopt;
  const double percent = progress * 100.0 / maximum;
  if (std::fabs(percent) <= kProgressSlack) return std::string();
  if (percent > kProgressSlack && percent <= 100.0 + kProgressSlack) {
    char text[16];
    std::snprintf(text, sizeof(text), "%.1f%%", percent);
    return std::string(text);
  }
  return std::nullopt;
}

std::string TrimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string ToolbarCaptions() {
  std::string captions;
  for (const ToolbarButton& button : kToolbar) {
    if (!captions.empty()) captions += ',';
    captions += button.caption;
  }
  return captions;
}

TabModel::TabModel(BrowserWindowHost* host, std::string start_address)
    : host_(host), start_address_(std::move(start_address)) {}

void TabModel::Start() {
  const std::string address = TrimSpaces(host_->AddressText());
  if (!address.empty()) OpenBrowserTab(address);
}

TabBrowser* TabModel::OpenBrowserTab(const std::string& address) {
  // Made before the others are hidden, so a window that cannot make one
  // keeps showing what it showed.
  TabBrowser* browser = host_->CreateBrowser();
  if (!browser) return nullptr;
  const bool page_open = PageOpen();
  HideAll();
  // Listed before its tab is selected: the tab-changed steps look it up there.
  browsers_.push_back(browser);
  current_ = browser;
  browser->Place(page_area_);
  browser->Show(true);
  if (page_open) {
    current_index_ = host_->AddTab(kLoadingCaption);
    host_->SetCurrentTab(current_index_);
    OnTabChanged();
  } else {
    current_index_ = 0;
    host_->SetTabCaption(0, kLoadingCaption);
  }
  if (!address.empty()) current_->Navigate(address);
  return browser;
}

void TabModel::OnTabChanged() {
  const int index = host_->CurrentTab();
  // No page open yet, or a tab the list does not know: nothing to show.
  if (index < 0 || static_cast<size_t>(index) >= browsers_.size()) return;
  current_index_ = index;
  current_ = browsers_[static_cast<size_t>(index)];
  HideAll();
  current_->Show(true);
  host_->SetAddressText(current_->Address());
  host_->SetCaption(WindowCaptionForTitle(current_->Title()));
}

void TabModel::OnTabRightButtonReleased(int tab) {
  if (tab != current_index_) return;
  if (current_) {
    host_->DestroyBrowser(current_);
    browsers_.erase(browsers_.begin() + current_index_);
    current_ = nullptr;
  }
  if (host_->TabCount() < 2) {
    // The list is empty now, so tab 0 counts as free and is reused.
    OpenBrowserTab(kBlankPage);
    return;
  }
  host_->RemoveTab(current_index_);
  host_->SetCurrentTab(host_->TabCount() - 1);
  OnTabChanged();
}

TabBrowser* TabModel::OnNewWindowRequested() {
  OpenBrowserTab("");
  return current_;
}

void TabModel::OnTitleChanged(const TabBrowser* source, const std::string& title) {
  const int index = IndexOf(source);
  if (index < 0) return;
  // A page in a tab behind the selected one only renames its own tab.
  if (source != current_) {
    host_->SetTabCaption(index, TabCaptionForTitle(title));
    return;
  }
  host_->SetCaption(WindowCaptionForTitle(current_->Title()));
  host_->SetTabCaption(current_index_, TabCaptionForTitle(title));
  host_->SetAddressText(current_->Address());
}

void TabModel::OnStatusTextChanged(const std::string& text) { host_->SetStatusText(kStatusTextPart, text); }

void TabModel::OnProgressChanged(int32_t progress, int32_t maximum) {
  if (const std::optional<std::string> text = ProgressText(progress, maximum)) {
    host_->SetStatusText(kProgressPart, *text);
  }
}

void TabModel::OnAddressKeyReleased(int key_code) {
  if (key_code == kEnterKey) OpenBrowserTab(TrimSpaces(host_->AddressText()));
}

void TabModel::OnAddressItemSelected(const std::string& item_text) {
  if (current_) current_->Navigate(item_text);
}

void TabModel::OnToolbarButton(int tag) {
  if (!current_ || tag < 1 || static_cast<size_t>(tag) > std::size(kToolbar)) return;
  kToolbar[tag - 1].act(*current_, start_address_);
}

WindowLayout TabModel::OnResized(int client_width, int tab_top, int tab_height, int status_top, int dpi) {
  const WindowLayout layout = LayoutForClientWidth(client_width, tab_top, tab_height, status_top, dpi);
  page_area_ = layout.page;
  for (TabBrowser* browser : browsers_) browser->Place(page_area_);
  return layout;
}

void TabModel::HideAll() {
  for (TabBrowser* browser : browsers_) browser->Show(false);
}

int TabModel::IndexOf(const TabBrowser* browser) const {
  for (size_t i = 0; i < browsers_.size(); ++i) {
    if (browsers_[i] == browser) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace browser
