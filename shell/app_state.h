// Process-wide state of Korrin: made at program entry before the first window
// and released by the one exit clean-up.
#pragma once

#include <string>
#include <vector>

#include "shell/button_bar.h"
#include "ui/controls.h"

// The skin images named by the skin file; empty when missing.
struct SkinImages {
  ui::Bytes button_normal;       // SkinButtonNormal
  ui::Bytes button_hot;          // SkinButtonHot
  ui::Bytes button_pressed;      // SkinButtonPressed
  ui::Bytes toolbar_background;  // SkinToolbarBackground
  ui::Bytes tool_settings;       // SkinToolSettings
  ui::Bytes border;              // SkinBorder
  ui::Bytes status_bar;          // SkinStatusBar
};

struct AppState {
  std::vector<ui::Control*> page_boxes;   // page n is page_boxes[n - 1]
  std::vector<ui::Control*> nav_buttons;  // button n shows page n
  SkinImages skin;
  std::string feed_article;               // kept by the update check for the logo feed
  std::string placeholder_address;
  ui::Bytes placeholder_image;
  ButtonBarBuilder button_bar_builder;
};

// Made by CreateAppState at entry; valid until the exit clean-up.
AppState& App();
void CreateAppState();
void ReleaseAppState();
