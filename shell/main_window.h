// Korrin's main window: borderless and skinned, a title strip with its own
// title-bar buttons, the navigation bar of five picture buttons and the five
// page boxes that host the home page, the capture, tools and spy windows and
// the about page.
#pragma once

#include "ui/form.h"

namespace shell {

// Loads the main window: creates it hidden and runs its created handler,
// which starts the update check and loads the skin and the hosted windows.
// The window shows once the feed page is there or a second after the start,
// whichever is first, from the message loop.
ui::Form* LoadMainWindow();

// The home page address: Start.ini [首页] 地址, else the welcome page shipped
// in the program directory.
std::wstring HomePageAddress(const std::wstring& program_directory);

}  // namespace shell
