// Korrin: the programmer's toolbox.
#include <windows.h>

#include <cstdlib>

#include "shell/main_window.h"
#include "ui/form.h"
#include "ui/message_loop.h"

// Everything Korrin shares between its pages (the skin, the bar builder,
// the feed's article) belongs to the main window's page, which hands it to
// the pages it builds: nothing is process-wide.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  ui::Init();
  shell::LoadMainWindow();
  int code = ui::RunMessageLoop();
  std::exit(code);
}
