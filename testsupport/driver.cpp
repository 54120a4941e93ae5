#include "testsupport/driver.h"

#include <commctrl.h>
#include <sddl.h>
#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <atomic>

#include "ui/files.h"
#include "ui/image.h"
#include "ui/text.h"

namespace drive {

namespace {

// An unset, an empty and an overlong variable all give an empty string. When the buffer is too
// small the call returns the size it needs, which is 4096 or more, so the second test keeps the
// unfilled buffer from being read.
std::wstring Env(const wchar_t* name) {
  wchar_t buffer[4096];
  DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
  return n && n < 4096 ? std::wstring(buffer, n) : std::wstring();
}

// Copies a folder recursively, overwriting files that exist. The folder may exist already, so the
// result of creating it is not looked at. The result is false if the source cannot be listed or a
// copy below it fails.
bool CopyTree(const std::wstring& from, const std::wstring& to) {
  CreateDirectoryW(to.c_str(), nullptr);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ok = CopyTree(from + L"\\" + name, to + L"\\" + name) && ok;
    else
      ok = CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) && ok;
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return ok;
}

struct ProcessWindows {
  DWORD pid;
  std::vector<HWND> visible, hidden;
};

BOOL CALLBACK CollectTopLevel(HWND hwnd, LPARAM lp) {
  auto* found = reinterpret_cast<ProcessWindows*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == found->pid) (IsWindowVisible(hwnd) ? found->visible : found->hidden).push_back(hwnd);
  return TRUE;
}

struct NameSearch {
  std::wstring name, caption;
  std::vector<HWND> found;
};

// The name is compared first because Text sends messages to the other program and may wait
// seconds; only windows with the right name pay for that. An empty caption matches whatever the
// window shows.
void Consider(HWND hwnd, NameSearch* search) {
  if (NameOf(hwnd) == search->name && (search->caption.empty() || Text(hwnd) == search->caption))
    search->found.push_back(hwnd);
}

BOOL CALLBACK CollectNamed(HWND hwnd, LPARAM lp) {
  Consider(hwnd, reinterpret_cast<NameSearch*>(lp));
  return TRUE;
}

// Sends one mouse event at the current position, or moves to a screen point first. A negative x,
// as in the default, means no move.
void SendMouse(DWORD flags, POINT screen = {-1, -1}) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  if (screen.x >= 0) {
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    // Absolute coordinates run from 0 to 65535 across the primary screen, and half the divisor is
    // added to round to the nearest. With w = 1920, x = 1919 gives 65535 and x = 960 gives 32785.
    // The multiplication is done in 64 bits because x * 65535 overflows 32 bits from x = 32769 on.
    input.mi.dx = static_cast<LONG>((screen.x * 65535LL + (w - 1) / 2) / (w - 1));
    input.mi.dy = static_cast<LONG>((screen.y * 65535LL + (h - 1) / 2) / (h - 1));
    input.mi.dwFlags |= MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  }
  SendInput(1, &input, sizeof(input));
}

void SendKey(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  // These keys share scan codes with the numeric keypad or the left-hand modifiers; the extended
  // flag is what tells them apart.
  switch (key) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_INSERT: case VK_DELETE:
    case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT: case VK_DIVIDE: case VK_RCONTROL: case VK_RMENU:
      input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
      break;
    default:
      break;
  }
  SendInput(1, &input, sizeof(input));
}

// The middle of what shows of the window, in screen coordinates.
POINT Centre(HWND hwnd) {
  RECT r = VisibleRect(hwnd);
  // A window that is wholly clipped away still gets a point: the middle of its full rectangle.
  if (IsRectEmpty(&r)) r = ScreenRect(hwnd);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A block of memory in another process, for messages that pass pointers.
class RemoteBuffer {
 public:
  // The memory belongs to the process that owns the window. If that process cannot be opened or
  // the allocation fails, address() is null and Write and Read return false.
  RemoteBuffer(HWND owner, size_t size) : size_(size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(owner, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteBuffer() {
    // Must come before the process handle is closed, since freeing needs it. MEM_RELEASE requires
    // a size of 0 and frees the whole block.
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;
  void* address() const { return address_; }
  bool Write(const void* data, size_t size, size_t offset = 0) const {
    return address_ && WriteProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, nullptr);
  }
  bool Read(void* data, size_t size, size_t offset = 0) const {
    return address_ && ReadProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, nullptr);
  }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
  size_t size_;
};

}  // namespace

std::wstring ToWide(const std::string& gbk) { return ui::Wide(gbk); }

std::wstring StageDir() { return Env(L"KORRIN_STAGE"); }

std::wstring TestDir() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, n);
  return dir.substr(0, dir.find_last_of(L'\\'));
}

