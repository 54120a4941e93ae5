// A window for the spy to pick and work on: a top-level window with a
// counting button, an edit box, a hidden child, a button that hangs the
// thread, and an owned window. For the window tree and the code generator
// it also holds a panel with a button and a hidden button in it, a hidden
// panel with a visible child, a window whose title holds "|" and whose class
// is a kind table name in capitals, and one whose class only begins with
// "Button"; a label shows the last message from WM_USER up that arrived, as
// "消息=number,wParam,lParam"; the registered message
// "KorrinSpyTargetOwnProcedure" answers whether its procedure is its own,
// and "KorrinSpyTargetWrap" wraps its procedure in one of its own. For the
// tests of what the spy must never do to a program, further registered
// messages make it hang, hold its loader in a library's start-up, fill its
// edit box, flood itself with messages, subclass edit boxes the way some
// programs do, say how much memory it uses, open a window for the
// properties window's tests, say how much stack a message takes, call a
// window through a copy of its procedure taken earlier, and open windows
// that answer badly: a control that claims a text of 0x7FFFFFFF characters,
// one slow to give its text, and a window that asks in a message box before
// it closes (below, at each
// name).
// Plain Win32, independent of our toolkit.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#if defined(_MSC_VER)
#define KORRIN_NOINLINE __declspec(noinline)
#else
#define KORRIN_NOINLINE __attribute__((noinline))
#endif

namespace {

const int kCountButton = 101, kEdit = 102, kCountLabel = 103, kHidden = 104, kHangButton = 105;
const int kBarTitle = 106, kButtonLike = 107, kPanel = 108, kPanelButton = 109, kPanelHidden = 110, kHiddenPanel = 111,
          kHiddenPanelChild = 112, kMessageLabel = 113;
int g_clicks = 0;

WNDPROC g_before_wrap = nullptr;

LRESULT CALLBACK WrapProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return CallWindowProcW(g_before_wrap, hwnd, msg, wp, lp);
}

// Two edit boxes subclassed through one "old procedure" variable, as some
// programs do: the procedure it holds last serves both.
WNDPROC g_edit_old = nullptr;
LRESULT CALLBACK SharedEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return CallWindowProcW(g_edit_old, hwnd, msg, wp, lp);
}

// The read-only edit box of the properties window's tests, subclassed.
WNDPROC g_properties_edit_old = nullptr;
LRESULT CALLBACK PropertiesEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return CallWindowProcW(g_properties_edit_old, hwnd, msg, wp, lp);
}

bool g_flooding = false;

