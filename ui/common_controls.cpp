// The wrappers of the system's common controls: edit boxes, buttons, check
// boxes and radio buttons, combo and list boxes, list and tree views, the
// tab control, the status bar and the progress bar.
#include "ui/controls.h"

#include <uxtheme.h>
#include <windowsx.h>

#include "ui/fault.h"
#include "ui/form.h"
#include "ui/later_libraries.h"
#include "ui/paint.h"

namespace ui {

// ---- Edit

void Edit::SelectAll() { SendMessageW(hwnd_, EM_SETSEL, 0, -1); }

// Puts an empty selection at the end of the text and replaces it, so the text already there is not
// rewritten. FALSE keeps the insertion out of the undo buffer. The temporary wide string lives
// until SendMessageW returns, which is long enough because the call is synchronous.
void Edit::Append(std::string_view gbk) {
  int end = GetWindowTextLengthW(hwnd_);
  SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(end), end);
  SendMessageW(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Wide(gbk).c_str()));
}

void Edit::SetLimit(size_t units) { SendMessageW(hwnd_, EM_SETLIMITTEXT, static_cast<WPARAM>(units), 0); }

bool Edit::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_GETDLGCODE && (want_all_keys || (wants_enter && wp == VK_RETURN))) {
    *result = CallDefault(msg, wp, lp) | DLGC_WANTALLKEYS;
    return true;
  }
  if (msg == WM_PASTE && on_paste && on_paste(*this)) {
    *result = 0;
    return true;
  }
  return false;
}

// Without a colour of its own the box returns null and sets nothing. Otherwise the brush fills the
// area around the text and SetBkColor the cells behind the characters, so both need the same
// colour; a read-only box takes the button face.
HBRUSH Edit::OnCtlColor(HDC dc) {
  if (text_colour == CLR_INVALID) return nullptr;
  SetTextColor(dc, text_colour);
  COLORREF back = GetSysColor(GetWindowLongPtrW(hwnd_, GWL_STYLE) & ES_READONLY ? COLOR_BTNFACE : COLOR_WINDOW);
  SetBkColor(dc, back);
  return SolidBrush(back);
}

void Edit::OnCommand(int code) {
  if (code == EN_CHANGE) Fire(&Events::changed);
}

// ---- Button, check box, radio button

