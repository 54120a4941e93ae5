// Drives the real programs from a test process: copies the staged program
// directory into a fresh folder, starts a program there, finds its controls
// by name (the "ControlName" window property) and works them with real input.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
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

// The loopback HTTPS server testsupport/with_tls_server.sh runs beside a
// test, for "localhost" with a certificate the machine trusts meanwhile: its
// port (empty when the test was not started that way), and the raw requests
// it has received so far, in order.
std::string TlsServerPort();
std::vector<std::string> TlsServerRequests();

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

// The name a control carries, empty when it has none.
std::wstring NameOf(HWND hwnd);
// Controls below root (root included) of that name; the caption narrows it.
std::vector<HWND> FindAll(HWND root, const std::wstring& name, const std::wstring& caption = L"");
HWND Find(HWND root, const std::wstring& name, const std::wstring& caption = L"");

std::wstring Text(HWND hwnd);
// Sets the text as typing would leave it (edit boxes report the change).
void SetText(HWND hwnd, const std::wstring& text);
std::wstring ClassOf(HWND hwnd);

// The part of a window the screen can show: its rectangle clipped by the
// client area of every window it lies in (a tab control's page area for the
// controls on its pages), in screen coordinates; empty when none of it shows.
RECT VisibleRect(HWND hwnd);

// Real mouse input at the middle of what the screen shows of the control,
// as a user clicks it, or at a point of its client area. A control of which
// nothing shows cannot be clicked: that fails the test, naming the control.
void Click(HWND hwnd);
void ClickAt(HWND hwnd, int x, int y);
void RightClick(HWND hwnd);
void RightClickAt(HWND hwnd, int x, int y);
void DoubleClick(HWND hwnd);
void DoubleClickAt(HWND hwnd, int x, int y);
void MoveMouseTo(HWND hwnd);
// A left-button drag with real input, in screen coordinates.
void Drag(POINT from, POINT to, int steps = 10);

// The pieces of a drag, for tests that need control over every move.
void MouseDown(POINT screen);
void MouseMove(POINT screen);
void MouseUp();

// Keys with real input to whatever has the keyboard focus.
void PressKey(WORD key, std::initializer_list<WORD> modifiers = {});
void TypeText(const std::wstring& text);
// Gives the window the keyboard focus (its top-level window comes to the front).
void FocusWindow(HWND hwnd);

// A message sent to a window of another process, waiting at most that long
// (a hung window is given up on at once); its result, 0 when none came.
LRESULT Ask(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD timeout_ms = 5000);

// Selections of other processes' lists, raising the change notifications.
void SelectComboItem(HWND combo, int index);
int ComboSelection(HWND combo);
std::wstring ComboItem(HWND combo, int index);
void SelectListItem(HWND list, int index);  // list box or list view
int ListCount(HWND list);
// The items of a list box of another process, in order.
std::vector<std::wstring> ListBoxItems(HWND list);
std::wstring ListViewCell(HWND list, int row, int column);
// A list view row's rectangle in the list's client coordinates.
RECT ListViewRowRect(HWND list, int row);
void SelectTab(HWND tab, int index);
// Appends an item to another process's combo box.
void AddComboItem(HWND combo, const std::wstring& text);
int TabCount(HWND tab);
// A tab's header in the tab control's client coordinates.
RECT TabRect(HWND tab, int index);

RECT ScreenRect(HWND hwnd);
// Place and size in the parent's client area.
RECT RectInParent(HWND hwnd);
// Saves what the screen shows of the window as a PNG file.
bool Screenshot(HWND hwnd, const std::wstring& png_path);
// The colour the screen shows at a point of the window's client area.
COLORREF ScreenPixel(HWND hwnd, int x, int y);
// Where tests put their screenshots (environment KORRIN_SHOTS, else the test folder).
std::wstring ShotPath(const std::wstring& file_name);

// The screen's DPI for the programs started while it lives (the prefix's
// HKCU\Control Panel\Desktop LogPixels, which Wine reads when a program
// starts); the earlier setting comes back after. This process keeps the
// DPI it started with.
class ScreenDpi {
 public:
  explicit ScreenDpi(int dpi);
  ~ScreenDpi();
  ScreenDpi(const ScreenDpi&) = delete;
  ScreenDpi& operator=(const ScreenDpi&) = delete;

 private:
  HKEY key_ = nullptr;
  DWORD old_ = 0;
  bool had_ = false;
};

// Message boxes of a program: the first visible one (null after the
// time-out), its text, whether it shows an icon, and an answer to it (the
// id of a button, IDOK, IDYES, IDNO...).
HWND WaitMessageBox(const Program& program, DWORD timeout_ms = 5000);
std::wstring MessageBoxText(HWND box);
bool MessageBoxHasIcon(HWND box);
void AnswerMessageBox(HWND box, int button = IDOK);

// A program's open or save dialog, and an answer to it: the path typed as
// the file name, the file type chosen (from 1; 0 leaves it), then OK.
HWND WaitFileDialog(const Program& program, DWORD timeout_ms = 10000);
void ChooseFile(HWND dialog, const std::wstring& path, int file_type = 0);

// The text of a part of another process's status bar.
std::wstring StatusBarText(HWND bar, int part);

// Polls until the condition holds; false after the time-out.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms = 5000);
// Lets the window's thread work off the input and messages sent so far.
void Settle(HWND hwnd);

std::wstring ToWide(const std::string& gbk);

}  // namespace drive
