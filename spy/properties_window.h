// The spy's properties window: one window's styles (as check boxes that
// change them), class, property list and process, on four pages, from the
// model in spy/window_properties.h.
#pragma once

#include <windows.h>

#include <string>

namespace ui {
class Form;
}

namespace spy {

// Opens the properties of `target` in a window of its own, shown; tells the
// user, and opens nothing, when there is no such window. The program
// directory holds the message log's library (see ReadWindowFacts).
ui::Form* OpenWindowProperties(HWND owner, HWND target, const std::wstring& program_directory);

}  // namespace spy
