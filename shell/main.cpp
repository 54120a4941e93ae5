// Korrin: the programmer's toolbox.
#include <windows.h>

#include <cstdlib>

#include "shell/app_state.h"
#include "shell/main_window.h"
#include "ui/form.h"
#include "ui/message_loop.h"

namespace {

shell::AppState* g_app = nullptr;

}  // namespace

shell::AppState& shell::App() { return *g_app; }

void shell::CreateAppState() { g_app = new shell::AppState(); }

void shell::ReleaseAppState() {
  delete g_app;
  g_app = nullptr;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  ui::Init();
  shell::CreateAppState();
  std::atexit(shell::ReleaseAppState);
  shell::LoadMainWindow();
  int code = ui::RunMessageLoop();
  std::exit(code);
}
