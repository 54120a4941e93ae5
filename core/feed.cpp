#include "core/feed.h"

#include <iterator>

#include "core/fetch_text.h"
#include "core/update_command.h"
#include "ui/gbk.h"

namespace core {

namespace {

constexpr char kArticleStart[] = "文章开始";
constexpr char kArticleEnd[] = "文章结束";

const std::string_view kOpenableSchemes[] = {"http://", "https://"};

}  // namespace

std::string FeedArticle(const std::string& page) { return ExtractBetween(page, kArticleStart, kArticleEnd, false); }

std::string FeedField(const std::string& article, const std::string& name) {
  return ExtractBetween(article, name + "[", "]" + name, false);
}

UpdateFeed ReadUpdateFeed(const std::string& article) {
  return {FeedField(article, "最新版本"), FeedField(article, "公告"), FeedField(article, "官方"),
          FeedField(article, "下载地址")};
}

std::string UpdateStatusText(const UpdateFeed& feed) {
  return "最新版本：" + feed.version + "  当前版本：" + kOwnVersion + "  公告：" + feed.notice;
}

bool OffersUpdate(const std::string& version) { return !version.empty() && version != kOwnVersion; }

std::string UpdateQuestionText(const std::string& version) {
  return std::string("当前版本:") + kOwnVersion + "\r\n最新版本:" + version + "\r\n是否更新";
}

std::wstring UpdaterArgument(const std::wstring& program_path, const std::wstring& official_address,
                             const std::wstring& download_address) {
  return EncodeUpdateFields({kUpdaterCaption, kUpdaterLinkText, official_address, program_path, download_address,
                             kUpdaterDoneMessage, kUpdaterRestart});
}

std::wstring UpdaterCommandLine(const std::wstring& updater_path, const std::wstring& argument) {
  return L"\"" + updater_path + L"\" " + argument;
}

bool IsOpenableAddress(std::string_view address) {
  bool scheme = false;
  for (std::string_view s : kOpenableSchemes)
    scheme = scheme || (address.size() > s.size() && ui::GbkMatchesAt(address, 0, s, true));
  if (!scheme) return false;
  for (char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F || c == '"') return false;
  }
  return true;
}

std::vector<std::string> SplitFeedList(const std::string& text) { return ui::Split(text, '|'); }

LogoFeed ReadLogoFeed(const std::string& article) {
  LogoFeed feed;
  feed.ad_logo_text = FeedField(article, "广告LOGO");
  feed.ad_logos = SplitFeedList(feed.ad_logo_text);
  feed.ad_addresses = SplitFeedList(FeedField(article, "广告LOGO地址"));
  feed.placeholder_logo = FeedField(article, "期待LOGO");
  feed.placeholder_address = FeedField(article, "期待地址");
  return feed;
}

std::string AdLogoFile(size_t n) { return std::to_string(n) + ".gif"; }

LogoCachePlan PlanLogoCache(const LogoFeed& feed, const LogoCacheState& cache) {
  LogoCachePlan plan;
  // A new placeholder address replaces the cached image; an unchanged one
  // uses it, or, when it is gone, downloads it without caching it again.
  if (cache.placeholder_list != feed.placeholder_logo)
    plan.placeholder = {feed.placeholder_logo, kPlaceholderFile};
  else if (cache.placeholder_cached)
    plan.placeholder_from_cache = true;
  else
    plan.placeholder = {feed.placeholder_logo, ""};
  plan.placeholder_list = feed.placeholder_logo;

  const bool list_changed = cache.ad_list != feed.ad_logo_text;
  for (size_t i = 0; i < feed.ad_logos.size(); ++i) {
    const bool cached = i < cache.ad_cached.size() && cache.ad_cached[i];
    const std::string file = AdLogoFile(i + 1);
    if (list_changed || !cached) plan.ad_downloads.push_back({feed.ad_logos[i], file});
    plan.cell_files.push_back(file);
  }
  plan.ad_list = feed.ad_logo_text;
  return plan;
}

std::vector<LogoCell> LayOutLogoWall(int template_left, int template_top, size_t picture_count,
                                     const std::vector<std::string>& ad_addresses,
                                     const std::string& placeholder_address) {
  std::vector<LogoCell> cells;
  for (int row = 0; row < kLogoRows; ++row) {
    for (int column = 0; column < kLogoColumns; ++column) {
      LogoCell cell;
      cell.left = template_left + column * kLogoColumnStep;
      cell.top = template_top + row * kLogoRowStep;
      const size_t j = cells.size();
      if (j < ad_addresses.size()) {
        cell.picture = j < picture_count ? static_cast<int>(j) : -1;
        cell.address = ad_addresses[j];
      } else {
        cell.address = placeholder_address;
      }
      cells.push_back(cell);
    }
  }
  return cells;
}

}  // namespace core
