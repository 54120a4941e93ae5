// What the main program hands each page window it hosts: the program
// directory (for the settings file and the page's folders), the skin's
// button pictures and the one button-bar builder. Pages take these from
// their creator and reach for nothing process-wide.
#pragma once

#include <string>

#include "core/skin.h"
#include "ui/button_bar.h"

namespace core {

struct PageContext {
  std::wstring program_directory;
  const SkinImages* skin = nullptr;
  ui::ButtonBarBuilder* button_bars = nullptr;
};

}  // namespace core
