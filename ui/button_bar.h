// Builds the tab bars and toolbars of every window: one copy of a hidden
// template button per comma-separated caption, laid side by side from the
// template's place and tagged "1", "2", ... in order. The copies keep the
// template's handlers, so one clicked handler serves a whole bar and tells
// its buttons apart by the tag of the button that raised the event.
#pragma once

#include <windows.h>

#include <string_view>

#include "ui/controls.h"

namespace ui {

class ButtonBarBuilder {
 public:
  void BuildButtonRow(const SkinButton& button_template, std::string_view captions, const Bytes& normal_picture,
                      const Bytes& hot_picture, const Bytes& disabled_picture, COLORREF normal_text_colour,
                      COLORREF hot_text_colour, COLORREF focus_text_colour);

  // The same, stacking the copies downwards.
  void BuildButtonColumn(const SkinButton& button_template, std::string_view captions,
                         const Bytes& normal_picture, const Bytes& hot_picture,
                         const Bytes& disabled_picture, COLORREF normal_text_colour, COLORREF hot_text_colour,
                         COLORREF focus_text_colour);

 private:
  enum class Direction { Across, Down };
  static void Build(Direction direction, const SkinButton& button_template, std::string_view captions,
                    const Bytes& normal_picture, const Bytes& hot_picture, const Bytes& disabled_picture,
                    COLORREF normal_text_colour, COLORREF hot_text_colour, COLORREF focus_text_colour);
};

}  // namespace ui