std::string TlsServerPort() {
  const std::wstring port = Env(L"KORRIN_TLS_PORT");
  return std::string(port.begin(), port.end());  // digits
}

std::vector<std::string> TlsServerRequests() {
  // A Unix path: Wine shows the host's root as drive Z.
  std::wstring log = Env(L"KORRIN_TLS_LOG");
  if (log.empty()) return {};
  for (auto& c : log)
    if (c == L'/') c = L'\\';
  std::string text;
  // Sharing for writing lets the log be read while the server still has it open.
  HANDLE file = CreateFileW((L"Z:" + log).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got) text.append(buffer, got);
  CloseHandle(file);
  std::vector<std::string> requests;
  const std::string open = "<<<request\n", close = "\n>>>\n";
  // Each request stands between an opening and a closing marker. For "<<<request\\nabc\\n>>>\\n"
  // the opening is 11 characters long and the closing is found at 14, so 3 characters are taken
  // and the search goes on at 19.
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    const size_t end = text.find(close, at + open.size());
    // An opening without its closing is a request not fully written yet; it is left out and a
    // later call can pick it up.
    if (end == std::string::npos) break;
    requests.push_back(text.substr(at + open.size(), end - at - open.size()));
    at = end + close.size();
  }
  return requests;
}

// A null start_ini keeps the Start.ini that came with the copy, an empty one deletes it, and other
// text replaces it.
ProgramDir::ProgramDir(const std::string* start_ini, std::wstring_view name) {
  static std::atomic<int> counter{0};
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // Process id, tick count and counter together keep apart folders made by tests that run in
  // parallel and by one test that makes several. GetTempPathW ends its result with a backslash, so
  // none is added here.
  path_ = std::wstring(temp) + std::wstring(name) + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(counter++);
  const std::wstring stage = StageDir();
  if (stage.empty()) {
    // Without it the copy would start at the root of the drive.
    std::fprintf(stderr, "KORRIN_STAGE names no program directory; run the tests through ctest\n");
    std::abort();
  }
  CopyTree(stage, path_);
  if (start_ini) {
    if (start_ini->empty())
      DeleteFileW((path_ + L"\\Start.ini").c_str());
    else
      WriteFile(L"Start.ini", *start_ini);
  }
}

// Windows keeps the file of a running program locked, so the Program has to end first. Locals are
// destroyed in reverse order: declare the ProgramDir before the Program.
ProgramDir::~ProgramDir() { ui::RemoveFolderTree(path_); }

void ProgramDir::WriteFile(const std::wstring& relative, const std::string& bytes) const {
  ui::WriteFileBytes(path_ + L"\\" + relative, ui::Bytes(bytes.begin(), bytes.end()));
}

// Changes the test's own environment, which programs started afterwards inherit; those already
// running keep their old folder. The previous values are kept in saved_ for the destructor.
TempFolderForPrograms::TempFolderForPrograms(const std::wstring& path) : path_(path) {
  CreateDirectoryW(path_.c_str(), nullptr);
  for (const wchar_t* name : {L"TMP", L"TEMP"}) {
    saved_.emplace_back(name, Env(name));
    SetEnvironmentVariableW(name, path_.c_str());
  }
}

TempFolderForPrograms::~TempFolderForPrograms() {
  for (const auto& [name, value] : saved_) SetEnvironmentVariableW(name.c_str(), value.c_str());
  ui::RemoveFolderTree(path_);
}

std::unique_ptr<Program> Program::Start(const std::wstring& dir, const std::wstring& exe, const std::wstring& arguments,
                                        const std::vector<std::wstring>& environment) {
  return Start(dir, exe, arguments, environment, nullptr);
}

