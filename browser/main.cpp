// sievo: the small tabbed browser whose traffic Korrin's capture page records.
#include <windows.h>

#include "ui/form.h"

namespace {

const ui::FormDef kBrowserWindow{"sievo", "sievo", 800, 600, false, RGB(240, 240, 240), L"mzqrsievo"};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  ui::Init();
  auto* main = new ui::Form(kBrowserWindow, nullptr, 0);
  main->on_destroy = [] { PostQuitMessage(0); };
  main->ShowCentred();
  return ui::RunMessageLoop();
}
