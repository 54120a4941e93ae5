// sievo: the small tabbed browser whose traffic Korrin's capture page records.
#include <windows.h>

#include "browser/browser_window.h"
#include "ui/form.h"
#include "ui/message_loop.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  ui::Init();
  ui::Form* window = browser::LoadBrowserWindow();
  ShowWindow(window->hwnd(), SW_SHOWNORMAL);
  return ui::RunMessageLoop();
}
