// What the spy's pages read from their boxes: the user may type into them,
// so a box's number is read as typed (0 when there is none) and a handle
// from its signed decimal text.
#pragma once

#include <windows.h>

#include "core/numbers.h"
#include "spy/spy_core.h"
#include "ui/control.h"

namespace spy {

inline int Number(const ui::Control& box) { return core::ReadInt(box.text()); }
inline HWND Handle(const ui::Control& box) { return HandleFromText(box.text()); }

}  // namespace spy
