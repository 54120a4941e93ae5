// The feed page's article and fields, the update check's texts and the
// updater's command line, the addresses that may be opened, and the logo
// feed's cache decisions and wall. Plain functions: this test builds natively too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/feed.h"
#include "core/update_command.h"
#include "updater/update_job.h"

namespace {

using Strings = std::vector<std::string>;

// An end marker ahead of the start marker does not count, so the search for the end begins behind
// the start. The text between comes back untrimmed, and a missing start or a missing end both give
// an empty string.
TEST(FeedArticle, IsTheTextBetweenTheFirstStartAndTheNextEnd) {
  EXPECT_EQ(core::FeedArticle("head 文章结束 文章开始 body 文章结束 tail 文章结束"), " body ");
  EXPECT_EQ(core::FeedArticle("文章开始 never closed"), "");
  EXPECT_EQ(core::FeedArticle("<html>nothing here</html>"), "");
  EXPECT_EQ(core::FeedArticle(""), "");
}

// A field is written as name[value]name. 广告LOGO地址 begins with 广告LOGO and stands first here, so a
// search for the bare name would stop at the wrong field; the opening bracket has to follow the
// name directly.
TEST(FeedField, ReadsFieldsInAnyOrderAndNamesThatStartAlike) {
  const std::string article =
      "广告LOGO地址[http://a/1|http://a/2]广告LOGO地址 最新版本[1.09]最新版本"
      "广告LOGO[http://i/1.gif|http://i/2.gif]广告LOGO 公告[新年快乐]公告";
  EXPECT_EQ(core::FeedField(article, "广告LOGO"), "http://i/1.gif|http://i/2.gif");
  EXPECT_EQ(core::FeedField(article, "广告LOGO地址"), "http://a/1|http://a/2");
  EXPECT_EQ(core::FeedField(article, "最新版本"), "1.09");
  EXPECT_EQ(core::FeedField(article, "公告"), "新年快乐");
  EXPECT_EQ(core::FeedField(article, "官方"), "") << "missing";
  // Without the closing bracket and repeated name nothing is returned, not even the part that was
  // read.
  EXPECT_EQ(core::FeedField("官方[http://x", "官方"), "") << "unclosed";
  EXPECT_EQ(core::FeedField("官方[http://x]官方", "官方"), "http://x");
}

TEST(UpdateCheck, StatusLineReadsVersionOwnVersionAndNotice) {
  core::UpdateFeed feed = core::ReadUpdateFeed("最新版本[1.08]最新版本公告[新版发布]公告");
  // The second number is the program's own version, not a feed value, so these expected texts
  // change whenever that version does.
  EXPECT_EQ(core::UpdateStatusText(feed), "最新版本：1.08  当前版本：1.08  公告：新版发布");
  // An empty feed keeps every label and leaves only its own values blank.
  EXPECT_EQ(core::UpdateStatusText(core::ReadUpdateFeed("")), "最新版本：  当前版本：1.08  公告：");
}

// Versions are compared as text for being different, not for being newer: 1.07 is offered to a
// 1.08 program, and a single stray space makes 1.08 count as another version. Only an empty
// version, as an unread feed gives, is held back.
TEST(UpdateCheck, AsksForAnyGivenVersionButOwnAndNeverForNone) {
  struct Case {
    const char* version;
    bool asks;
  } const cases[] = {
      {"1.08", false}, {"1.07", true}, {"1.09", true}, {" 1.08", true}, {"1.08 ", true}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(core::OffersUpdate(c.version), c.asks) << "[" << c.version << "]";
}

TEST(UpdateCheck, QuestionNamesBothVersionsOnLinesOfTheirOwn) {
  // The parameter is the feed's version and appears second; the program's own comes first.
  EXPECT_EQ(core::UpdateQuestionText("1.07"), "当前版本:1.08\r\n最新版本:1.07\r\n是否更新");
}

// The order is caption, link text, link address, program path, download address, closing message
// and restart flag. With each space turned into <?>, the whole text can travel as one unquoted
// argument.
TEST(UpdaterArgument, JoinsTheSevenFieldsAndMarksEverySpace) {
  const std::wstring argument = core::UpdaterArgument(L"C:\\Program Files\\Korrin\\Korrin.exe", L"http://example.com/a b",
                                                L"http://example.com/new.zip");
  EXPECT_EQ(argument,
            L"Korrin自动更新程序<#>如果更新不了,请直接到官方下载,点击进入<#>http://example.com/a<?>b<#>"
            L"C:\\Program<?>Files\\Korrin\\Korrin.exe<#>http://example.com/new.zip<#>更新完成<#>真");
}

// What Korrin writes is what the updater reads, spaces in the folder and
// characters that GBK has not (ö, 한글) included.
TEST(UpdaterArgument, IsReadBackByTheUpdaterFieldForField) {
  const std::wstring program = L"C:\\Users\\J\u00f6rg\\新 文件夹\\\ud55c\uae00\\Korrin.exe";
  const std::wstring command =
      core::UpdaterCommandLine(L"C:\\Users\\J\u00f6rg\\新 文件夹\\\ud55c\uae00\\update.exe",
                         core::UpdaterArgument(program, L"http://example.com/官 方", L"http://example.com/get new.zip"));
  // The line is split as a started program would see it, then parsed, so quoting, the <#> joints
  // and the <?> marks are all undone in one round trip.
  updater::ParsedJob parsed = updater::ParseUpdateArguments(core::SplitArguments(command));
  // The job's fields are worth comparing only once the line was accepted, so a refusal stops the
  // test here.
  ASSERT_EQ(parsed.verdict, updater::JobVerdict::Accepted);
  EXPECT_EQ(parsed.job.caption, L"Korrin自动更新程序");
  EXPECT_EQ(parsed.job.link_text, L"如果更新不了,请直接到官方下载,点击进入");
  EXPECT_EQ(parsed.job.link_address, L"http://example.com/官 方");
  EXPECT_EQ(parsed.job.program_path, program);
  EXPECT_EQ(parsed.job.download_address, L"http://example.com/get new.zip");
  EXPECT_EQ(parsed.job.done_message, L"更新完成");
  EXPECT_TRUE(parsed.job.Restarts());
  // The package kind is not among the seven fields sent; it agrees with the ending of the download
  // address.
  EXPECT_EQ(parsed.job.package_kind, L".zip");
}

// Only the program path gets quotes. The argument is passed bare, which relies on its spaces
// having been marked beforehand.
TEST(UpdaterCommandLine, QuotesThePathAndLeavesTheArgumentAsItIs) {
  EXPECT_EQ(core::UpdaterCommandLine(L"C:\\Program Files\\K\\update.exe", L"a<?>b<#>c"),
            L"\"C:\\Program Files\\K\\update.exe\" a<?>b<#>c");
}

// The scheme is matched without regard to case and something must follow it. Spaces, quotes and
// control characters, 0x7F included, are refused wherever they stand, while bytes beyond ASCII
// pass.
TEST(IsOpenableAddress, TakesOnlyWebAddressesThatCannotAddArguments) {
  struct Case {
    const char* address;
    bool openable;
  } const cases[] = {
      {"http://example.com/", true},
      {"https://example.com/a?b=c&d=e#f", true},
      {"HTTP://EXAMPLE.COM/", true},
      {"http://example.com/广告", true},
      {"http://", false},
      {"", false},
      {"file:///C:/Windows/notepad.exe", false},
      {"C:\\Windows\\notepad.exe", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/", false},
      {" http://example.com/", false},
      {"http://example.com/\" --evil", false},
      {"http://example.com/a b", false},
      {"http://example.com/\r\nx", false},
      {"http://example.com/\tx", false},
      {"http://example.com/\x7f", false},
  };
  // The brackets in the failure message make leading and trailing blanks visible.
  for (const auto& c : cases) EXPECT_EQ(core::IsOpenableAddress(c.address), c.openable) << "[" << c.address << "]";
}

// Each bar closes an entry, and what is left after the last bar is added only if it is not empty:
// "|" gives one empty entry, "a|b|" gives two. Empty entries in the middle stay, so later ones
// keep their positions.
TEST(SplitFeedList, SplitsAtBarsBetweenCharactersAndATrailingBarAddsNothing) {
  struct Case {
    std::string text;
    Strings entries;
  } const cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a|b|c", {"a", "b", "c"}},
      {"a|b|", {"a", "b"}},
      {"|a", {"", "a"}},
      {"a||b", {"a", "", "b"}},
      {"|", {""}},
      // 0x7C, the bar, is the second byte of this double-byte character.
      {"a\x81\x7c|b", {"a\x81\x7c", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(core::SplitFeedList(c.text), c.entries) << "[" << c.text << "]";
}

TEST(ReadLogoFeed, TakesTheFourLogoFields) {
  core::LogoFeed feed = core::ReadLogoFeed(
      "广告LOGO[http://i/1.gif|http://i/2.gif|]广告LOGO广告LOGO地址[http://a/1|http://a/2]广告LOGO地址"
      "期待LOGO[http://i/mr.gif]期待LOGO期待地址[http://me/]期待地址");
  // The raw text keeps its trailing bar although the parsed list has just two entries; this raw
  // form is what the cache stores and compares.
  EXPECT_EQ(feed.ad_logo_text, "http://i/1.gif|http://i/2.gif|");
  EXPECT_EQ(feed.ad_logos, (Strings{"http://i/1.gif", "http://i/2.gif"}));
  EXPECT_EQ(feed.ad_addresses, (Strings{"http://a/1", "http://a/2"}));
  EXPECT_EQ(feed.placeholder_logo, "http://i/mr.gif");
  EXPECT_EQ(feed.placeholder_address, "http://me/");
}

// ---- The logo cache

core::LogoFeed ThreeAds() {
  return core::ReadLogoFeed(
      "广告LOGO[http://i/1.gif|http://i/2.gif|http://i/3.gif]广告LOGO"
      "广告LOGO地址[http://a/1|http://a/2|http://a/3]广告LOGO地址"
      "期待LOGO[http://i/mr.gif]期待LOGO期待地址[http://me/]期待地址");
}

// The cache as the feed leaves it.
core::LogoCacheState Complete(const core::LogoFeed& feed) {
  // The values are set by position: ad list text, placeholder address, placeholder file present,
  // then one flag for each ad.
  return {feed.ad_logo_text, feed.placeholder_logo, true, std::vector<bool>(feed.ad_logos.size(), true)};
}

// Keeps the order of the downloads, so comparing with the feed's list checks sequence as well as
// content.
Strings Addresses(const std::vector<core::LogoDownload>& downloads) {
  Strings addresses;
  for (const auto& d : downloads) addresses.push_back(d.address);
  return addresses;
}

TEST(LogoCache, AnEmptyCacheDownloadsEveryImageAndKeepsThem) {
  const core::LogoFeed feed = ThreeAds();
  core::LogoCachePlan plan = core::PlanLogoCache(feed, {});
  EXPECT_FALSE(plan.placeholder_from_cache);
  EXPECT_EQ(plan.placeholder.address, "http://i/mr.gif");
  EXPECT_EQ(plan.placeholder.file, "mr.gif");
  ASSERT_EQ(plan.ad_downloads.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(plan.ad_downloads[i].address, feed.ad_logos[i]);
    // Files are named by position counted from one, not by the address: index 0 is stored as
    // 1.gif.
    EXPECT_EQ(plan.ad_downloads[i].file, std::to_string(i + 1) + ".gif");
  }
  EXPECT_EQ(plan.cell_files, (Strings{"1.gif", "2.gif", "3.gif"}));
  EXPECT_EQ(plan.ad_list, feed.ad_logo_text);
  EXPECT_EQ(plan.placeholder_list, "http://i/mr.gif");
}

TEST(LogoCache, AnUnchangedFeedWithACompleteCacheDownloadsNothing) {
  const core::LogoFeed feed = ThreeAds();
  core::LogoCachePlan plan = core::PlanLogoCache(feed, Complete(feed));
  EXPECT_TRUE(plan.placeholder_from_cache);
  EXPECT_TRUE(plan.ad_downloads.empty());
  // The cells still name every file when none is downloaded, since they are filled from the cache.
  EXPECT_EQ(plan.cell_files, (Strings{"1.gif", "2.gif", "3.gif"}));
}

TEST(LogoCache, AMissingAdFileIsDownloadedAgainAlone) {
  const core::LogoFeed feed = ThreeAds();
  core::LogoCacheState cache = Complete(feed);
  // Flag 1 belongs to the second ad, hence 2.gif below.
  cache.ad_cached[1] = false;
  core::LogoCachePlan plan = core::PlanLogoCache(feed, cache);
  ASSERT_EQ(plan.ad_downloads.size(), 1u);
  EXPECT_EQ(plan.ad_downloads[0].address, "http://i/2.gif");
  EXPECT_EQ(plan.ad_downloads[0].file, "2.gif");
  EXPECT_TRUE(plan.placeholder_from_cache);
}

TEST(LogoCache, AChangedAdListDownloadsEveryAd) {
  const core::LogoFeed feed = ThreeAds();
  core::LogoCacheState cache = Complete(feed);
  // The list is compared as a whole. The first two addresses are unchanged and all three files are
  // flagged present, yet every ad is fetched again, because a file's name tells only its position.
  cache.ad_list = "http://i/1.gif|http://i/2.gif";
  EXPECT_EQ(Addresses(core::PlanLogoCache(feed, cache).ad_downloads), feed.ad_logos);
}

TEST(LogoCache, TheCachedPlaceholderServesOnlyWhileItsAddressStays) {
  const core::LogoFeed feed = ThreeAds();
  core::LogoCacheState moved = Complete(feed);
  moved.placeholder_list = "http://old/mr.gif";
  core::LogoCachePlan plan = core::PlanLogoCache(feed, moved);
  EXPECT_FALSE(plan.placeholder_from_cache);
  EXPECT_EQ(plan.placeholder.address, "http://i/mr.gif");
  EXPECT_EQ(plan.placeholder.file, "mr.gif");

  // Same address, but the file is gone: downloaded and used, not cached.
  core::LogoCacheState gone = Complete(feed);
  gone.placeholder_cached = false;
  plan = core::PlanLogoCache(feed, gone);
  EXPECT_FALSE(plan.placeholder_from_cache);
  EXPECT_EQ(plan.placeholder.address, "http://i/mr.gif");
  EXPECT_EQ(plan.placeholder.file, "");
}

TEST(LogoCache, AnUnreachableFeedEmptiesTheListsAndThePlaceholder) {
  // The empty placeholder address differs from the cached one, so this takes the changed-address
  // path, which is why a file name is still given.
  core::LogoCachePlan plan = core::PlanLogoCache(core::ReadLogoFeed(""), Complete(ThreeAds()));
  EXPECT_TRUE(plan.ad_downloads.empty());
  EXPECT_TRUE(plan.cell_files.empty());
  EXPECT_EQ(plan.ad_list, "");
  EXPECT_EQ(plan.placeholder_list, "");
  EXPECT_FALSE(plan.placeholder_from_cache);
  EXPECT_EQ(plan.placeholder.address, "");
  EXPECT_EQ(plan.placeholder.file, "mr.gif") << "overwritten with what the empty address gives";
}

// ---- The wall

TEST(LogoWall, TwelveCellsRowByRowThreeAdsThenPlaceholders) {
  std::vector<core::LogoCell> cells = core::LayOutLogoWall(8, 8, 3, {"http://a/1", "http://a/2", "http://a/3"}, "http://me/");
  ASSERT_EQ(cells.size(), 12u);
  // Columns are 103 apart, so the sixth starts at 8 + 5 * 103 = 523; the second row lies 36 below
  // the first, at 44.
  const int xs[] = {8, 111, 214, 317, 420, 523};
  for (size_t j = 0; j < 12; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(cells[j].left, xs[j % 6]);
    EXPECT_EQ(cells[j].top, j < 6 ? 8 : 44);
    if (j < 3) {
      // The picture is a zero-based index into the ad logos, and -1 stands for the placeholder.
      EXPECT_EQ(cells[j].picture, static_cast<int>(j));
      EXPECT_EQ(cells[j].address, "http://a/" + std::to_string(j + 1));
    } else {
      EXPECT_EQ(cells[j].picture, -1);
      EXPECT_EQ(cells[j].address, "http://me/");
    }
  }
}

TEST(LogoWall, AnAdAddressWithoutALogoShowsThePlaceholderAndOpensTheAd) {
  // One logo but two addresses: the second cell keeps its own link and borrows only the
  // placeholder's picture.
  std::vector<core::LogoCell> cells = core::LayOutLogoWall(0, 0, 1, {"http://a/1", "http://a/2"}, "http://me/");
  EXPECT_EQ(cells[0].picture, 0);
  EXPECT_EQ(cells[1].picture, -1);
  EXPECT_EQ(cells[1].address, "http://a/2");
  EXPECT_EQ(cells[2].address, "http://me/");
}

TEST(LogoWall, ShowsAtMostTwelveAdsAndNoLogoWithoutAnAddress) {
  Strings many;
  // Fourteen ads are more than the wall holds; the last two are dropped, so cell 11 shows the
  // twelfth.
  for (int i = 1; i <= 14; ++i) many.push_back("http://a/" + std::to_string(i));
  std::vector<core::LogoCell> cells = core::LayOutLogoWall(0, 0, 14, many, "http://me/");
  ASSERT_EQ(cells.size(), 12u);
  EXPECT_EQ(cells[11].address, "http://a/12");
  EXPECT_EQ(cells[11].picture, 11);

  // Five logos with one address: the addresses decide how many cells are ads, so cell 1 is a plain
  // placeholder in both picture and link.
  cells = core::LayOutLogoWall(0, 0, 5, {"http://a/1"}, "http://me/");
  EXPECT_EQ(cells[1].picture, -1) << "a logo beyond the addresses is not shown";
  EXPECT_EQ(cells[1].address, "http://me/");
}

}  // namespace