bool Button::checked() const { return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void Button::set_checked(bool on) { SendMessageW(hwnd_, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

void Button::OnCommand(int code) {
  if (code == BN_CLICKED) Fire(&Events::clicked);
}

// A push button gets no brush here; check boxes and radio buttons take background() both behind
// the caption and around it.
HBRUSH Button::OnCtlColor(HDC dc) {
  if (kind_ == Kind::Button) return nullptr;
  COLORREF bg = background();
  SetBkColor(dc, bg);
  return SolidBrush(bg);
}

// ---- Combo box and list box

namespace {

// The values are positional: add, reset, count, get and set selection, text length, text, error.
// Both tables must keep this order, since ItemList sends whatever stands in each place.
const ItemMessages kComboMessages{CB_ADDSTRING,  CB_RESETCONTENT, CB_GETCOUNT, CB_GETCURSEL,
                                  CB_SETCURSEL,  CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_ERR};
const ItemMessages kListMessages{LB_ADDSTRING, LB_RESETCONTENT, LB_GETCOUNT, LB_GETCURSEL,
                                 LB_SETCURSEL, LB_GETTEXTLEN,   LB_GETTEXT,  LB_ERR};

}  // namespace

void ItemList::AddItem(std::string_view gbk) {
  SendMessageW(hwnd_, messages_->add, 0, reinterpret_cast<LPARAM>(Wide(gbk).c_str()));
}
void ItemList::Clear() { SendMessageW(hwnd_, messages_->reset, 0, 0); }
// Row 0 is deleted each time because the remaining rows move up by one. A count beyond the number
// of rows does no harm: the extra messages only return LB_ERR.
void ListBox::DeleteFirst(int count) {
  for (int i = 0; i < count; ++i) SendMessageW(hwnd_, LB_DELETESTRING, 0, 0);
}
// Asks for the last row at the top; the control stops at its scrolling limit, so the last full
// page shows. An empty list asks for row 0.
void ListBox::ScrollToEnd() { SendMessageW(hwnd_, LB_SETTOPINDEX, static_cast<WPARAM>(count() > 0 ? count() - 1 : 0), 0); }
int ItemList::count() const { return static_cast<int>(SendMessageW(hwnd_, messages_->count, 0, 0)); }
// Gives -1 when nothing is selected, the value of both CB_ERR and LB_ERR.
int ItemList::selection() const { return static_cast<int>(SendMessageW(hwnd_, messages_->get_selection, 0, 0)); }
// An index of -1 clears the selection. The control sends no notification for this message, so
// changed does not fire.
void ItemList::Select(int index) { SendMessageW(hwnd_, messages_->set_selection, static_cast<WPARAM>(index), 0); }
std::string ItemList::item(int index) const {
  // The length leaves out the terminating zero, which the control still writes. A text of 3
  // characters needs a buffer of 4, which is cut back to 3 afterwards.
  const LRESULT n = SendMessageW(hwnd_, messages_->text_length, static_cast<WPARAM>(index), 0);
  if (n == messages_->error || n < 0) return {};
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  SendMessageW(hwnd_, messages_->text, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(w.data()));
  w.resize(static_cast<size_t>(n));
  return Gbk(w);
}

ComboBox::ComboBox() : ItemList(Kind::ComboBox, kComboMessages) {}

void ComboBox::ForwardEditKeys() {
  HWND edit = GetWindow(hwnd_, GW_CHILD);
  auto subclass = later::SetWindowSubclass.get();
  if (edit && subclass) subclass(edit, EditProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK ComboBox::EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self) {
  return Guarded("a handler of a combo box's field", [&]() -> LRESULT {
    auto* combo = reinterpret_cast<ComboBox*>(self);
    switch (msg) {
      case WM_GETDLGCODE:
        // Enter belongs to the field, not to the window's default button.
        if (wp == VK_RETURN) return DLGC_WANTALLKEYS;
        break;
      case WM_KEYDOWN:
      case WM_KEYUP: {
        KeyEvent e{static_cast<int>(wp), lp, false};
        combo->FireKey(msg == WM_KEYDOWN ? &Events::key_down : &Events::key_up, e);
        if (e.handled) return 0;
        break;
      }
      case WM_NCDESTROY:
        later::RemoveWindowSubclass.get()(hwnd, EditProc, id);
        break;
      default:
        break;
    }
    // Only a window SetWindowSubclass took comes here: the library is in.
    return later::DefSubclassProc.get()(hwnd, msg, wp, lp);
  });
}
void ComboBox::OnCommand(int code) {
  // An item of the list was chosen; typing into an editable field is read
  // when it is needed.
  if (code == CBN_SELCHANGE) Fire(&Events::changed);
}

ListBox::ListBox() : ItemList(Kind::ListBox, kListMessages) {}
void ListBox::OnCommand(int code) {
  if (code == LBN_SELCHANGE) Fire(&Events::changed);
  if (code == LBN_DBLCLK) Fire(&Events::double_clicked);
}

// ---- List view

void ListView::AddColumn(std::string_view caption, int width) {
  std::wstring w = Wide(caption);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = width;
  column.pszText = w.data();
  // The number of columns so far is the index after the last one, so columns appear in the order
  // they are added.
  int at = Header_GetItemCount(ListView_GetHeader(hwnd_));
  SendMessageW(hwnd_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&column));
}

// The first cell is the text of the item itself and the others are subitems, hence the loop from
// 1. Without cells a row with an empty first cell is still added. The later cells go to the index
// the control returned, which can differ from the one asked for when the list sorts itself.
int ListView::AddRow(const std::vector<std::string>& cells, LPARAM data) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = count();
  item.lParam = data;
  std::wstring first = cells.empty() ? std::wstring() : Wide(cells[0]);
  item.pszText = first.data();
  int row = static_cast<int>(SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  for (size_t i = 1; i < cells.size(); ++i) SetCell(row, static_cast<int>(i), cells[i]);
  return row;
}

void ListView::SetRedraw(bool on) {
  SendMessageW(hwnd_, WM_SETREDRAW, on ? TRUE : FALSE, 0);
  if (on) InvalidateRect(hwnd_, nullptr, TRUE);
}

// A result of 0 can mean either that the row does not exist or that its data is 0.
LPARAM ListView::row_data(int row) const {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!SendMessageW(hwnd_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return 0;
  return item.lParam;
}

void ListView::SetCell(int row, int column, std::string_view gbk) {
  std::wstring w = Wide(gbk);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = w.data();
  SendMessageW(hwnd_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The buffer has room for 4095 characters and the zero, and longer text is cut. The message
// returns the number of characters copied, which sets the final length.
std::string ListView::cell(int row, int column) const {
  std::wstring w(4096, L'\0');
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = w.data();
  item.cchTextMax = static_cast<int>(w.size());
  auto n = SendMessageW(hwnd_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  w.resize(static_cast<size_t>(n));
  return Gbk(w);
}

void ListView::DeleteRow(int row) { ListView_DeleteItem(hwnd_, row); }

void ListView::ShowLargeIcons(const std::vector<HBITMAP>& pictures, int size) {
  Clear();
  const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
  SetWindowLongPtrW(hwnd_, GWL_STYLE, (style & ~static_cast<LONG_PTR>(LVS_TYPEMASK)) | LVS_ICON);
  // A list view is a common control: its library is in.
  HIMAGELIST images = later::ImageList_Create.get()(size, size, ILC_COLOR32, static_cast<int>(pictures.size()), 4);
  for (HBITMAP picture : pictures) later::ImageList_Add.get()(images, picture, nullptr);
  // The list owns its image lists: the one it had goes with it.
  if (HIMAGELIST old = ListView_SetImageList(hwnd_, images, LVSIL_NORMAL)) later::ImageList_Destroy.get()(old);
}

void ListView::AddIconItem(std::string_view text, int picture) {
  std::wstring w = Wide(text);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = count();
  item.pszText = w.data();
  item.iImage = picture;
  SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}
void ListView::Clear() { ListView_DeleteAllItems(hwnd_); }
int ListView::count() const { return ListView_GetItemCount(hwnd_); }
int ListView::selection() const { return ListView_GetNextItem(hwnd_, -1, LVNI_SELECTED); }
// Index -1 addresses all rows, so earlier selections are dropped first, which matters in a list
// that allows several. A negative row therefore just clears the selection.
void ListView::Select(int row) {
  ListView_SetItemState(hwnd_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row >= 0) {
    ListView_SetItemState(hwnd_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(hwnd_, row, FALSE);
  }
}

// State image 1 is the cleared box and 2 the ticked one. The control sends LVN_ITEMCHANGED before
// the macro returns, so the flag around it keeps on_check for changes that were not made through
// this method.
void ListView::SetChecked(int row, bool on) {
  setting_check_ = true;
  ListView_SetItemState(hwnd_, row, INDEXTOSTATEIMAGEMASK(on ? 2 : 1), LVIS_STATEIMAGEMASK);
  setting_check_ = false;
}

// The state image number sits in bits 12 to 15: a ticked row gives 0x2000, which shifts down to 2.
bool ListView::checked(int row) const {
  return (ListView_GetItemState(hwnd_, row, LVIS_STATEIMAGEMASK) >> 12) == 2;
}

bool ListView::OnNotify(NMHDR* nm, LRESULT* result) {
  switch (nm->code) {
    case LVN_ITEMCHANGED: {
      auto* change = reinterpret_cast<NMLISTVIEW*>(nm);
      // A box goes from cleared (1) to ticked (2) or back; a row just added
      // gets its first, cleared, box from nothing (0).
      const UINT before = (change->uOldState & LVIS_STATEIMAGEMASK) >> 12;
      const UINT after = (change->uNewState & LVIS_STATEIMAGEMASK) >> 12;
      // A user's tick has before 1 and after 2 and calls on_check with true. A new row has before
      // 0, and a change of selection alone leaves both at 0, so neither gets through.
      if ((change->uChanged & LVIF_STATE) && before && after && before != after && !setting_check_ && on_check) {
        auto handler = on_check;  // a copy: the handler may replace itself
        handler(change->iItem, after == 2);
      }
      // Only a row that gains the selection counts. Moving from row 3 to row 5 reports both rows,
      // but changed fires once, for row 5.
      if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
          !(change->uOldState & LVIS_SELECTED))
        Fire(&Events::changed);
      break;
    }
    case NM_CLICK:
      Fire(&Events::clicked);
      break;
    case NM_DBLCLK:
      Fire(&Events::double_clicked);
      break;
    default:
      return false;
  }
  *result = 0;
  return true;
}

// ---- Tree view

HTREEITEM TreeView::AddItem(HTREEITEM parent, std::string_view gbk, LPARAM data) {
  // A null parent puts the item at the root, and TVI_LAST keeps siblings in the order they were
  // added. The returned handle is null when the insertion fails.
  std::wstring w = Wide(gbk);
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = w.data();
  insert.item.lParam = data;
  return reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}
void TreeView::Clear() { TreeView_DeleteAllItems(hwnd_); }
HTREEITEM TreeView::selection() const { return TreeView_GetSelection(hwnd_); }
// Unlike the list and combo boxes, the tree also notifies a selection made by program, so this
// leads to changed through OnNotify.
void TreeView::Select(HTREEITEM item) { TreeView_SelectItem(hwnd_, item); }
void TreeView::Expand(HTREEITEM item) { TreeView_Expand(hwnd_, item, TVE_EXPAND); }
std::string TreeView::item_text(HTREEITEM item) const {
  std::wstring w(4096, L'\0');
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = w.data();
  tv.cchTextMax = static_cast<int>(w.size());
  if (!SendMessageW(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return {};
  // The message does not report a length, so the text ends at the first zero; at most 4095
  // characters fit.
  w.resize(wcslen(w.c_str()));
  return Gbk(w);
}
LPARAM TreeView::item_data(HTREEITEM item) const {
  // Zeroed first, so an item that cannot be read gives 0.
  TVITEMW tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  SendMessageW(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  return tv.lParam;
}
bool TreeView::OnNotify(NMHDR* nm, LRESULT* result) {
  switch (nm->code) {
    // The control sends the wide or the ANSI code depending on the format agreed with its parent,
    // so both are taken.
    case TVN_SELCHANGEDW:
    case TVN_SELCHANGEDA:
      Fire(&Events::changed);
      break;
    case NM_DBLCLK:
      Fire(&Events::double_clicked);
      break;
    default:
      return false;
  }
  *result = 0;
  return true;
}

// ---- Tab control

void TabControl::AddTab(std::string_view caption) {
  std::wstring w = Wide(caption);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = w.data();
  int at = TabCtrl_GetItemCount(hwnd_);
  SendMessageW(hwnd_, TCM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
}

COLORREF TabControl::background() const {
  // Themed tab pages are drawn white, classic ones in the face colour.
  auto active = later::IsThemeActive.get();
  auto themed = later::IsAppThemed.get();
  return GetSysColor(active && themed && active() && themed() ? COLOR_WINDOW : COLOR_BTNFACE);
}

void TabControl::RemoveTab(int index) { TabCtrl_DeleteItem(hwnd_, index); }

int TabControl::count() const { return TabCtrl_GetItemCount(hwnd_); }

// At most 511 characters are returned, and an index without a tab gives an empty string.
std::string TabControl::caption(int index) const {
  wchar_t text[512] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = 512;
  if (!SendMessageW(hwnd_, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item))) return {};
  return Gbk(text);
}

void TabControl::SetCaption(int index, std::string_view caption) {
  std::wstring w = Wide(caption);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = w.data();
  SendMessageW(hwnd_, TCM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

// The point is in the tab control's client coordinates; the answer is -1 when no tab lies under
// it.
int TabControl::TabAt(int x, int y) const {
  TCHITTESTINFO hit{{x, y}, 0};
  return TabCtrl_HitTest(hwnd_, &hit);
}

int TabControl::selection() const { return TabCtrl_GetCurSel(hwnd_); }

// TCM_SETCURSEL sends no TCN_SELCHANGE, so the page has to be switched here. For the same reason
// changed does not fire, unlike after a click.
void TabControl::Select(int page) {
  TabCtrl_SetCurSel(hwnd_, page);
  ShowPage(page);
}

// With FALSE the rectangle of the whole control is turned into the area below the tabs, in client
// coordinates of the tab control.
POINT TabControl::page_origin() const {
  RECT r;
  GetClientRect(hwnd_, &r);
  TabCtrl_AdjustRect(hwnd_, FALSE, &r);
  return {r.left, r.top};
}

// The list of pages grows when needed: page 2 on an empty list makes three entries, the first two
// without children. A negative page is ignored.
void TabControl::AddToPage(int page, Control* child) {
  if (page < 0) return;
  if (pages_.size() <= static_cast<size_t>(page)) pages_.resize(static_cast<size_t>(page) + 1);
  pages_[static_cast<size_t>(page)].push_back(child->hwnd());
  // With no tabs yet selection() is -1, so a child added that early starts hidden until ShowPage
  // runs for its page.
  child->hidden_by_page_ = page != selection();
  if (child->hidden_by_page_) ShowWindow(child->hwnd(), SW_HIDE);
}

int TabControl::PageOf(HWND child) const {
  for (size_t i = 0; i < pages_.size(); ++i)
    for (HWND h : pages_[i])
      if (h == child) return static_cast<int>(i);
  return -1;
}

// Visibility has two parts: whether the child's page is in front, and whether the program wants
// the child shown. A child hidden by the program thus stays hidden when its page comes up. A
// handle no longer tied to a Control is skipped, and SW_SHOWNA shows without activating.
void TabControl::ShowPage(int page) {
  for (size_t i = 0; i < pages_.size(); ++i) {
    for (HWND h : pages_[i]) {
      Control* c = FromHandle(h);
      if (!c) continue;
      c->hidden_by_page_ = static_cast<int>(i) != page;
      ShowWindow(h, !c->hidden_by_page_ && c->wanted_visible_ ? SW_SHOWNA : SW_HIDE);
    }
  }
}

bool TabControl::OnNotify(NMHDR* nm, LRESULT* result) {
  if (nm->code != TCN_SELCHANGE) return false;
  // By now the control has moved its selection, and the pages are switched before changed fires,
  // so a handler already finds the new page showing.
  ShowPage(selection());
  Fire(&Events::changed);
  *result = 0;
  return true;
}

// ---- Status bar

void StatusBar::SetParts(const std::vector<int>& widths) {
  std::vector<int> edges;
  int right = 0;
  for (int w : widths) {
    right = w < 0 ? -1 : right + Scale(w);
    edges.push_back(right);
  }
  SendMessageW(hwnd_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void StatusBar::SetPartText(int part, std::string_view gbk) {
  SendMessageW(hwnd_, SB_SETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(Wide(gbk).c_str()));
}

std::string StatusBar::part_text(int part) const {
  // The low word is the length without the terminating zero; the high word holds the drawing style
  // and must be cut off.
  const auto length = LOWORD(SendMessageW(hwnd_, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0));
  std::wstring w(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(hwnd_, SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(w.data()));
  w.resize(length);
  return Gbk(w);
}

// ---- Progress bar

void ProgressBar::SetRange(int low, int high) { SendMessageW(hwnd_, PBM_SETRANGE32, static_cast<WPARAM>(low), high); }
void ProgressBar::SetPosition(int pos) { SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(pos), 0); }
int ProgressBar::position() const { return static_cast<int>(SendMessageW(hwnd_, PBM_GETPOS, 0, 0)); }
void ProgressBar::SetBarColour(COLORREF colour) {
  // Visual styles ignore the bar colour; this bar is drawn classic.
  if (auto set_theme = later::SetWindowTheme.get()) set_theme(hwnd_, L"", L"");
  SendMessageW(hwnd_, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(colour));
}

}  // namespace ui