// Sends the window WM_SETTEXT with a text of `length` characters (of
// `letter`) again and again for `ms`, answering other programs between
// every ten.
void Flood(HWND hwnd, DWORD ms, size_t length, wchar_t letter = L'f') {
  g_flooding = true;
  const std::wstring text(length, letter);
  const ULONGLONG end = GetTickCount64() + ms;
  while (GetTickCount64() < end) {
    for (int i = 0; i < 10; ++i) SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  g_flooding = false;
}

UINT Registered(const wchar_t* name) { return RegisterWindowMessageW(name); }

LRESULT g_counted = 0;  // WM_APP+7 handled

// A control that says its text is 0x7FFFFFFF characters long and, asked
// for it, gives what the buffer holds of the 1 MB it really has. It keeps
// the largest buffer it was asked to fill.
constexpr size_t kHugeTextHeld = 1 << 20;
WPARAM g_huge_text_asked = 0;

LRESULT CALLBACK HugeTextProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_GETTEXTLENGTH) return 0x7FFFFFFF;
  if (msg == WM_GETTEXT) {
    g_huge_text_asked = std::max(g_huge_text_asked, wp);
    if (wp == 0 || !lp) return 0;
    const size_t n = std::min<size_t>(wp - 1, kHugeTextHeld);
    auto* out = reinterpret_cast<wchar_t*>(lp);
    std::fill(out, out + n, L'x');
    out[n] = L'\0';
    return static_cast<LRESULT>(n);
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// A control on a thread of its own that takes g_slow_ms to say its text's
// length and as long again to give it; it counts the questions it began.
std::atomic<DWORD> g_slow_ms{0};
std::atomic<long> g_slow_asked{0};

LRESULT CALLBACK SlowTextProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_GETTEXTLENGTH || msg == WM_GETTEXT) {
    ++g_slow_asked;
    Sleep(g_slow_ms);
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// A window that asks "真的关闭吗？" in a message box when it is to close and
// goes only on OK; its thread goes on taking messages meanwhile.
LRESULT CALLBACK AskOnCloseProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CLOSE) {
    if (MessageBoxW(hwnd, L"真的关闭吗？", L"探测目标", MB_OKCANCEL) == IDOK) DestroyWindow(hwnd);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND OwnClassWindow(const wchar_t* cls, WNDPROC proc, const wchar_t* text, DWORD style, int x, int y, int w, int h,
                    HWND parent) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = cls;
  RegisterClassW(&wc);
  return CreateWindowExW(0, cls, text, style, x, y, w, h, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The slow control, made once on a thread of its own in a window of its own.
HWND SlowTextControl() {
  static HWND control = nullptr;
  if (control) return control;
  HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread([made] {
    HWND top = CreateWindowExW(0, L"KorrinSpyPanel", L"慢慢给文字", WS_POPUP | WS_BORDER | WS_VISIBLE, 330, 780, 300,
                               60, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    control = OwnClassWindow(L"KorrinSlowText", SlowTextProc, L"慢慢给的文字", WS_CHILD | WS_VISIBLE, 10, 10, 280,
                             40, top);
    SetEvent(made);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  }).detach();
  WaitForSingleObject(made, INFINITE);
  CloseHandle(made);
  return control;
}

// Where this thread's stack is now: an address in a frame that has just
// ended, below the caller's.
KORRIN_NOINLINE uintptr_t StackHere() {
  volatile unsigned char here = 0;
  return reinterpret_cast<uintptr_t>(&here);
}

// The bytes of this thread's stack a message sent to the window takes:
// the stack below here is painted, the message sent, and the deepest byte
// no longer of the paint is where it reached.
KORRIN_NOINLINE size_t StackUse(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  constexpr size_t kDepth = 96 * 1024;
  constexpr unsigned char kPaint = 0xA7;
  auto* const top = reinterpret_cast<volatile unsigned char*>(StackHere() - 64);
  for (size_t i = 0; i < kDepth; ++i) *(top - i) = kPaint;  // a page at a time downwards, as the stack grows
  SendMessageW(hwnd, msg, wp, lp);
  for (size_t i = kDepth; i-- > 0;)
    if (*(top - i) != kPaint) return i;
  return 0;
}

// A window whose procedure the program subclassed: it answers WM_USER+20
// with 20, its class's procedure with 0.
WNDPROC g_counting_old = nullptr;
LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 20) return 20;
  return CallWindowProcW(g_counting_old, hwnd, msg, wp, lp);
}

// A copy of a window's procedure, taken before the program was held, and
// what a call through it answered once the program went on (-1 before).
WNDPROC g_held_procedure = nullptr;
LRESULT g_held_answer = -1;

// The registered messages of the tests; false when the message is none.
bool OnTestMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  // A window's rectangle as this program sees it: wParam the window, lParam
  // 0 to 3 for its left, top, right and bottom edge.
  if (msg == Registered(L"KorrinSpyTargetRect")) {
    RECT r{};
    GetWindowRect(reinterpret_cast<HWND>(wp), &r);
    const LONG edges[] = {r.left, r.top, r.right, r.bottom};
    *result = lp >= 0 && lp < 4 ? edges[lp] : 0;
    return true;
  }
  // Stops answering for wParam milliseconds, or until the event
  // "Local\KorrinSpyTargetWake.<process id>" is set, when a test made one.
  if (msg == Registered(L"KorrinSpyTargetHang")) {
    const std::wstring name = L"Local\\KorrinSpyTargetWake." + std::to_wstring(GetCurrentProcessId());
    if (HANDLE wake = OpenEventW(SYNCHRONIZE, FALSE, name.c_str())) {
      WaitForSingleObject(wake, static_cast<DWORD>(wp));
      CloseHandle(wake);
    } else {
      Sleep(static_cast<DWORD>(wp));
    }
    *result = 1;
    return true;
  }
  // Loads slow_attach.dll from beside this program on this, the window's,
  // thread: its start-up holds the loader for wParam milliseconds.
  if (msg == Registered(L"KorrinSpyTargetLoadSlow")) {
    SetEnvironmentVariableW(L"KORRIN_SLOW_ATTACH_MS", std::to_wstring(wp).c_str());
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dll(path, n);
    dll = dll.substr(0, dll.find_last_of(L'\\') + 1) + L"slow_attach.dll";
    *result = LoadLibraryW(dll.c_str()) != nullptr;
    return true;
  }
  // Fills the edit box with wParam characters.
  if (msg == Registered(L"KorrinSpyTargetFillEdit")) {
    const std::wstring text(wp, L'x');
    *result = SetDlgItemTextW(hwnd, kEdit, text.c_str());
    return true;
  }
  // Sends itself WM_SETTEXT for wParam milliseconds, a text of lParam
  // characters each time; "KorrinSpyTargetFlooding" asks whether it still
  // does.
  if (msg == Registered(L"KorrinSpyTargetFlood")) {
    Flood(hwnd, static_cast<DWORD>(wp), static_cast<size_t>(lp));
    *result = 1;
    return true;
  }
  if (msg == Registered(L"KorrinSpyTargetFloodChinese")) {
    Flood(hwnd, static_cast<DWORD>(wp), static_cast<size_t>(lp), L'\u4E2D');
    *result = 1;
    return true;
  }
  if (msg == Registered(L"KorrinSpyTargetFlooding")) {
    *result = g_flooding ? 1 : 0;
    return true;
  }
  // The memory the process has committed for itself, in KB (the commit
  // charge: Wine leaves PrivateUsage at 0).
  if (msg == Registered(L"KorrinSpyTargetMemory")) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    *result = static_cast<LRESULT>(counters.PagefileUsage / 1024);
    return true;
  }
  // Subclasses a new edit box of its own window (not a child of this one)
  // and then this window's edit box, through one variable; answers the new
  // one's handle.
  if (msg == Registered(L"KorrinSpyTargetShareEditProcedure")) {
    HWND other = CreateWindowExW(0, L"Edit", L"另一个", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    const auto shared = reinterpret_cast<LONG_PTR>(SharedEditProc);
    g_edit_old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(other, GWLP_WNDPROC, shared));
    g_edit_old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(GetDlgItem(hwnd, kEdit), GWLP_WNDPROC, shared));
    *result = reinterpret_cast<LRESULT>(other);
    return true;
  }
  // The bytes of stack WM_SETTEXT with a text of lParam characters takes
  // when this thread sends it to the window wParam.
  if (msg == Registered(L"KorrinSpyTargetStackUse")) {
    const std::wstring text(static_cast<size_t>(lp), L'\u6808');
    *result = static_cast<LRESULT>(
        StackUse(reinterpret_cast<HWND>(wp), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())));
    return true;
  }
  // Opens a window of its own (not a child of this one), subclassed as
  // CountingProc says; answers its handle.
  if (msg == Registered(L"KorrinSpyTargetSubclassedWindow")) {
    HWND window = CreateWindowExW(0, L"KorrinSpyPanel", L"子类化的", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    g_counting_old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingProc)));
    *result = reinterpret_cast<LRESULT>(window);
    return true;
  }
  // Takes a copy of the procedure of the window wParam, as a dispatch under
  // way has it, then stops answering until the event
  // "Local\KorrinSpyTargetWake.<process id>" is set, and then calls the
  // window with WM_USER+20 through the copy; "KorrinSpyTargetHeldAnswer"
  // asks what that call answered (-1 until it is made).
  if (msg == Registered(L"KorrinSpyTargetHoldProcedure")) {
    const auto window = reinterpret_cast<HWND>(wp);
    g_held_answer = -1;
    g_held_procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    const std::wstring name = L"Local\\KorrinSpyTargetWake." + std::to_wstring(GetCurrentProcessId());
    if (HANDLE wake = OpenEventW(SYNCHRONIZE, FALSE, name.c_str())) {
      WaitForSingleObject(wake, 60000);
      CloseHandle(wake);
    }
    g_held_answer = CallWindowProcW(g_held_procedure, window, WM_USER + 20, 0, 0);
    *result = 1;
    return true;
  }
  if (msg == Registered(L"KorrinSpyTargetHeldAnswer")) {
    *result = g_held_answer;
    return true;
  }
  // Opens a layered window of its own holding a read-only edit box of
  // several lines with a vertical scroll bar, subclassed, which carries the
  // property "KorrinTestProperty" = 0x1234; answers the edit box's handle.
  if (msg == Registered(L"KorrinSpyTargetPropertiesWindow")) {
    HWND top = CreateWindowExW(WS_EX_LAYERED, L"KorrinSpyPanel", L"属性目标", WS_POPUP | WS_BORDER | WS_VISIBLE, 470,
                               10, 240, 120, hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetLayeredWindowAttributes(top, 0, 255, LWA_ALPHA);
    HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"只读的内容",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 10, 10, 200, 80, top,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    g_properties_edit_old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PropertiesEditProc)));
    SetPropW(edit, L"KorrinTestProperty", reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x1234)));
    *result = reinterpret_cast<LRESULT>(edit);
    return true;
  }
  // Opens a window holding the control that claims a huge text; answers
  // the control. "KorrinSpyTargetHugeTextAsked" answers the largest
  // buffer (in characters) it was asked to fill.
  if (msg == Registered(L"KorrinSpyTargetHugeText")) {
    static HWND control = nullptr;
    if (!control) {
      HWND top = CreateWindowExW(0, L"KorrinSpyPanel", L"长度很大", WS_POPUP | WS_BORDER | WS_VISIBLE, 10, 780, 300,
                                 60, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
      control = OwnClassWindow(L"KorrinHugeText", HugeTextProc, L"", WS_CHILD | WS_VISIBLE, 10, 10, 280, 40, top);
    }
    *result = reinterpret_cast<LRESULT>(control);
    return true;
  }
  if (msg == Registered(L"KorrinSpyTargetHugeTextAsked")) {
    *result = static_cast<LRESULT>(g_huge_text_asked);
    return true;
  }
  // The slow control (made at the first call), wParam milliseconds for
  // each of its answers from now on; answers the control.
  // "KorrinSpyTargetSlowAsked" answers how many questions it began.
  if (msg == Registered(L"KorrinSpyTargetSlowText")) {
    g_slow_ms = static_cast<DWORD>(wp);
    *result = reinterpret_cast<LRESULT>(SlowTextControl());
    return true;
  }
  if (msg == Registered(L"KorrinSpyTargetSlowAsked")) {
    *result = g_slow_asked;
    return true;
  }
  // Opens the window that asks before it closes; answers it.
  if (msg == Registered(L"KorrinSpyTargetAskOnClose")) {
    *result = reinterpret_cast<LRESULT>(OwnClassWindow(L"KorrinAskOnClose", AskOnCloseProc, L"关闭前询问",
                                                       WS_POPUP | WS_BORDER | WS_VISIBLE, 660, 780, 200, 80, nullptr));
    return true;
  }
  return false;
}

