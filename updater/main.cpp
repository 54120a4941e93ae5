// update: replaces Korrin with the announced package and starts it again.
#include <windows.h>

#include "ui/form.h"
#include "updater/update_window.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  ui::Init();
  updater::Updater updater;
  return updater.Run();
}
