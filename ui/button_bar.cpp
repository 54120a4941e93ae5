#include "ui/button_bar.h"

#include <string>

namespace ui {

void ButtonBarBuilder::BuildButtonRow(const SkinButton& button_template, std::string_view captions,
                                      const Bytes& normal_picture, const Bytes& hot_picture,
                                      const Bytes& disabled_picture, COLORREF normal_text_colour,
                                      COLORREF hot_text_colour, COLORREF focus_text_colour) {
  Build(Direction::Across, button_template, captions, normal_picture, hot_picture, disabled_picture,
        normal_text_colour, hot_text_colour, focus_text_colour);
}

void ButtonBarBuilder::BuildButtonColumn(const SkinButton& button_template, std::string_view captions,
                                         const Bytes& normal_picture, const Bytes& hot_picture,
                                         const Bytes& disabled_picture, COLORREF normal_text_colour,
                                         COLORREF hot_text_colour, COLORREF focus_text_colour) {
  Build(Direction::Down, button_template, captions, normal_picture, hot_picture, disabled_picture, normal_text_colour,
        hot_text_colour, focus_text_colour);
}

void ButtonBarBuilder::Build(Direction direction, const SkinButton& button_template, std::string_view captions,
                             const Bytes& normal_picture, const Bytes& hot_picture,
                             const Bytes& disabled_picture, COLORREF normal_text_colour, COLORREF hot_text_colour,
                             COLORREF focus_text_colour) {
  // Decoded once, shared by every copy.
  const Picture normal(normal_picture), hot(hot_picture), disabled(disabled_picture);
  const int left = button_template.left(), top = button_template.top();
  const int width = button_template.width(), height = button_template.height();
  int i = 1;
  for (const std::string& caption : Split(captions, ',')) {
    auto* copy = static_cast<SkinButton*>(button_template.Copy());
    if (!copy) break;
    copy->Show(true);
    if (direction == Direction::Across)
      copy->Move(left + width * (i - 1), top, width, height);
    else
      copy->Move(left, top + height * (i - 1), width, height);
    copy->set_text(caption);
    copy->normal_picture = normal;
    copy->hot_picture = hot;
    copy->disabled_picture = disabled;
    copy->normal_text_colour = normal_text_colour;
    copy->hot_text_colour = hot_text_colour;
    copy->focus_text_colour = focus_text_colour;
    copy->tag = std::to_string(i);
    copy->Redraw();
    ++i;
  }
}

}  // namespace ui
