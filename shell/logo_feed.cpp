#include "shell/logo_feed.h"

#include <windows.h>
#include <shellapi.h>

#include "core/feed.h"
#include "core/page_fetcher.h"
#include "core/settings.h"
#include "ui/dpi.h"
#include "ui/files.h"
#include "ui/text.h"

namespace shell {

namespace {

// An image of the feed, as received; empty when the download fails. An
// empty address asks no server: it reads as a failed download.
ui::Bytes Download(const std::string& address) {
  if (address.empty()) return {};
  return core::FetchPage(core::FetchRequest(address));
}

// A file of the cache folder; the cache's own names are plain ASCII.
std::wstring CacheFile(const std::wstring& folder, const std::string& name) { return folder + ui::Wide(name); }

std::string ReadText(const std::wstring& path) {
  const ui::Bytes bytes = ui::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::wstring& path, const std::string& text) {
  ui::WriteFileBytes(path, ui::Bytes(text.begin(), text.end()));
}

core::LogoCacheState ReadCacheState(const std::wstring& folder, size_t ad_count) {
  core::LogoCacheState cache;
  cache.ad_list = ReadText(CacheFile(folder, core::kAdListFile));
  cache.placeholder_list = ReadText(CacheFile(folder, core::kPlaceholderListFile));
  cache.placeholder_cached = ui::FileExists(CacheFile(folder, core::kPlaceholderFile));
  for (size_t n = 1; n <= ad_count; ++n) cache.ad_cached.push_back(ui::FileExists(CacheFile(folder, core::AdLogoFile(n))));
  return cache;
}

// Brings the cache up to date as planned, on a worker: the downloads, the
// files and the lists. Returns the placeholder image.
ui::Bytes UpdateCache(const std::wstring& folder, const core::LogoCachePlan& plan) {
  ui::Bytes placeholder;
  if (plan.placeholder_from_cache) {
    placeholder = ui::ReadFileBytes(CacheFile(folder, core::kPlaceholderFile));
  } else {
    placeholder = Download(plan.placeholder.address);
    if (!plan.placeholder.file.empty()) ui::WriteFileBytes(CacheFile(folder, plan.placeholder.file), placeholder);
  }
  WriteText(CacheFile(folder, core::kPlaceholderListFile), plan.placeholder_list);
  for (const core::LogoDownload& ad : plan.ad_downloads) ui::WriteFileBytes(CacheFile(folder, ad.file), Download(ad.address));
  WriteText(CacheFile(folder, core::kAdListFile), plan.ad_list);
  return placeholder;
}

// A failed download leaves an empty file, and a server may send anything:
// what is no picture shows the placeholder instead (or nothing, when that
// is no picture either), never a broken one.
ui::Picture CellPicture(const std::wstring& file, const ui::Picture& placeholder) {
  if (file.empty()) return placeholder;
  ui::Picture picture(ui::ReadFileBytes(file));
  return picture.empty() ? placeholder : picture;
}

// `placeholder_image` and `placeholder_address` are what a cell without a
// logo of its own shows and opens.
void BuildLogoWall(const ui::PictureBox& cell_template, const std::wstring& folder,
                   const std::vector<std::string>& cell_files, const std::vector<std::string>& ad_addresses,
                   const ui::Bytes& placeholder_image, const std::string& placeholder_address) {
  const ui::Picture placeholder(placeholder_image);
  // The wall is laid out in designed pixels and shown at the window's DPI.
  const int dpi = cell_template.dpi();
  for (const core::LogoCell& cell :
       core::LayOutLogoWall(ui::Unscale(cell_template.left(), dpi), ui::Unscale(cell_template.top(), dpi),
                            cell_files.size(), ad_addresses, placeholder_address)) {
    auto* copy = static_cast<ui::PictureBox*>(cell_template.Copy());
    if (!copy) continue;
    copy->Move(ui::Scale(cell.left, dpi), ui::Scale(cell.top, dpi), cell_template.width(), cell_template.height());
    copy->tag = cell.address;
    const std::wstring file = cell.picture >= 0 ? CacheFile(folder, cell_files[static_cast<size_t>(cell.picture)]) : L"";
    copy->SetPicture(CellPicture(file, placeholder));
    copy->Show(true);
  }
}

// The test seam: when the environment names a file in KORRIN_OPEN_LOG, the
// address is appended there (one line each) instead of being opened, so
// tests see what a click would open without starting a browser. Nothing
// else changes with it.
bool RecordedInsteadOfOpened(const std::string& address) {
  wchar_t log[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"KORRIN_OPEN_LOG", log, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  const std::string line = address + "\r\n";
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
  return true;
}

}  // namespace

void RunLogoFeed(ui::Form& main, const ui::PictureBox& cell_template, const std::string& feed_article) {
  const std::wstring folder = core::ProgramDirectory() + L"\\set\\logo\\";
  const core::LogoFeed feed = core::ReadLogoFeed(feed_article);
  const core::LogoCachePlan plan = core::PlanLogoCache(feed, ReadCacheState(folder, feed.ad_logos.size()));
  // The pictures arrive on a worker; the wall is built when all are there.
  main.RunInBackground([folder, plan] { return UpdateCache(folder, plan); },
                       [&cell_template, folder, cells = plan.cell_files, ads = feed.ad_addresses,
                        placeholder_address = feed.placeholder_address](const ui::Bytes& placeholder) {
                         BuildLogoWall(cell_template, folder, cells, ads, placeholder, placeholder_address);
                       });
}

void OpenAddress(const std::string& address) {
  if (!core::IsOpenableAddress(address) || RecordedInsteadOfOpened(address)) return;
  // The address is the file to open, never part of a command line: the
  // shell gives it to the browser registered for its scheme as one piece.
  const std::wstring file = ui::Wide(address);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExW(&info);
}

}  // namespace shell
