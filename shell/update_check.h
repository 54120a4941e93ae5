// The update check at start-up: reads the feed page named in Start.ini,
// hands its article back for the logo feed, writes the versions and the notice
// into the status line, and on the user's yes starts the updater.
#pragma once

#include <functional>
#include <string>

#include "ui/form.h"

namespace shell {

// Start.ini [更新] 地址: the feed page. Empty (as shipped) sends no request.
std::string FeedPageAddress(const std::wstring& program_directory);

// Fetches the feed page that Start.ini names on a thread of its own; on the
// main window's thread, arrived(page) follows, with an empty page when the
// address is blank or the fetch fails.
void FetchFeedPage(ui::Form& main, std::function<void(const std::string& page)> arrived);

// What the feed page says: asks whether to update when it offers another
// version (and starts the updater on yes), over `owner`, and writes the
// versions and the notice into the status line. Answers the feed's
// article, which the logo wall reads later.
std::string ApplyFeedPage(HWND owner, ui::Control& status_line, const std::string& page);

// Starts update.exe from the program directory with the seven fields; does
// not wait for it. A start that fails is not told.
void StartUpdater(const std::string& download_address, const std::string& official_address);

}  // namespace shell
