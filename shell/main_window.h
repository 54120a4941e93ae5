// Korrin's main window: borderless and skinned, a title strip with its own
// title-bar buttons, the navigation bar of five picture buttons and the five
// page boxes that host the home page, the capture, tools and spy windows and
// the about page.
#pragma once

#include "ui/form.h"

// Loads the main window: creates it hidden, runs its created handler (which
// loads the skin and the hosted windows) and shows it.
ui::Form* LoadMainWindow();

// The home page address: Start.ini [首页] 地址, else the welcome page shipped
// in the program directory.
std::string HomePageAddress(const std::string& program_directory);
