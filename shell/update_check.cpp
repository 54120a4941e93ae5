/*
 * Fetches the feed page named in the settings and acts on it. FetchFeedPage hands the page to its
 * callback; ApplyFeedPage takes such a page, asks about an offered version and, on yes, has
 * StartUpdater launch update.exe from the program directory.
 */
#include "shell/update_check.h"

#include <windows.h>

#include "core/feed.h"
#include "core/page_fetcher.h"
#include "core/settings.h"
#include "core/start_program.h"
#include "ui/dialogs.h"
#include "ui/text.h"

namespace shell {

std::string FeedPageAddress(const std::wstring& program_directory) {
  return core::ReadIniValue(core::StartIniPath(program_directory), "更新", "地址");
}

void FetchFeedPage(ui::Form& main, std::function<void(const std::string& page)> arrived) {
  const std::string address = FeedPageAddress(core::ProgramDirectory());
  // The address is read before the work starts and copied into it. A blank one makes no request,
  // yet `arrived` still gets an empty page.
  main.RunInBackground(
      [address] { return address.find_first_not_of(" \t") == std::string::npos ? "" : core::FetchPageText(address); },
      [arrived = std::move(arrived)](const std::string& page) { arrived(page); });
}

std::string ApplyFeedPage(HWND owner, ui::Control& status_line, const std::string& page) {
  std::string article = core::FeedArticle(page);
  const core::UpdateFeed feed = core::ReadUpdateFeed(article);

  // No version means no feed: asking to update to nothing helps no one.
  if (core::OffersUpdate(feed.version) &&
      ui::ShowMessage(owner, core::UpdateQuestionText(feed.version), core::kUpdateQuestionCaption,
                      MB_YESNO | MB_ICONINFORMATION) == IDYES)
    StartUpdater(core::FeedField(article, "下载地址"), feed.official_address);
  status_line.set_text(core::UpdateStatusText(feed));
  return article;
}

void StartUpdater(const std::string& download_address, const std::string& official_address) {
  const std::wstring dir = core::ProgramDirectory();
  const std::wstring updater = dir + L"\\update.exe";
  // The argument carries the full path of the running program and both addresses, converted to
  // wide text.
  const std::wstring argument =
      core::UpdaterArgument(dir + L"\\" + core::ProgramFileName(), ui::Wide(official_address), ui::Wide(download_address));
  core::StartProgram(updater, core::UpdaterCommandLine(updater, argument), core::ShowAs::kNormal);
}

}  // namespace shell
