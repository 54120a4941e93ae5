// The screen-capture overlay: a window over every monitor (the virtual
// screen) showing them as they were when the overlay opened, where the user
// draws and adjusts a rectangle and copies it to the clipboard as a bitmap.
// Its rules are OverlayState's; this is the window that carries them out.
#pragma once

#include <windows.h>

#include <functional>

#include "tools/overlay_state.h"

namespace tools {

// Opens the overlay and returns; the owner is disabled while it is open.
// When the user closes it, the owner is enabled and in front again and
// on_closed runs; when the owner goes first, the overlay goes with it and
// on_closed does not run. `state` outlives the overlay (the selection of
// the last overlay of a run is where the next one starts).
void OpenCaptureOverlay(HWND owner, OverlayState* state, std::function<void()> on_closed);

// The window class of the overlay, for tests and benchmarks that look for it.
constexpr wchar_t kOverlayClass[] = L"KorrinCaptureOverlay";

}  // namespace tools
