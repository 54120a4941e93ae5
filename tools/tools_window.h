#pragma once

#include "core/page_context.h"
#include "ui/form.h"

namespace tools {

// The tools window, built as Korrin builds its pages (core::PageRecipe).
extern const core::PageRecipe kToolsPage;

}  // namespace tools
