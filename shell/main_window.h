// Korrin's main window: borderless and skinned, a title strip with its own
// title-bar buttons, the navigation bar of five picture buttons and the five
// page boxes that host the home page, the capture, tools and spy windows and
// the about page.
#pragma once

#include "ui/form.h"

namespace shell {

// Loads the main window and shows it: its created handler starts the update
// check on a worker and loads the skin; the window shows before the feed
// answers (its question, if it asks one, comes over the shown window), and
// the hosted windows are built after, a step at a time.
ui::Form* LoadMainWindow();

// The home page address: Start.ini [首页] 地址, else the welcome page shipped
// in the program directory.
std::wstring HomePageAddress(const std::wstring& program_directory);

}  // namespace shell
