#pragma once

#include "core/page_context.h"
#include "ui/form.h"

namespace tools {

// Loads the tools window hidden and without a border; its created handler
// has run when this returns. Korrin places it into its page box.
ui::Form* LoadToolsWindow(const core::PageContext& context);

}  // namespace tools
