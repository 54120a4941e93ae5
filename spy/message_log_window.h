// The message log window of the spy: what the picked window is sent and
// posted, shown from a MessageLog model; one window per log.
#pragma once

#include <windows.h>

#include <string>

namespace ui {
class Form;
}

namespace spy {

// Opens a log of `target`'s messages in a window of its own, shown. Tells
// the user, and opens nothing, when the target cannot be logged.
ui::Form* OpenMessageLog(HWND owner, HWND target, const std::wstring& program_directory);

}  // namespace spy