// Starts the program with a process object that other openers may only wait on. The list does not
// grant the memory access that RemoteBuffer asks for, so helpers that need one cannot count on it
// here. The handle that CreateProcess itself returns is not limited by the list, so Running and
// End still work.
std::unique_ptr<Program> Program::StartClosed(const std::wstring& dir, const std::wstring& exe) {
  // Everyone may wait on it (SYNCHRONIZE); nothing else is granted.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;0x00100000;;;WD)", SDDL_REVISION_1, &descriptor,
                                                            nullptr))
    return nullptr;
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
  auto program = Start(dir, exe, L"", {}, &attributes);
  // The descriptor is needed only while the process is being created.
  LocalFree(descriptor);
  return program;
}

std::unique_ptr<Program> Program::Start(const std::wstring& dir, const std::wstring& exe, const std::wstring& arguments,
                                        const std::vector<std::wstring>& environment,
                                        SECURITY_ATTRIBUTES* process_attributes) {
  std::wstring path = dir.empty() ? exe : dir + L"\\" + exe;
  std::wstring command = L"\"" + path + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  std::wstring env_block;
  // An environment block is a run of null-terminated strings closed by one more null. The test's
  // own variables go in first and the given ones after them, so {"A=1"} ends the block as A=1,
  // null, null. Without extra variables a null block is passed and the child simply inherits.
  if (!environment.empty()) {
    wchar_t* own = GetEnvironmentStringsW();
    for (const wchar_t* p = own; *p; p += wcslen(p) + 1) env_block.append(p).push_back(L'\0');
    FreeEnvironmentStringsW(own);
    for (const auto& e : environment) env_block.append(e).push_back(L'\0');
    env_block.push_back(L'\0');
  }
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  std::wstring work_dir = path.substr(0, path.find_last_of(L'\\'));
  // CreateProcessW may write into the command line, hence data() on a string of our own. The path
  // is quoted there so that spaces in it do not split it into arguments.
  if (!CreateProcessW(path.c_str(), command.data(), process_attributes, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      env_block.empty() ? nullptr : env_block.data(), work_dir.c_str(), &si, &pi)) {
    // Said here, so that a start that fails names its cause in the test's output.
    std::fprintf(stderr, "CreateProcess of %ls failed with error %lu\n", path.c_str(), GetLastError());
    return nullptr;
  }
  // Only the process handle is kept, and Program owns it. While it is open the system does not
  // reuse the process id, so Windows() cannot pick up another process's windows.
  CloseHandle(pi.hThread);
  std::unique_ptr<Program> program(new Program);
  program->process_ = pi.hProcess;
  program->pid_ = pi.dwProcessId;
  return program;
}

Program::~Program() {
  End();
  if (process_) CloseHandle(process_);
}

bool Program::Running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

// Gives STILL_ACTIVE while the program runs, so call WaitExit first when the code itself matters.
DWORD Program::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process_, &code);
  return code;
}

bool Program::WaitExit(DWORD timeout_ms) const { return WaitForSingleObject(process_, timeout_ms) == WAIT_OBJECT_0; }

// Visible windows come before hidden ones, so Find prefers a control in a window the user can see.
std::vector<HWND> Program::Windows() const {
  ProcessWindows found{pid_, {}, {}};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&found));
  found.visible.insert(found.visible.end(), found.hidden.begin(), found.hidden.end());
  return found.visible;
}

HWND Program::WaitWindow(const std::wstring& window_class, DWORD timeout_ms) const {
  HWND result = nullptr;
  WaitUntil(
      [&] {
        for (HWND hwnd : Windows()) {
          // Windows() also lists hidden windows, so visibility is tested again. An empty class
          // accepts the first visible window.
          if (IsWindowVisible(hwnd) && (window_class.empty() || ClassOf(hwnd) == window_class)) {
            result = hwnd;
            return true;
          }
        }
        return false;
      },
      timeout_ms);
  return result;
}

HWND Program::Find(const std::wstring& name, const std::wstring& caption) const {
  for (HWND top : Windows())
    if (HWND found = drive::Find(top, name, caption)) return found;
  return nullptr;
}

