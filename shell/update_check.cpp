#include "shell/update_check.h"

#include <windows.h>

#include "core/feed.h"
#include "core/page_fetcher.h"
#include "core/settings.h"
#include "shell/app_state.h"
#include "ui/dialogs.h"
#include "ui/text.h"

namespace shell {

std::string FeedPageAddress(const std::wstring& program_directory) {
  return core::ReadIniValue(core::StartIniPath(program_directory), "更新", "地址");
}

void FetchFeedPage(ui::Form& main, std::function<void(const std::string& page)> arrived) {
  const std::string address = FeedPageAddress(core::ProgramDirectory());
  main.RunInBackground(
      [address] { return address.find_first_not_of(" \t") == std::string::npos ? "" : core::FetchPageText(address); },
      [arrived = std::move(arrived)](const std::string& page) { arrived(page); });
}

void ApplyFeedPage(HWND owner, ui::Control& status_line, const std::string& page) {
  AppState& app = App();
  app.feed_article = core::FeedArticle(page);
  const core::UpdateFeed feed = core::ReadUpdateFeed(app.feed_article);

  // No version means no feed: asking to update to nothing helps no one.
  if (core::OffersUpdate(feed.version) &&
      ui::ShowMessage(owner, core::UpdateQuestionText(feed.version), core::kUpdateQuestionCaption,
                      MB_YESNO | MB_ICONINFORMATION) == IDYES)
    StartUpdater(core::FeedField(app.feed_article, "下载地址"), feed.official_address);
  status_line.set_text(core::UpdateStatusText(feed));
}

void StartUpdater(const std::string& download_address, const std::string& official_address) {
  const std::wstring dir = core::ProgramDirectory();
  const std::wstring updater = dir + L"\\update.exe";
  const std::wstring argument =
      core::UpdaterArgument(dir + L"\\" + core::ProgramFileName(), ui::Wide(official_address), ui::Wide(download_address));
  std::wstring command = core::UpdaterCommandLine(updater, argument);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(updater.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace shell
