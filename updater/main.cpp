// update: replaces Korrin with the announced package and starts it again.
#include <windows.h>

#include "ui/form.h"

namespace {

const ui::FormDef kUpdateWindow{"update", "update", 420, 150, false, RGB(240, 240, 240)};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  ui::Init();
  auto* main = new ui::Form(kUpdateWindow, nullptr, 0);
  main->on_destroy = [] { PostQuitMessage(0); };
  main->ShowCentred();
  return ui::RunMessageLoop();
}
