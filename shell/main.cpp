// Korrin: the programmer's toolbox.
#include <windows.h>

#include "ui/form.h"

namespace {

const ui::FormDef kMainWindow{"Korrin", "Korrin", 648, 451, false, RGB(1, 52, 110)};

const ui::ControlDef kMainControls[] = {
    {ui::Kind::Label, "标签_状态条", "", 3, 400, 640, 16, "Korrin", 0, -1},
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  ui::Init();
  auto* main = new ui::Form(kMainWindow, kMainControls);
  main->get<ui::Label>("标签_状态条").text_colour = RGB(255, 255, 255);
  main->on_destroy = [] { PostQuitMessage(0); };
  main->ShowCentred();
  return ui::RunMessageLoop();
}
