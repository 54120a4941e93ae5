#include "testsupport/dialogs.h"

#include "testsupport/controls.h"
#include "testsupport/waiting.h"

namespace drive {

namespace {

// EnumChildWindows: the first edit box, into *(HWND*)lp.
BOOL CALLBACK FindEditChild(HWND child, LPARAM lp) {
  if (ClassOf(child) != L"Edit") return TRUE;
  *reinterpret_cast<HWND*>(lp) = child;
  return FALSE;
}

}  // namespace

HWND WaitMessageBox(const Program& program, DWORD timeout_ms) {
  HWND box = nullptr;
  WaitUntil(
      [&] {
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

void ChooseFile(HWND dialog, const std::wstring& path, int file_type) {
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
  WaitUntil([&] { return !IsWindow(dialog); }, 10000);
}

}  // namespace drive
