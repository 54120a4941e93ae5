#include "testsupport/korrin.h"

namespace drive {

KorrinSession::KorrinSession(const std::string* start_ini, std::wstring_view dir_name) : dir_(start_ini, dir_name) {}

bool KorrinSession::Start(const wchar_t* nav_button, const wchar_t* page) {
  program_ = Program::Start(dir_.path(), L"Korrin.exe");
  if (!program_) return false;
  main_ = program_->WaitWindow();
  if (!main_ || !WaitUntil([&] { return Text(main_) == L"Korrin"; })) return false;
  Settle(main_);
  if (!nav_button) return true;
  HWND nav = program_->WaitControl(nav_button);
  if (!nav) return false;
  Click(nav);
  if (!page) return true;
  HWND shown = program_->Find(page);
  return shown && WaitUntil([&] { return IsWindowVisible(shown) != FALSE; });
}

}  // namespace drive
