// The programs a test starts: the staged program directory copied into a
// fresh folder, a temporary folder of their own, and a started program with
// its windows, ended when the test is done with it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace drive {

// The staged program directory of this build (environment KORRIN_STAGE).
std::wstring StageDir();
// The folder holding the running test program.
std::wstring TestDir();

// A fresh copy of the staged program directory in the temporary folder,
// removed again when the object goes.
class ProgramDir {
 public:
  // start_ini: the bytes of Start.ini to put there; null keeps the staged one,
  // and an empty string removes it. name: how the folder's name begins, say
  // with a space in it, as under "C:\Program Files", or characters that GBK
  // has not, as a user's folder may have them.
  explicit ProgramDir(const std::string* start_ini = nullptr, std::wstring_view name = L"korrin-test");
  ~ProgramDir();
  ProgramDir(const ProgramDir&) = delete;
  ProgramDir& operator=(const ProgramDir&) = delete;
  const std::wstring& path() const { return path_; }
  void WriteFile(const std::wstring& relative, const std::string& bytes) const;

 private:
  std::wstring path_;
};

// How the names of folders begin whose names GBK cannot write, as a user's
// may be: the programs must work from and with such folders.
constexpr wchar_t kNameGbkHasNot[] = L"korrin J\u00f6rg-\ud55c\uae00";

// A temporary folder of its own for the programs started while the object
// lives (TMP and TEMP name it), removed with everything in it when it goes.
class TempFolderForPrograms {
 public:
  explicit TempFolderForPrograms(const std::wstring& path);
  ~TempFolderForPrograms();
  TempFolderForPrograms(const TempFolderForPrograms&) = delete;
  TempFolderForPrograms& operator=(const TempFolderForPrograms&) = delete;
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
  std::vector<std::pair<std::wstring, std::wstring>> saved_;
};

// A started program; ended (with every window of it) when the object goes.
class Program {
 public:
  // exe: a path relative to dir, or absolute when dir is empty.
  static std::unique_ptr<Program> Start(const std::wstring& dir, const std::wstring& exe,
                                        const std::wstring& arguments = L"",
                                        const std::vector<std::wstring>& environment = {});
  // Started so that no other process may open it for more than waiting on
  // it, as a program run as administrator looks to an ordinary one.
  static std::unique_ptr<Program> StartClosed(const std::wstring& dir, const std::wstring& exe);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  DWORD pid() const { return pid_; }
  bool Running() const;
  DWORD ExitCode() const;  // STILL_ACTIVE while running
  bool WaitExit(DWORD timeout_ms) const;

  // Top-level windows of the process, visible ones first.
  std::vector<HWND> Windows() const;
  // Waits for a visible top-level window, of the given class when one is given.
  HWND WaitWindow(const std::wstring& window_class = L"", DWORD timeout_ms = 15000) const;
  // A control of the process by name, and by caption when one is given.
  HWND Find(const std::wstring& name, const std::wstring& caption = L"") const;
  HWND WaitControl(const std::wstring& name, const std::wstring& caption = L"", DWORD timeout_ms = 10000) const;

  // Ends the process and waits until it has gone.
  void End();

 private:
  Program() = default;
  static std::unique_ptr<Program> Start(const std::wstring& dir, const std::wstring& exe,
                                        const std::wstring& arguments, const std::vector<std::wstring>& environment,
                                        SECURITY_ATTRIBUTES* process_attributes);
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

}  // namespace drive
