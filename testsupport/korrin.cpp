#include "testsupport/korrin.h"

#include <vector>

namespace drive {

// dir_ reads options_, not the moved-from parameter, so options_ must stay declared before dir_.
KorrinSession::KorrinSession(KorrinOptions options)
    : options_(std::move(options)), dir_(options_.start_ini, options_.dir_name) {}

KorrinSession::KorrinSession(const std::string* start_ini, std::wstring_view dir_name)
    : KorrinSession(KorrinOptions().WithStartIni(start_ini).InFolderNamed(dir_name)) {}

bool KorrinSession::Start(const wchar_t* nav_button, const wchar_t* page) {
  program_ = Program::Start(dir_.path(), L"Korrin.exe", L"", options_.environment);
  if (!program_) return false;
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
  PauseAndPing(main_);
  if (!nav_button) return true;
  HWND nav = program_->WaitControl(nav_button);
  if (!nav) return false;
  Click(nav);
  if (!page) return true;
  HWND shown = program_->Find(page);
  return shown && WaitUntil([&] { return IsWindowVisible(shown) != FALSE; });
}

::testing::AssertionResult KorrinSession::InputMarkerArrived(HWND after) const {
  // Korrin in front, so that the move reaches it and not a window over it.
  SetForegroundWindow(main_);
  POINT cursor{};
  GetCursorPos(&cursor);
  for (const wchar_t* name : {L"顶部导航1", L"顶部导航2", L"顶部导航3", L"顶部导航4", L"顶部导航5"}) {
    HWND nav = drive::Find(main_, name);
    const RECT r = ScreenRect(nav);
    if (!nav || !IsWindowVisible(nav) || !IsWindowEnabled(nav) || PtInRect(&r, cursor)) continue;
    // Its look: a few pixels across the button, of which the hot picture changes some.
    const auto look = [nav, &r] {
      std::vector<COLORREF> pixels;
      for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 5; ++x) pixels.push_back(ScreenPixel(nav, (r.right - r.left) * x / 5, (r.bottom - r.top) * y / 5));
      return pixels;
    };
    const std::vector<COLORREF> before = look();
    return drive::InputMarkerArrived(
        after, nav, [nav] { MoveMouseTo(nav); }, [&] { return look() != before; });
  }
  return ::testing::AssertionFailure() << "no navigation button to move the mouse onto";
}

void KorrinSession::End() {
  if (program_) program_->End();
}

}  // namespace drive
