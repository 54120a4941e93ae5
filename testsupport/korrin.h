// Korrin started as a user starts it, from a program folder of its own: the
// one start-up every end-to-end test of Korrin shares, and the session's
// window thread, which a test gives its input marker to.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/driver.h"

namespace drive {

// How a test wants Korrin: its program folder, its environment, and what
// the start waits for.
struct KorrinOptions {
  // The bytes of Start.ini (null: the staged one; empty: none) and how the
  // folder's name begins, as ProgramDir takes them.
  const std::string* start_ini = nullptr;
  std::wstring_view dir_name = L"korrin-test";
  // NAME=value lines added to Korrin's environment.
  std::vector<std::wstring> environment;
  enum class Wait {
    kShown,   // the main window shown and titled
    kFound,   // a window of Korrin titled "Korrin", shown or not (it takes messages before it shows)
    kStarted  // the process only: a question may come before any window
  };
  Wait wait = Wait::kShown;

  // Set by name: KorrinOptions().WithStartIni(&ini).WaitingFor(Wait::kFound).
  KorrinOptions& WithStartIni(const std::string* bytes) {
    start_ini = bytes;
    return *this;
  }
  KorrinOptions& InFolderNamed(std::wstring_view name) {
    dir_name = name;
    return *this;
  }
  KorrinOptions& WithEnvironment(std::vector<std::wstring> lines) {
    environment = std::move(lines);
    return *this;
  }
  KorrinOptions& WaitingFor(Wait what) {
    wait = what;
    return *this;
  }
};

class KorrinSession {
 public:
  explicit KorrinSession(KorrinOptions options = {});
  // start_ini and dir_name as KorrinOptions takes them.
  KorrinSession(const std::string* start_ini, std::wstring_view dir_name);

  // Starts Korrin and waits for what the options say; with a navigation
  // button named, clicks it and waits until the page it shows is visible.
  // False when any of that does not come.
  bool Start(const wchar_t* nav_button = nullptr, const wchar_t* page = nullptr);

  // The options and the program folder, to be changed before the start
  // (an environment line naming a file of the folder, say).
  KorrinOptions& options() { return options_; }
  ProgramDir& dir() { return dir_; }
  const ProgramDir& dir() const { return dir_; }
  Program& program() const { return *program_; }
  bool started() const { return program_ != nullptr; }
  // The main window; null before the start (and with kStarted, until a
  // later wait finds it).
  HWND main() const { return main_; }
  // A control of Korrin by name (and caption, for a bar's buttons).
  HWND Find(const std::wstring& name, const std::wstring& caption = L"") const { return program_->Find(name, caption); }
  // An input marker on the thread of Korrin's windows (waiting.h): the
  // mouse moved onto a navigation button it is not over, until the button
  // shows its hot picture. Once it does, Korrin has handled the input given
  // before, with what that posted. `after` is the window the event under
  // test went to.
  ::testing::AssertionResult InputMarkerArrived(HWND after) const;
  // Ends Korrin and waits until it has gone.
  void End();

 private:
  KorrinOptions options_;
  ProgramDir dir_;
  std::unique_ptr<Program> program_;
  HWND main_ = nullptr;
};

}  // namespace drive