HWND Program::WaitControl(const std::wstring& name, const std::wstring& caption, DWORD timeout_ms) const {
  HWND result = nullptr;
  WaitUntil([&] { return (result = Find(name, caption)) != nullptr; }, timeout_ms);
  return result;
}

// Ends the program by force, with exit code 1, and does nothing if it has already gone.
// Termination is asynchronous, so the wait is needed before its files can be deleted.
void Program::End() {
  if (!process_ || !Running()) return;
  TerminateProcess(process_, 1);
  WaitForSingleObject(process_, 10000);
}

// The name is kept as a global atom in a window property, which other processes can read. A window
// without the property gives an empty name. Atom names have at most 255 characters, so the buffer
// holds any of them.
std::wstring NameOf(HWND hwnd) {
  auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(hwnd, L"ControlName")));
  if (!atom) return {};
  wchar_t name[256];
  UINT n = GlobalGetAtomNameW(atom, name, 256);
  return std::wstring(name, n);
}

// The root itself is considered first, then its descendants at every depth. Find takes the first
// match, so it can return the root.
std::vector<HWND> FindAll(HWND root, const std::wstring& name, const std::wstring& caption) {
  NameSearch search{name, caption, {}};
  Consider(root, &search);
  EnumChildWindows(root, CollectNamed, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND Find(HWND root, const std::wstring& name, const std::wstring& caption) {
  auto all = FindAll(root, name, caption);
  return all.empty() ? nullptr : all.front();
}

std::wstring Text(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
  // The text may change between the two questions (a status line its
  // program sets while the test reads it): asked again, with more room,
  // while the answer fills the room it had.
  for (size_t room = length + 64;; room *= 2) {
    std::wstring text(room, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, room, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                             &copied))
      return {};
    if (copied + 1 < room) {
      text.resize(copied);
      return text;
    }
  }
}

void SetText(HWND hwnd, const std::wstring& text) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000, &ignored);
  Settle(hwnd);
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[256];
  int n = GetClassNameW(hwnd, name, 256);
  return std::wstring(name, static_cast<size_t>(n > 0 ? n : 0));
}

namespace {

// The window that has the keyboard focus on the thread of hwnd.
HWND FocusOfThreadOf(HWND hwnd) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  return GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info) ? info.hwndFocus : nullptr;
}

}  // namespace

void FocusWindow(HWND hwnd) {
  // Until its top-level window is in front and it has the focus there: a
  // window that comes up meanwhile (or one that just went) can take the
  // front back, and keys pressed then would go to it.
  if (!IsWindow(hwnd)) {
    ADD_FAILURE() << "no window to give the keyboard focus to";
    return;
  }
  // A top-level window has it when any window of it has it.
  HWND root = GetAncestor(hwnd, GA_ROOT);
  const DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
  // With an edit box focused inside a dialog, the dialog counts as focused, but a sibling of the
  // edit box does not.
  const auto focused = [&] {
    HWND focus = FocusOfThreadOf(hwnd);
    return focus == hwnd || (hwnd == root && focus && IsChild(root, focus));
  };
  WaitUntil([&] {
    if (GetForegroundWindow() != root) SetForegroundWindow(root);
    // SetFocus works only on windows attached to the calling thread's input queue. The two threads
    // are therefore joined for this one call and separated at once, so that they do not go on
    // sharing input state.
    if (GetForegroundWindow() == root && !focused() && AttachThreadInput(GetCurrentThreadId(), thread, TRUE)) {
      SetFocus(hwnd);
      AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
    }
    return GetForegroundWindow() == root && focused();
  });
  Settle(hwnd);
}

void MoveMouseTo(HWND hwnd) {
  SendMouse(0, Centre(hwnd));
  Settle(hwnd);
}

namespace {

// Moves the mouse to (x, y) of hwnd's client area, then presses and
// releases a button there.
void PressAt(HWND hwnd, int x, int y, DWORD down, DWORD up) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  SendMouse(0, p);
  // The program handles the move first, so anything it does on hover has happened before the
  // button goes down.
  Settle(hwnd);
  SendMouse(down);
  SendMouse(up);
  Settle(hwnd);
}

}  // namespace