LRESULT CALLBACK TargetProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == kCountButton && HIWORD(wp) == BN_CLICKED) {
        ++g_clicks;
        SetDlgItemTextW(hwnd, kCountLabel, (L"次数=" + std::to_wstring(g_clicks)).c_str());
      } else if (LOWORD(wp) == kHangButton && HIWORD(wp) == BN_CLICKED) {
        Sleep(8000);  // the thread stops answering messages
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default: {
      LRESULT result = 0;
      if (OnTestMessage(hwnd, msg, wp, lp, &result)) return result;
    }
      // Asked by the tests whether the window's procedure is its own (no
      // other wrapped around it): 1 if it is, 2 if not.
      if (msg == RegisterWindowMessageW(L"KorrinSpyTargetOwnProcedure"))
        return GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(TargetProc) ? 1 : 2;
      // Wraps the window's procedure, whatever it is now, in one that only
      // calls it, as a program subclassing its own window would.
      if (msg == RegisterWindowMessageW(L"KorrinSpyTargetWrap")) {
        g_before_wrap = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WrapProc)));
        return 1;
      }
      // Counted for the message log's tests: each WM_APP+7 the window
      // handled, the count answered to "KorrinSpyTargetCounted".
      if (msg == WM_APP + 7) {
        ++g_counted;
        return 0;
      }
      if (msg == RegisterWindowMessageW(L"KorrinSpyTargetCounted")) return g_counted;
      if (msg >= WM_USER && msg < 0x8000) {
        const std::wstring seen = L"消息=" + std::to_wstring(msg) + L"," + std::to_wstring(wp) + L"," +
                                  std::to_wstring(static_cast<long long>(lp));
        SetDlgItemTextW(hwnd, kMessageLabel, seen.c_str());
        return 0;
      }
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

