// Process-wide state of Korrin: made at program entry before the first window
// and released by the one exit clean-up.
#pragma once

#include <string>
#include <vector>

#include "core/skin.h"
#include "ui/button_bar.h"
#include "ui/controls.h"

namespace shell {

// How far the start has come: the main window shows when it is built and
// the feed page is there, or a second after the start; the logo wall is
// built when the window was activated and the feed page is there.
struct StartUp {
  bool built = false;
  bool shown = false;
  bool feed_known = false;
  bool activated = false;
  bool logo_feed_run = false;
};

struct AppState {
  std::vector<ui::Control*> page_boxes;   // page n is page_boxes[n - 1]
  std::vector<ui::Control*> nav_buttons;  // button n shows page n
  core::SkinImages skin;
  ui::ButtonBarBuilder button_bar_builder;
  // The feed page as the update check read it; the logo feed reads the
  // article again at first activation.
  std::string feed_article;
  std::string official_address;
  std::string download_address;
  // The about page's placeholder logo: what its cells open and show.
  std::string placeholder_address;
  ui::Bytes placeholder_image;
  StartUp start;
};

// Made by CreateAppState at entry; valid until the exit clean-up.
AppState& App();
void CreateAppState();
void ReleaseAppState();

}  // namespace shell