void ClickAt(HWND hwnd, int x, int y) {
  HWND root = GetAncestor(hwnd, GA_ROOT);
  if (GetForegroundWindow() != root) SetForegroundWindow(root);
  PressAt(hwnd, x, y, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

// Clips the window's screen rectangle by the client area of each parent, up to the first window
// that is not a child. A control reaching from 0 to 300 in a parent 200 wide shows only 0 to 200.
// If nothing is left, the result is an empty rectangle.
RECT VisibleRect(HWND hwnd) {
  RECT visible = ScreenRect(hwnd);
  for (HWND child = hwnd; GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD;) {
    HWND parent = GetParent(child);
    if (!parent) break;
    RECT area{};
    GetClientRect(parent, &area);
    // In a tab control the pages fill only the part beside the tabs. TCM_ADJUSTRECT works that
    // part out in place, through a pointer that must be valid in the other process.
    if (ClassOf(parent) == WC_TABCONTROLW) {
      RemoteBuffer remote(parent, sizeof(RECT));
      remote.Write(&area, sizeof(area));
      Ask(parent, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(remote.address()));
      remote.Read(&area, sizeof(area));
    }
    // The area is in the parent's client coordinates, while visible is in screen coordinates.
    MapWindowPoints(parent, HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
    if (!IntersectRect(&visible, &visible, &area)) return RECT{};
    child = parent;
  }
  return visible;
}

namespace {

// The middle of what shows of the control, in its client coordinates; false
// (and a failed test) when nothing of it shows.
bool VisibleMiddle(HWND hwnd, POINT* middle) {
  RECT r = VisibleRect(hwnd);
  if (IsRectEmpty(&r)) {
    ADD_FAILURE() << "control \"" << ui::Gbk(NameOf(hwnd)) << "\" (" << ui::Gbk(Text(hwnd))
                  << ") cannot be clicked: none of it lies inside its window";
    return false;
  }
  *middle = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ScreenToClient(hwnd, middle);
  return true;
}

}  // namespace

void Click(HWND hwnd) {
  POINT p;
  // A control that does not show has already failed the test in VisibleMiddle, and no click is
  // sent, since it would land on something else.
  if (VisibleMiddle(hwnd, &p)) ClickAt(hwnd, p.x, p.y);
}

void RightClick(HWND hwnd) {
  POINT p;
  if (VisibleMiddle(hwnd, &p)) RightClickAt(hwnd, p.x, p.y);
}

void RightClickAt(HWND hwnd, int x, int y) { PressAt(hwnd, x, y, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP); }

void DoubleClick(HWND hwnd) {
  POINT p;
  if (VisibleMiddle(hwnd, &p)) DoubleClickAt(hwnd, p.x, p.y);
}

void DoubleClickAt(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  SendMouse(0, p);
  Settle(hwnd);
  // No Settle between the two clicks: the wait could exceed the double-click time and turn them
  // into two single clicks.
  for (int i = 0; i < 2; ++i) {
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
  }
  Settle(hwnd);
}

// Takes screen points, not client ones. The pauses give the program time to see the press and each
// move as separate events.
void Drag(POINT from, POINT to, int steps) {
  SendMouse(0, from);
  Sleep(30);
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  Sleep(30);
  for (int i = 1; i <= steps; ++i) {
    // From x = 0 to 100 in 4 steps the mouse stops at 25, 50, 75 and 100, so the last step lands
    // exactly on the target. With no steps the button is released where it was pressed.
    POINT p{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    SendMouse(0, p);
    Sleep(20);
  }
  SendMouse(MOUSEEVENTF_LEFTUP);
  Sleep(50);
}

// MouseDown, MouseMove and MouseUp split a drag so that a test can look at the program halfway.
// The button stays down for the whole system until MouseUp is called.
void MouseDown(POINT screen) {
  SendMouse(0, screen);
  Sleep(30);
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  Sleep(50);
}

void MouseMove(POINT screen) {
  SendMouse(0, screen);
  Sleep(50);
}

void MouseUp() {
  SendMouse(MOUSEEVENTF_LEFTUP);
  Sleep(50);
}

// The keys go to whatever window has the focus, so call FocusWindow first. Modifiers are pressed
// in the given order and released in reverse, as with Ctrl down, Shift down, S, Shift up, Ctrl up.
void PressKey(WORD key, std::initializer_list<WORD> modifiers) {
  for (WORD m : modifiers) SendKey(m, false);
  SendKey(key, false);
  SendKey(key, true);
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) SendKey(*it, true);
  Sleep(50);
}

void TypeText(const std::wstring& text) {
  for (wchar_t c : text) {
    INPUT input[2]{};
    for (int i = 0; i < 2; ++i) {
      input[i].type = INPUT_KEYBOARD;
      // With KEYEVENTF_UNICODE the scan code field carries the character itself, so the text does
      // not depend on the keyboard layout.
      input[i].ki.wScan = c;
      input[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
    }
    SendInput(2, input, sizeof(INPUT));
  }
  Sleep(50);
}

// The base of most messages here. The result starts at 0, so a message that fails or times out
// looks like an answer of 0. Pointers in lp reach the program only for messages that the system
// carries across; others need a RemoteBuffer.
LRESULT Ask(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD timeout_ms) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_ABORTIFHUNG, timeout_ms, &result);
  return static_cast<LRESULT>(result);
}

namespace {

// Combo boxes and list boxes: one selection message, then the notification
// the control's parent gets when the user chooses an item.
void SelectAndNotify(HWND control, UINT select, WORD notification, int index) {
  Ask(control, select, static_cast<WPARAM>(index), 0);
  // Setting the selection by message does not notify the parent, so without this the program would
  // show the new item but not act on it. The low word is the control's id and the high word the
  // notification.
  Ask(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), notification),
      reinterpret_cast<LPARAM>(control));
  Settle(control);
}

}  // namespace

