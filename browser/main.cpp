// sievo: the small tabbed browser whose traffic Korrin's capture page records.
#include <windows.h>

#include "browser/browser_window.h"
#include "ui/form.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  ui::Init();
  ui::Form* window = LoadBrowserWindow();
  ShowWindow(window->hwnd(), SW_SHOWNORMAL);
  return ui::RunMessageLoop();
}
