// The web capture page: the capture window with its page bar, its action
// bar (start/pause, stop, clear), the options, the record list and data box
// with their menu, and the POST tester.
#pragma once

#include "core/page_context.h"
#include "ui/form.h"

namespace capture {

// The capture window, built as Korrin builds its pages (core::PageRecipe).
extern const core::PageRecipe kCapturePage;

}  // namespace capture
