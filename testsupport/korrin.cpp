/*
 * Runs one Korrin process from its own folder: construction prepares the folder, Start launches
 * the process and waits as options_.wait says, and End ends the process if there is one.
 */
#include "testsupport/korrin.h"

namespace drive {

// dir_ reads options_, not the moved-from parameter, so options_ must stay declared before dir_.
KorrinSession::KorrinSession(KorrinOptions options)
    : options_(std::move(options)), dir_(options_.start_ini, options_.dir_name) {}

KorrinSession::KorrinSession(const std::string* start_ini, std::wstring_view dir_name)
    : KorrinSession(KorrinOptions().WithStartIni(start_ini).InFolderNamed(dir_name)) {}

bool KorrinSession::Start(const wchar_t* nav_button, const wchar_t* page) {
  program_ = Program::Start(dir_.path(), L"Korrin.exe", L"", options_.environment);
  if (!program_) return false;
  // kStarted and kFound return from here, so nav_button and page count only with kShown.
  switch (options_.wait) {
    case KorrinOptions::Wait::kStarted:
      return true;
    case KorrinOptions::Wait::kFound:
      return WaitUntil(
          [&] {
            for (HWND w : program_->Windows())
              if (Text(w) == L"Korrin") main_ = w;
            return main_ != nullptr;
          },
          30000);
    case KorrinOptions::Wait::kShown:
      break;
  }
  main_ = program_->WaitWindow();
  if (!main_ || !WaitUntil([&] { return Text(main_) == L"Korrin"; })) return false;
  Settle(main_);
  if (!nav_button) return true;
  HWND nav = program_->WaitControl(nav_button);
  if (!nav) return false;
  Click(nav);
  if (!page) return true;
  // Looked up once: the page must exist by now, and only its visibility is waited for.
  HWND shown = program_->Find(page);
  return shown && WaitUntil([&] { return IsWindowVisible(shown) != FALSE; });
}

void KorrinSession::End() {
  if (program_) program_->End();
}

}  // namespace drive
