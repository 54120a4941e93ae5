#include "ui/button_bar.h"

#include <string>

namespace ui {

std::vector<SkinButton*> ButtonBarBuilder::BuildButtonRow(const SkinButton& button_template, std::string_view captions,
                                                          const BarStyle& style) {
  return Build(Direction::Across, button_template, captions, style);
}

std::vector<SkinButton*> ButtonBarBuilder::BuildButtonColumn(const SkinButton& button_template,
                                                             std::string_view captions, const BarStyle& style) {
  return Build(Direction::Down, button_template, captions, style);
}

std::vector<SkinButton*> ButtonBarBuilder::Build(Direction direction, const SkinButton& button_template,
                                                 std::string_view captions, const BarStyle& style) {
  // Decoded once, shared by every copy.
  const Picture &normal = style.normal_picture, &hot = style.hot_picture, &disabled = style.disabled_picture;
  const int left = button_template.left(), top = button_template.top();
  const int width = button_template.width(), height = button_template.height();
  std::vector<SkinButton*> copies;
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
    copy->normal_text_colour = style.normal_text;
    copy->hot_text_colour = style.hot_text;
    copy->focus_text_colour = style.focus_text;
    copy->tag = std::to_string(i);
    copy->Redraw();
    copies.push_back(copy);
    ++i;
  }
  return copies;
}

}  // namespace ui
