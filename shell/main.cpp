// Korrin: the programmer's toolbox.
#include <windows.h>

#include <cstdlib>

#include "shell/app_state.h"
#include "shell/main_window.h"
#include "ui/form.h"

namespace {

AppState* g_app = nullptr;

}  // namespace

AppState& App() { return *g_app; }

void CreateAppState() { g_app = new AppState(); }

void ReleaseAppState() {
  delete g_app;
  g_app = nullptr;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  ui::Init();
  CreateAppState();
  std::atexit(ReleaseAppState);
  LoadMainWindow();
  int code = ui::RunMessageLoop();
  std::exit(code);
}
