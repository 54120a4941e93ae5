// The feed page the maker publishes: its article and named fields, what the
// update check shows and asks, the updater's command line, and the logo
// feed's cache decisions and wall. Plain C++ without the platform, so every
// build shares it and it can be fuzzed natively; the main program does the
// fetching, the files and the windows. Texts are GBK.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/version.h"

namespace core {

// This program's version, compared as text with the feed's; the version
// resources carry the same (core/version.h).
constexpr char kOwnVersion[] = KORRIN_VERSION_TEXT;

// The article: the text between the first "文章开始" and the next "文章结束".
std::string FeedArticle(const std::string& page);
// The value of a field written as name + "[" + value + "]" + name; empty
// when the field is missing or unclosed.
std::string FeedField(const std::string& article, const std::string& name);

// ---- Update check

struct UpdateFeed {
  std::string version;           // 最新版本
  std::string notice;            // 公告
  std::string official_address;  // 官方
  std::string download_address;  // 下载地址
};
UpdateFeed ReadUpdateFeed(const std::string& article);

// "最新版本：<version>  当前版本：1.08  公告：<notice>"
std::string UpdateStatusText(const UpdateFeed& feed);
// Whether to offer the update: a version is given and differs from ours.
// An empty version (the feed unreachable, or the field missing) asks nothing.
bool OffersUpdate(const std::string& version);
// The question: "当前版本:1.08" CR LF "最新版本:<version>" CR LF "是否更新".
std::string UpdateQuestionText(const std::string& version);
constexpr char kUpdateQuestionCaption[] = "Tavel提示";

// The text after the updater's path: its seven fields in the update
// command line's encoding (core/update_command.h). program_path is the
// running program's full path, to be ended and started again; the
// addresses are the feed's. UTF-16, as the command line is.
std::wstring UpdaterArgument(const std::wstring& program_path, const std::wstring& official_address,
                             const std::wstring& download_address);
// The updater's path in double quotes, so a folder with a space cannot be
// read as a shorter program, then one space and the argument unchanged.
std::wstring UpdaterCommandLine(const std::wstring& updater_path, const std::wstring& argument);
// The updater's fixed fields: window caption, hyperlink text, the message
// when done and the restart flag.
constexpr wchar_t kUpdaterCaption[] = L"Korrin自动更新程序";
constexpr wchar_t kUpdaterLinkText[] = L"如果更新不了,请直接到官方下载,点击进入";
constexpr wchar_t kUpdaterDoneMessage[] = L"更新完成";
constexpr wchar_t kUpdaterRestart[] = L"真";

// ---- Opening addresses

// Whether an address from the network may be handed to the system to open:
// only http:// and https:// addresses (scheme in any letter case) with
// something after the scheme, and without double quotes, spaces or control
// characters, which a browser's command line could read as more arguments.
bool IsOpenableAddress(std::string_view address);

// ---- Logo feed

// The list of a field split at "|" (between characters: the second byte of
// a double-byte character is never a separator); an empty text gives no
// entry and a "|" at the very end adds none.
std::vector<std::string> SplitFeedList(const std::string& text);

struct LogoFeed {
  std::string ad_logo_text;                // 广告LOGO, as written: the cache compares it whole
  std::vector<std::string> ad_logos;       // its image addresses
  std::vector<std::string> ad_addresses;   // 广告LOGO地址: the click addresses, in the same order
  std::string placeholder_logo;            // 期待LOGO: one image address
  std::string placeholder_address;         // 期待地址: one click address
};
LogoFeed ReadLogoFeed(const std::string& article);

// The cache folder's files, named relative to "\set\logo".
constexpr char kAdListFile[] = "load.txt";
constexpr char kPlaceholderListFile[] = "load_q.txt";
constexpr char kPlaceholderFile[] = "mr.gif";
// n + ".gif" for the n-th ad logo, n from 1.
std::string AdLogoFile(size_t n);

// What the cache holds before the feed runs.
struct LogoCacheState {
  std::string ad_list;           // text of load.txt, empty when missing
  std::string placeholder_list;  // text of load_q.txt, empty when missing
  bool placeholder_cached = false;        // mr.gif exists
  std::vector<bool> ad_cached;            // [n - 1]: n.gif exists; missing entries count as absent
};

// One image to download; file names the cache file the bytes are written
// to, empty when they are only kept in memory.
struct LogoDownload {
  std::string address;
  std::string file;
};

// What the logo feed does with the cache, in this order: the placeholder
// image (downloaded, or read from mr.gif), the ad downloads, then the two
// list files written. An ad list that changed downloads every ad; an
// unchanged one only the ads whose file is missing. A failed download
// still writes its (empty) file, which later runs use as it is.
struct LogoCachePlan {
  bool placeholder_from_cache = false;  // read mr.gif; else download `placeholder`
  LogoDownload placeholder;
  std::vector<LogoDownload> ad_downloads;
  std::vector<std::string> cell_files;  // the ad logos' cache files, in list order
  std::string ad_list;                  // written to load.txt
  std::string placeholder_list;         // written to load_q.txt
};
LogoCachePlan PlanLogoCache(const LogoFeed& feed, const LogoCacheState& cache);

// The wall on the about page: 2 rows of 6 cells from the template's place,
// 103 pixels apart across and 36 down, row by row.
constexpr int kLogoRows = 2;
constexpr int kLogoColumns = 6;
constexpr int kLogoColumnStep = 103;
constexpr int kLogoRowStep = 36;

struct LogoCell {
  int left = 0;
  int top = 0;
  // Index into the cell pictures, or -1 for the placeholder image: a cell
  // with an ad address beyond the ad logos shows the placeholder too.
  int picture = -1;
  std::string address;  // what a click opens
};
// Cell j shows ad j when the feed names an ad address j (at most twelve ads
// show); every other cell the placeholder with the placeholder address.
std::vector<LogoCell> LayOutLogoWall(int template_left, int template_top, size_t picture_count,
                                     const std::vector<std::string>& ad_addresses,
                                     const std::string& placeholder_address);

}  // namespace core
