#include "core/page_context.h"

namespace core {

ui::Form* BuildPage(const PageRecipe& recipe, const PageContext& context) {
  auto* form = new ui::Form(*recipe.form, recipe.controls, recipe.control_count);
  for (const auto& step : recipe.finish(*form, context)) step();
  return form;
}

}  // namespace core