void SelectComboItem(HWND combo, int index) { SelectAndNotify(combo, CB_SETCURSEL, CBN_SELCHANGE, index); }

int ComboSelection(HWND combo) { return static_cast<int>(Ask(combo, CB_GETCURSEL, 0, 0)); }

std::wstring ComboItem(HWND combo, int index) {
  const LRESULT length = Ask(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == CB_ERR || length < 0) return {};
  // One place more than the length, for the terminating null that the control writes; it is cut
  // off again below.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  Ask(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

void SelectListItem(HWND list, int index) {
  // A list view needs an item structure in its own process and notifies its parent itself; other
  // lists take the plain message and the notification by hand.
  if (ClassOf(list) != WC_LISTVIEWW) return SelectAndNotify(list, LB_SETCURSEL, LBN_SELCHANGE, index);
  RemoteBuffer remote(list, sizeof(LVITEMW));
  LVITEMW item{};
  // The mask names the state bits to change, so the item's other states stay as they are.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  remote.Write(&item, sizeof(item));
  Ask(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote.address()));
  Settle(list);
}

int ListCount(HWND list) {
  return static_cast<int>(Ask(list, ClassOf(list) == WC_LISTVIEWW ? LVM_GETITEMCOUNT : LB_GETCOUNT, 0, 0));
}

std::vector<std::wstring> ListBoxItems(HWND list) {
  std::vector<std::wstring> items;
  const int count = ListCount(list);
  for (int i = 0; i < count; ++i) {
    // The system carries a list box's text across processes itself.
    // The list may change meanwhile: an item gone ends the reading, and the
    // buffer has room for an item longer than the one measured.
    const LRESULT length = Ask(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length < 0) break;
    std::wstring text(static_cast<size_t>(length) + 4096, L'\0');
    const LRESULT got = Ask(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    if (got < 0) break;
    if (got >= static_cast<LRESULT>(text.size())) break;
    text.resize(static_cast<size_t>(got));
    items.push_back(text);
  }
  return items;
}

// Reads at most 1024 characters, terminator included. LVITEMW contains a pointer, so its layout
// fits only if test and program have the same pointer size.
std::wstring ListViewCell(HWND list, int row, int column) {
  const size_t chars = 1024;
  RemoteBuffer remote(list, sizeof(LVITEMW) + chars * sizeof(wchar_t));
  LVITEMW item{};
  item.iSubItem = column;
  item.cchTextMax = chars;
  // The text goes right behind the structure in the same block, and the pointer must be the
  // address as the other process sees it.
  item.pszText = reinterpret_cast<LPWSTR>(static_cast<char*>(remote.address()) + sizeof(LVITEMW));
  remote.Write(&item, sizeof(item));
  DWORD_PTR length = 0;
  SendMessageTimeoutW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote.address()),
                      SMTO_ABORTIFHUNG, 5000, &length);
  std::wstring text(std::min<size_t>(length, chars), L'\0');
  remote.Read(text.data(), text.size() * sizeof(wchar_t), sizeof(LVITEMW));
  return text;
}

