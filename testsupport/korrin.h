// Korrin started as a user starts it, from a program folder of its own: the
// one start-up the end-to-end tests of Korrin's windows share.
#pragma once

#include <memory>
#include <string>

#include "testsupport/driver.h"

namespace drive {

class KorrinSession {
 public:
  // start_ini and dir_name as ProgramDir takes them.
  explicit KorrinSession(const std::string* start_ini = nullptr, std::wstring_view dir_name = L"korrin-test");

  // Starts Korrin and waits until its main window is up and titled; with a
  // navigation button named, clicks it and waits until the page it shows
  // is visible. False when any of that does not come.
  bool Start(const wchar_t* nav_button = nullptr, const wchar_t* page = nullptr);

  const ProgramDir& dir() const { return dir_; }
  Program& program() const { return *program_; }
  HWND main() const { return main_; }
  // A control of Korrin by name (and caption, for a bar's buttons).
  HWND Find(const std::wstring& name, const std::wstring& caption = L"") const { return program_->Find(name, caption); }

 private:
  ProgramDir dir_;
  std::unique_ptr<Program> program_;
  HWND main_ = nullptr;
};

}  // namespace drive
