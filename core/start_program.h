// Starting another program without waiting for it: one place for
// CreateProcessW and the handles it hands back.
#pragma once

#include <windows.h>

#include <string>

#include "ui/handle.h"

namespace core {

// A program started: its process and first thread, closed when the object
// goes (the program goes on).
struct StartedProgram {
  ui::Handle process;
  ui::Handle thread;
  DWORD process_id = 0;
  explicit operator bool() const { return static_cast<bool>(process); }
};

enum class ShowAs { kDefault, kNormal };

// Starts the command line: the program `application` names, or, when it is
// empty, the one the command line's first word names (searched for as the
// system does). Not started: an empty result.
StartedProgram StartProgram(const std::wstring& application, std::wstring command_line, ShowAs show = ShowAs::kDefault);

}  // namespace core
