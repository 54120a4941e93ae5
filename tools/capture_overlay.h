// The screen-capture overlay: a window over the whole screen showing the
// screen as it was when the overlay opened, where the user draws and
// adjusts a rectangle and copies it to the clipboard as a bitmap. Its rules
// are OverlayState's; this is the window that carries them out.
#pragma once

#include <windows.h>

#include "tools/overlay_state.h"

// Opens the overlay and runs its modal loop until it closes; the owner is
// disabled meanwhile. `state` outlives the overlay (the selection of the
// last overlay of a run is where the next one starts).
void RunCaptureOverlay(HWND owner, OverlayState* state);

// The window class of the overlay, for tests and benchmarks that look for it.
constexpr wchar_t kOverlayClass[] = L"KorrinCaptureOverlay";
