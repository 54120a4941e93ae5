#pragma once

#include "core/page_context.h"
#include "ui/form.h"

namespace spy {

// Loads the spy window hidden and without a border; its created handler
// has run when this returns. Korrin places it into its page box.
ui::Form* LoadSpyWindow(const core::PageContext& context);

}  // namespace spy
