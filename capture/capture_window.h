// The web capture page: the capture window with its page bar, its action
// bar (start/pause, stop, clear), the options, the record list and data box
// with their menu, and the POST tester.
#pragma once

#include "core/page_context.h"
#include "ui/form.h"

namespace capture {

// Loads the capture window hidden and without a border; its created handler
// has run when this returns. Korrin places it into its page box.
ui::Form* LoadCaptureWindow(const core::PageContext& context);

}  // namespace capture
