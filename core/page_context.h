// What the main program hands each page window it hosts: the program
// directory (for the settings file and the page's folders), the skin's
// button pictures and the one button-bar builder. Pages take these from
// their creator and reach for nothing process-wide.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/skin.h"
#include "ui/button_bar.h"
#include "ui/form.h"

namespace core {

struct PageContext {
  std::wstring program_directory;
  const SkinImages* skin = nullptr;
  ui::ButtonBarBuilder* button_bars = nullptr;
};

// The rest of a page's building, a step each (a button bar, say).
using PageSteps = std::vector<std::function<void()>>;

// How a hosted page window is built, a piece at a time, so that its
// creator never holds its thread for a whole page: the window (hidden and
// without a border), the controls of its table, added one after the other,
// then `finish`, which makes the page's object on the finished form and
// answers the rest of its building as steps. Korrin places the window into
// its page box afterwards.
struct PageRecipe {
  const ui::FormDef* form;
  const ui::ControlDef* controls;
  size_t control_count;
  PageSteps (*finish)(ui::Form& form, const PageContext& context);
};

// The whole page at once: for whoever may wait (tests, tools).
ui::Form* BuildPage(const PageRecipe& recipe, const PageContext& context);

}  // namespace core
