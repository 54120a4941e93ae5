// Builds the tab bars and toolbars of every window: one copy of a hidden
// template button per comma-separated caption, laid side by side from the
// template's place and tagged "1", "2", ... in order. The copies keep the
// template's handlers, so one clicked handler can serve a whole bar; the
// builder also hands the copies back, in order, so a bar's buttons can
// have a handler each.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "ui/controls.h"

namespace ui {

// How the buttons of a bar look: their pictures (an empty one: none), which
// every copy shares with whatever else shows the same picture, and the
// colours of their captions.
struct BarStyle {
  Picture normal_picture;
  Picture hot_picture;
  Picture disabled_picture;
  COLORREF normal_text = RGB(54, 110, 156);
  COLORREF hot_text = RGB(255, 0, 0);
  COLORREF focus_text = RGB(255, 0, 0);
};

class ButtonBarBuilder {
 public:
  std::vector<SkinButton*> BuildButtonRow(const SkinButton& button_template, std::string_view captions,
                                          const BarStyle& style);
  // The same, stacking the copies downwards.
  std::vector<SkinButton*> BuildButtonColumn(const SkinButton& button_template, std::string_view captions,
                                             const BarStyle& style);

 private:
  enum class Direction { Across, Down };
  static std::vector<SkinButton*> Build(Direction direction, const SkinButton& button_template,
                                        std::string_view captions, const BarStyle& style);
};

}  // namespace ui
