#pragma once

#include "core/page_context.h"
#include "ui/form.h"

// Loads the capture window hidden and without a border; its created handler
// has run when this returns. Korrin places it into its page box.
ui::Form* LoadCaptureWindow(const PageContext& context);
