// The update check at start-up: reads the feed page named in Start.ini,
// keeps its article for the logo feed, writes the versions and the notice
// into the status line, and on the user's yes starts the updater.
#pragma once

#include <string>

#include "ui/form.h"

// Start.ini [更新] 地址: the feed page. Empty (as shipped) sends no request.
std::string FeedPageAddress(const std::string& program_directory);

// Runs once from the main window's created handler, while the window is
// still hidden, so the question shows before the window does.
void CheckForUpdate(ui::Form& main);

// Starts update.exe from the program directory with the seven fields; does
// not wait for it. A start that fails is not told.
void StartUpdater(const std::string& download_address, const std::string& official_address);
