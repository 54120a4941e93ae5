// The about page's wall of logos: at first activation the logo feed reads
// the feed article the update check kept, brings the cache in "\set\logo"
// up to date and lays out 2 x 6 cells copied from 图片框_logo1; a press on a
// cell opens its address.
#pragma once

#include <string>

#include "ui/form.h"

void RunLogoFeed(ui::Form& main);

// Hands a web address to the user's browser; anything but an http:// or
// https:// address that cannot add arguments is not opened.
void OpenAddress(const std::string& address);
