#pragma once

#include "core/page_context.h"
#include "ui/form.h"

namespace spy {

// The spy window, built as Korrin builds its pages (core::PageRecipe).
extern const core::PageRecipe kSpyPage;

}  // namespace spy
