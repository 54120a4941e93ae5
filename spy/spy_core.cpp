#include "spy/spy_core.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/numbers.h"
#include "ui/handle.h"
#include "ui/text.h"
#include "ui/window_picker.h"

namespace spy {

void ToggleFrame(SpyState& state, HWND hwnd) {
  state.frame_shown = !state.frame_shown;
  ui::InvertWindowFrame(hwnd ? hwnd : state.target);
}

std::string HandleText(HWND hwnd) {
  return std::to_string(static_cast<int32_t>(reinterpret_cast<intptr_t>(hwnd)));
}

HWND HandleFromText(const std::string& text) {
  // Window handles fit in 32 bits and are sign-extended on 64-bit Windows.
  return reinterpret_cast<HWND>(static_cast<intptr_t>(core::ReadInt(text)));
}

std::string CapControlText(std::string text, uint64_t length) {
  const uint64_t n = length + 1;
  const auto cap = static_cast<uint64_t>(kContentCap);
  if (n < cap + 1) return text;
  // Cut at a character boundary: a double-byte character that the cap
  // splits is dropped whole, and one that ends right at the cap is kept.
  return std::string(ui::GbkPrefix(text, kContentCap)) + "...后面略掉" + std::to_string(n - cap) + "个字符...";
}

namespace {

bool AskText(HWND hwnd, size_t room, std::wstring* out, unsigned timeout_ms) {
  out->assign(room, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, room, reinterpret_cast<LPARAM>(out->data()),
                           SMTO_ABORTIFHUNG | SMTO_BLOCK, timeout_ms, &copied))
    return false;
  out->resize(wcsnlen(out->c_str(), std::min<size_t>(copied, room)));
  return true;
}

}  // namespace

std::string ReadControlContent(HWND hwnd, TextReads* reads, unsigned timeout_ms) {
  const DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
  if (!thread || thread == reads->silent_thread) return {};
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, timeout_ms, &answer)) {
    if (IsWindow(hwnd)) reads->silent_thread = thread;
    return {};
  }
  // A text's length is an int: a negative one claims nothing to read.
  const auto claimed = static_cast<int32_t>(static_cast<uint32_t>(answer));
  if (claimed <= 0) return {};
  const auto characters = static_cast<size_t>(claimed);
  // A character takes one or two GBK bytes: the first kContentCap + 1
  // characters hold everything the cap keeps.
  const size_t asked = std::min<size_t>(characters, kContentCap + 1);
  // A long text may take longer than the wait on a slow machine: only a
  // thread that does not even say a text's length counts as silent.
  try {
    std::wstring wide;
    if (!AskText(hwnd, asked + 1, &wide, timeout_ms)) return {};
    std::string text = ui::Gbk(wide);
    const uint64_t length = text.size() + (characters - wide.size());
    return CapControlText(std::move(text), length);
  } catch (const std::bad_alloc&) {
    return {};  // no room for even the cap now: the box stays empty
  }
}

POINT MouseInClient(HWND hwnd, POINT cursor) {
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  return {cursor.x - origin.x, cursor.y - origin.y};
}

std::string ProcessImagePath(DWORD pid) {
  ui::Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return {};
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    auto size = static_cast<DWORD>(path.size());
    if (QueryFullProcessImageNameW(process.get(), 0, path.data(), &size)) {
      path.resize(size);
      return ui::Gbk(path);
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

std::string WindowTitle(HWND hwnd) {
  wchar_t buffer[256] = {};
  GetWindowTextW(hwnd, buffer, 256);
  return std::string(ui::GbkPrefix(ui::Gbk(buffer), 255));
}

std::string WindowClass(HWND hwnd) {
  wchar_t buffer[256] = {};
  GetClassNameW(hwnd, buffer, 256);
  return ui::Gbk(buffer);
}

bool DescribeWindow(HWND hwnd, POINT cursor, TextReads* reads, WindowDetails* d) {
  if (!IsWindow(hwnd)) return false;
  d->handle = HandleText(hwnd);
  d->title = WindowTitle(hwnd);
  d->content = ReadControlContent(hwnd, reads);
  d->parent = HandleText(GetParent(hwnd));
  d->root_owner = HandleText(GetAncestor(hwnd, GA_ROOTOWNER));
  d->class_name = WindowClass(hwnd);
  d->screen_x = core::NumberText(cursor.x);
  d->screen_y = core::NumberText(cursor.y);
  RECT r{};
  GetWindowRect(hwnd, &r);
  d->left = core::NumberText(r.left);
  d->top = core::NumberText(r.top);
  d->width = core::NumberText(r.right - r.left);
  d->height = core::NumberText(r.bottom - r.top);
  // GetMenu answers a child window's control identifier, a top-level
  // window's menu handle.
  d->control_id = core::NumberText(static_cast<int32_t>(reinterpret_cast<intptr_t>(GetMenu(hwnd))));
  DWORD pid = 0;
  DWORD tid = GetWindowThreadProcessId(hwnd, &pid);
  d->process_id = core::NumberText(static_cast<int32_t>(pid));
  d->thread_id = core::NumberText(static_cast<int32_t>(tid));
  d->path = ProcessImagePath(pid);
  POINT in_client = MouseInClient(hwnd, cursor);
  d->client_x = core::NumberText(in_client.x);
  d->client_y = core::NumberText(in_client.y);
  return true;
}

}  // namespace spy