void SelectTab(HWND tab, int index) {
  DWORD_PTR ignored = 0;
  // TCM_SETCURFOCUS makes an ordinary tab control send its selection notifications, so the program
  // switches pages; TCM_SETCURSEL would change the tab silently.
  SendMessageTimeoutW(tab, TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0, SMTO_ABORTIFHUNG, 5000, &ignored);
  Settle(tab);
}

void AddComboItem(HWND combo, const std::wstring& text) {
  // Strings of list messages are carried across to the control's process.
  Ask(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  Settle(combo);
}

RECT ListViewRowRect(HWND list, int row) {
  RemoteBuffer remote(list, sizeof(RECT));
  RECT r{};
  // LVM_GETITEMRECT reads from left which part of the row is wanted, so the rectangle must be
  // written across before asking. The answer is in the list's client coordinates, as ClickAt takes
  // them.
  r.left = LVIR_BOUNDS;
  remote.Write(&r, sizeof(r));
  if (Ask(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote.address())))
    remote.Read(&r, sizeof(r));
  return r;
}

int TabCount(HWND tab) { return static_cast<int>(Ask(tab, TCM_GETITEMCOUNT, 0, 0)); }

RECT TabRect(HWND tab, int index) {
  RemoteBuffer remote(tab, sizeof(RECT));
  RECT r{};
  // Here the rectangle is output only, so nothing is written first. If the tab does not exist the
  // result is all zero.
  if (Ask(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote.address())))
    remote.Read(&r, sizeof(r));
  return r;
}

RECT ScreenRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