void RegisterPlainClass(HINSTANCE instance, const wchar_t* name, int colour) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(colour + 1));
  wc.lpszClassName = name;
  RegisterClassW(&wc);
}

HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, HWND parent, int id) {
  return CreateWindowExW(cls == std::wstring(L"Edit") ? WS_EX_CLIENTEDGE : 0, cls, text, WS_CHILD | style, x, y, w, h,
                         parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = TargetProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"KorrinSpyTarget";
  RegisterClassW(&wc);
  HWND main = CreateWindowExW(0, L"KorrinSpyTarget", L"探测目标", WS_POPUP | WS_BORDER | WS_VISIBLE, 10, 10, 300,
                              260, nullptr, nullptr, instance, nullptr);
  Child(L"Button", L"点我", WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 100, 30, main, kCountButton);
  Child(L"Edit", L"编辑框的内容", WS_VISIBLE | ES_AUTOHSCROLL, 20, 70, 260, 24, main, kEdit);
  Child(L"Static", L"次数=0", WS_VISIBLE, 140, 26, 100, 20, main, kCountLabel);
  Child(L"Button", L"藏起来的", BS_PUSHBUTTON, 20, 110, 100, 30, main, kHidden);
  Child(L"Button", L"挂起", WS_VISIBLE | BS_PUSHBUTTON, 20, 200, 100, 30, main, kHangButton);
  RegisterPlainClass(instance, L"CPAGECONTROL", COLOR_BTNSHADOW);
  RegisterPlainClass(instance, L"ButtonLike", COLOR_BTNHIGHLIGHT);
  RegisterPlainClass(instance, L"KorrinSpyPanel", COLOR_WINDOW);
  Child(L"CPAGECONTROL", L"左|右", WS_VISIBLE, 130, 105, 70, 20, main, kBarTitle);
  Child(L"ButtonLike", L"像按钮", WS_VISIBLE, 210, 105, 70, 20, main, kButtonLike);
  HWND panel = Child(L"KorrinSpyPanel", L"面板", WS_VISIBLE | WS_CLIPCHILDREN, 130, 130, 150, 62, main, kPanel);
  Child(L"Button", L"里面的按钮", WS_VISIBLE | BS_PUSHBUTTON, 5, 5, 100, 24, panel, kPanelButton);
  Child(L"Button", L"里面藏的", BS_PUSHBUTTON, 5, 33, 100, 24, panel, kPanelHidden);
  HWND hidden_panel = Child(L"KorrinSpyPanel", L"藏起来的面板", 0, 20, 150, 100, 40, main, kHiddenPanel);
  Child(L"Button", L"藏着的面板里", WS_VISIBLE | BS_PUSHBUTTON, 5, 5, 90, 24, hidden_panel, kHiddenPanelChild);
  Child(L"Static", L"消息=无", WS_VISIBLE, 130, 200, 160, 20, main, kMessageLabel);
  CreateWindowExW(0, L"KorrinSpyTarget", L"从属窗口", WS_POPUP | WS_BORDER | WS_VISIBLE, 330, 10, 120, 80, main,
                  nullptr, instance, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
