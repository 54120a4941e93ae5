#include "testsupport/controls.h"

#include <commctrl.h>

#include <algorithm>

#include "testsupport/remote_buffer.h"
#include "testsupport/waiting.h"
#include "ui/text.h"

namespace drive {

namespace {

struct NameSearch {
  std::wstring name, caption;
  std::vector<HWND> found;
};

void Consider(HWND hwnd, NameSearch* search) {
  if (NameOf(hwnd) == search->name && (search->caption.empty() || Text(hwnd) == search->caption))
    search->found.push_back(hwnd);
}

BOOL CALLBACK CollectNamed(HWND hwnd, LPARAM lp) {
  Consider(hwnd, reinterpret_cast<NameSearch*>(lp));
  return TRUE;
}

// Combo boxes and list boxes: one selection message, then the notification
// the control's parent gets when the user chooses an item.
void SelectAndNotify(HWND control, UINT select, WORD notification, int index) {
  Ask(control, select, static_cast<WPARAM>(index), 0);
  Ask(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), notification),
      reinterpret_cast<LPARAM>(control));
  PauseAndPing(control);
}

}  // namespace

std::wstring ToWide(const std::string& gbk) { return ui::Wide(gbk); }

std::wstring NameOf(HWND hwnd) {
  auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(hwnd, L"ControlName")));
  if (!atom) return {};
  wchar_t name[256];
  UINT n = GlobalGetAtomNameW(atom, name, 256);
  return std::wstring(name, n);
}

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
  PauseAndPing(hwnd);
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[256];
  int n = GetClassNameW(hwnd, name, 256);
  return std::wstring(name, static_cast<size_t>(n > 0 ? n : 0));
}

LRESULT Ask(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD timeout_ms) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_ABORTIFHUNG, timeout_ms, &result);
  return static_cast<LRESULT>(result);
}

void SelectComboItem(HWND combo, int index) { SelectAndNotify(combo, CB_SETCURSEL, CBN_SELCHANGE, index); }

int ComboSelection(HWND combo) { return static_cast<int>(Ask(combo, CB_GETCURSEL, 0, 0)); }

std::wstring ComboItem(HWND combo, int index) {
  const LRESULT length = Ask(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == CB_ERR || length < 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  Ask(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

void SelectListItem(HWND list, int index) {
  if (ClassOf(list) != WC_LISTVIEWW) return SelectAndNotify(list, LB_SETCURSEL, LBN_SELCHANGE, index);
  RemoteBuffer remote(list, sizeof(LVITEMW));
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  remote.Write(&item, sizeof(item));
  Ask(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote.address()));
  PauseAndPing(list);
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

std::wstring ListViewCell(HWND list, int row, int column) {
  const size_t chars = 1024;
  RemoteBuffer remote(list, sizeof(LVITEMW) + chars * sizeof(wchar_t));
  LVITEMW item{};
  item.iSubItem = column;
  item.cchTextMax = chars;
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
  SendMessageTimeoutW(tab, TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0, SMTO_ABORTIFHUNG, 5000, &ignored);
  PauseAndPing(tab);
}

void AddComboItem(HWND combo, const std::wstring& text) {
  // Strings of list messages are carried across to the control's process.
  Ask(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  PauseAndPing(combo);
}

RECT ListViewRowRect(HWND list, int row) {
  RemoteBuffer remote(list, sizeof(RECT));
  RECT r{};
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
  if (Ask(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote.address())))
    remote.Read(&r, sizeof(r));
  return r;
}

std::wstring StatusBarText(HWND bar, int part) {
  const size_t chars = 1024;
  RemoteBuffer remote(bar, chars * sizeof(wchar_t));
  const auto length = static_cast<size_t>(LOWORD(Ask(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0)));
  if (!length || length >= chars) return {};
  Ask(bar, SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(remote.address()));
  std::wstring text(length, L'\0');
  remote.Read(text.data(), length * sizeof(wchar_t));
  return text;
}

}  // namespace drive