RECT RectInParent(HWND hwnd) {
  RECT r = ScreenRect(hwnd);
  // A top-level window has no parent to measure from and keeps its screen coordinates.
  if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool Screenshot(HWND hwnd, const std::wstring& png_path) {
  Settle(hwnd);
  Sleep(200);  // let the window finish painting
  return ui::SaveScreenRect(ScreenRect(hwnd), png_path);
}

// Reads the screen, not the window, so another window lying in front gives its own colour.
COLORREF ScreenPixel(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  HDC screen = GetDC(nullptr);
  COLORREF colour = GetPixel(screen, p.x, p.y);
  ReleaseDC(nullptr, screen);
  return colour;
}

std::wstring ShotPath(const std::wstring& file_name) {
  std::wstring dir = Env(L"KORRIN_SHOTS");
  if (dir.empty()) dir = TestDir();
  // Creates each missing folder on the way, as CreateDirectoryW makes only the last one. The
  // search starts at 3 to pass over the drive: for C:\\a\\b the loop creates C:\\a, and the call
  // below it C:\\a\\b. Folders that exist are left alone.
  for (size_t at = dir.find(L'\\', 3); at != std::wstring::npos; at = dir.find(L'\\', at + 1))
    CreateDirectoryW(dir.substr(0, at).c_str(), nullptr);
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir + L"\\" + file_name;
}

HWND WaitMessageBox(const Program& program, DWORD timeout_ms) {
  HWND box = nullptr;
  WaitUntil(
      [&] {
        // #32770 is the class of standard dialogs in general, so a visible file dialog matches
        // too. A timeout gives null.
        for (HWND w : program.Windows())
          if (IsWindowVisible(w) && ClassOf(w) == L"#32770") return (box = w) != nullptr;
        return false;
      },
      timeout_ms);
  return box;
}

std::wstring MessageBoxText(HWND box) { return Text(GetDlgItem(box, 0xFFFF)); }

bool MessageBoxHasIcon(HWND box) {
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsWindowVisible(c) && ClassOf(c) == L"Static" && (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
        Ask(c, STM_GETICON, 0, 0) != 0)
      return true;
  return false;
}

void AnswerMessageBox(HWND box, int button) {
  // Posted, not sent, so the test does not wait inside whatever the program does in response. The
  // wait below ends when the box is gone, or after 3 seconds.
  PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
  WaitUntil([&] { return !IsWindow(box); }, 3000);
}

HWND WaitFileDialog(const Program& program, DWORD timeout_ms) {
  HWND dialog = nullptr;
  WaitUntil(
      [&] {
        for (HWND w : program.Windows())
          if (IsWindowVisible(w) && ClassOf(w) == L"#32770" && (GetDlgItem(w, 0x480) || GetDlgItem(w, 0x47C)))
            return (dialog = w) != nullptr;
        return false;
      },
      timeout_ms);
  return dialog;
}

namespace {

// EnumChildWindows: the first edit box, into *(HWND*)lp.
BOOL CALLBACK FindEditChild(HWND child, LPARAM lp) {
  if (ClassOf(child) != L"Edit") return TRUE;
  *reinterpret_cast<HWND*>(lp) = child;
  return FALSE;
}

}  // namespace

void ChooseFile(HWND dialog, const std::wstring& path, int file_type) {
  // File types count from 1 and list entries from 0, so type 2 selects entry 1; 0 or less leaves
  // the type alone. This comes before the name so that the dialog's reaction to a new type is over
  // when the path is entered.
  if (file_type > 0) {
    // The file type list (cmb1): chosen as the user chooses, with the
    // notification the dialog acts on.
    HWND types = GetDlgItem(dialog, 0x470);
    Ask(types, CB_SETCURSEL, static_cast<WPARAM>(file_type - 1), 0);
    Ask(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
  }
  // The file name: an edit box (edt1), or the edit inside the file name
  // combo box (cmb13, itself a combo box or an extended one holding one).
  HWND name = GetDlgItem(dialog, 0x480);
  if (!name) {
    EnumChildWindows(GetDlgItem(dialog, 0x47C), FindEditChild, reinterpret_cast<LPARAM>(&name));
  }
  SetText(name, path);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  // If the dialog does not accept the path it stays open, and this gives up after 10 seconds.
  WaitUntil([&] { return !IsWindow(dialog); }, 10000);
}

std::wstring StatusBarText(HWND bar, int part) {
  const size_t chars = 1024;
  RemoteBuffer remote(bar, chars * sizeof(wchar_t));
  // The low word is the length; the high word tells how the part is drawn.
  const auto length = static_cast<size_t>(LOWORD(Ask(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0)));
  // SB_GETTEXTW takes no buffer size, so the length is checked before asking. Text of 1024
  // characters or more would not fit with its terminator and is given as empty.
  if (!length || length >= chars) return {};
  Ask(bar, SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(remote.address()));
  std::wstring text(length, L'\0');
  remote.Read(text.data(), length * sizeof(wchar_t));
  return text;
}

// The condition is tested before the clock, so it runs at least once, even with a timeout of 0.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms) {
  DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return true;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (GetTickCount() - start > timeout_ms) return false;
    // A test's own windows keep working while it waits.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(20);
  }
}

// WM_NULL does nothing, but it returns only once the window's thread is taking messages again.
// Sent messages overtake posted ones, so one round proves little; the pauses and repeats give
// posted input and painting time to be handled. It takes at least 60 ms.
void Settle(HWND hwnd) {
  DWORD_PTR ignored = 0;
  for (int i = 0; i < 3; ++i) {
    Sleep(20);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
  }
}

// The setting lives in the user's registry and outlasts the test, so the destructor has to run to
// put it back. If the key cannot be opened, both do nothing.
ScreenDpi::ScreenDpi(int dpi) {
  RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                  &key_, nullptr);
  if (!key_) return;
  DWORD size = sizeof(old_);
  had_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&old_), &size) == ERROR_SUCCESS;
  const DWORD value = static_cast<DWORD>(dpi);
  RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

ScreenDpi::~ScreenDpi() {
  if (!key_) return;
  // A value that was not there before is deleted, not set to a default, so the registry ends as it
  // began.
  if (had_)
    RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_), sizeof(old_));
  else
    RegDeleteValueW(key_, L"LogPixels");
  RegCloseKey(key_);
}

}  // namespace drive
