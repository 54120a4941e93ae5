// Dragging the spy's picker with the real mouse, shared by the spy's
// end-to-end tests.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "core/numbers.h"
#include "spy/spy_core.h"
#include "testsupport/driver.h"
#include "testsupport/korrin.h"
#include "ui/text.h"

namespace spy_picking {

inline POINT Centre(HWND hwnd) {
  RECT r = drive::ScreenRect(hwnd);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// With the picker held, moves to the point and keeps moving there until the
// handle box shows the window under it; false if it never does. The details
// describe the target as it stood before each move, and the system may
// merge moves that arrive while the spy is busy, so one or two moves are
// not always enough; a loaded machine may take seconds over it.
inline bool HoldUntilDescribed(HWND handle_box, POINT at) {
  const std::wstring expected = ui::Wide(spy::HandleText(WindowFromPoint(at)));
  drive::MouseMove(at);
  int moves = 0;
  const bool described = drive::WaitUntil(
      [&] {
        if (drive::Text(handle_box) == expected) return true;
        drive::MouseMove({at.x + (++moves % 2), at.y});
        return false;
      },
      20000);
  drive::MouseMove(at);
  return described;
}

// Presses on the picker and drags to the point until the details describe
// the window there; then releases unless told not to. The drag first
// settles on a window of the spy itself, so that a handle left in the boxes
// from an earlier pick of the same window cannot pass for the answer. False
// when the details never came.
inline bool Pick(HWND picker, HWND handle_box, HWND main, POINT at, bool release = true) {
  const POINT from = Centre(picker);
  drive::MouseDown(from);
  const bool described =
      HoldUntilDescribed(handle_box, {from.x + 30, from.y + 30}) && HoldUntilDescribed(handle_box, at);
  if (release) {
    drive::MouseUp();
    drive::PauseAndPing(main);
  }
  return described;
}

// Korrin started from a program directory of its own and showing its spy page.
struct SpyProgram {
  std::unique_ptr<drive::KorrinSession> session;
  HWND main = nullptr, spy = nullptr, picker = nullptr;
};

// Starts Korrin (with that Start.ini, when one is given) and opens the spy
// page; false when any step fails.
inline bool StartSpy(SpyProgram* p, const std::string* start_ini = nullptr) {
  p->session = std::make_unique<drive::KorrinSession>(drive::KorrinOptions().WithStartIni(start_ini));
  if (!p->session->Start(L"顶部导航4")) return false;
  p->main = p->session->main();
  // The main window's page box carries the picker's name: look inside the
  // spy window.
  p->spy = p->session->Find(L"窗口_窗口探测");
  if (!p->spy) return false;
  p->picker = drive::FindAll(p->spy, L"图片框_窗口探测").back();
  return drive::WaitUntil([&] { return IsWindowVisible(p->picker) != FALSE; });
}

// The target's visible top-level window of that title, or null. Its main
// window and its owned window share one class, so the title tells them apart.
inline HWND TargetWindow(const drive::Program& target, const std::wstring& title) {
  for (HWND w : target.Windows())
    if (IsWindowVisible(w) && drive::ClassOf(w) == L"KorrinSpyTarget" && drive::Text(w) == title) return w;
  return nullptr;
}

// Starts our target program; its main window once every child is made (the
// owned window comes last), or null.
inline HWND StartTarget(std::unique_ptr<drive::Program>* target, const wchar_t* exe = L"spy_target.exe") {
  *target = drive::Program::Start(drive::TestDir(), exe);
  if (!*target) return nullptr;
  const drive::Program& program = **target;
  if (!drive::WaitUntil([&] { return TargetWindow(program, L"从属窗口") != nullptr; }, 15000)) return nullptr;
  HWND main = TargetWindow(program, L"探测目标");
  if (main) drive::PauseAndPing(main);
  return main;
}

}  // namespace spy_picking
