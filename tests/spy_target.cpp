// A window for the spy to pick and work on: a top-level window with a
// counting button, an edit box, a hidden child, a button that hangs the
// thread, and an owned window. Plain Win32, independent of our toolkit.
#include <windows.h>

#include <string>

namespace {

const int kCountButton = 101, kEdit = 102, kCountLabel = 103, kHidden = 104, kHangButton = 105;
int g_clicks = 0;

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
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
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
  CreateWindowExW(0, L"KorrinSpyTarget", L"从属窗口", WS_POPUP | WS_BORDER | WS_VISIBLE, 330, 10, 120, 80, main,
                  nullptr, instance, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
