// What the whole of Korrin shares (the skin, the bar builder, the feed's
// article), made at program entry before the first window and released by
// the one exit clean-up. Pages keep their own state.
#pragma once

#include <string>
#include <vector>

#include "core/skin.h"
#include "ui/button_bar.h"
#include "ui/controls.h"

namespace shell {

struct AppState {
  core::SkinImages skin;
  ui::ButtonBarBuilder button_bar_builder;
  // The feed page as the update check read it; the logo feed reads the
  // article again at first activation.
  std::string feed_article;
};

// Made by CreateAppState at entry; valid until the exit clean-up.
AppState& App();
void CreateAppState();
void ReleaseAppState();

}  // namespace shell
