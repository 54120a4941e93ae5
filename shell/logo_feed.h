// The about page's wall of logos: once the window has been activated and
// the update check has the feed article, the logo feed reads it, brings the
// cache in "\set\logo" up to date on a worker and then lays out 2 x 6 cells
// copied from 图片框_logo1; a press on a cell opens its address.
#pragma once

#include <string>

#include "ui/form.h"

namespace shell {

// `feed_article`: the feed page's article, as the update check read it.
void RunLogoFeed(ui::Form& main, const ui::PictureBox& cell_template, const std::string& feed_article);

// Hands a web address to the user's browser; anything but an http:// or
// https:// address that cannot add arguments is not opened.
void OpenAddress(const std::string& address);

}  // namespace shell
