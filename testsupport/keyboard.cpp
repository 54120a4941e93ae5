#include "testsupport/keyboard.h"

#include "testsupport/driver.h"

namespace drive {

HWND FocusedWindowOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

std::wstring FocusedControlName(HWND window) {
  for (HWND w = FocusedWindowOf(window); w; w = GetParent(w)) {
    const std::wstring name = NameOf(w);
    if (!name.empty()) return name;
    if (!(GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD)) break;
  }
  return L"";
}

std::vector<std::wstring> TabThrough(HWND window, int count) {
  std::vector<std::wstring> names;
  for (int i = 0; i < count; ++i) {
    HWND before = FocusedWindowOf(window);
    PressKey(VK_TAB);
    WaitUntil([&] { return FocusedWindowOf(window) != before; }, 2000);
    names.push_back(FocusedControlName(window));
  }
  return names;
}

}  // namespace drive
