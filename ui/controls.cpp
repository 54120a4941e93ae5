/*
 * Implements the concrete controls, some as thin wrappers that send Win32 messages, others drawing
 * themselves. Text is converted by Wide on the way in and by Gbk on the way out. Self-drawn
 * controls paint into an off-screen bitmap; one without a colour of its own has PaintBehind ask
 * the parent, through kPaintBackground, to draw into its DC, and that parent may ask its own in
 * turn. Notifications reflected by the parent window reach OnCommand, OnNotify or OnCtlColor and
 * become Fire calls. Tab pages are lists of window handles that TabControl shows and hides as the
 * selection moves.
 */
#include "ui/controls.h"

#include <uxtheme.h>
#include <windowsx.h>

#include <map>

#include "ui/form.h"
#include "ui/handle.h"

namespace ui {

// The brushes are shared, so callers must not delete them; OnCtlColor also hands them to the
// system. The map has no lock, which ties calls to one thread.
HBRUSH SolidBrush(COLORREF colour) {
  // A few colours for the whole run; freed by the system at exit.
  static std::map<COLORREF, HBRUSH> brushes;
  // A new colour starts as a null entry. If the brush cannot be created the entry stays null, and
  // the next call tries again.
  HBRUSH& brush = brushes[colour];
  if (!brush) brush = CreateSolidBrush(colour);
  return brush;
}

namespace {

void Fill(HDC dc, const RECT& r, COLORREF colour) { FillRect(dc, &r, SolidBrush(colour)); }

// Paints through an off-screen bitmap so controls do not flicker.
template <typename PaintFn>
void BufferedPaint(HWND hwnd, PaintFn paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  // An empty client area has nothing to buffer, but BeginPaint and EndPaint must still run: they
  // validate the window, and without them WM_PAINT would keep coming.
  if (client.right > 0 && client.bottom > 0) {
    // The bitmap is made from the window's DC, since a fresh memory DC holds a monochrome one and
    // would pass that format on. It is declared before the memory DC and so destroyed after it; a
    // bitmap still selected into a DC cannot be deleted.
    Bitmap buffer(CreateCompatibleBitmap(dc, client.right, client.bottom));
    MemoryDC memory(dc);
    memory.Select(buffer.get());
    SelectObject(memory.get(), DefaultFont());
    // A return inside the callback leaves just the callback, so what it has drawn so far is still
    // copied to the window.
    paint(memory.get(), client);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

// Paints what lies behind a control: its own colour, or whatever its parent
// shows there when the control has no colour of its own.
void PaintBehind(const Control& control, COLORREF own_colour, HDC dc, const RECT& r) {
  HWND hwnd = control.hwnd();
  if (own_colour == CLR_INVALID && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) {
    HWND parent = GetParent(hwnd);
    POINT origin{0, 0};
    MapWindowPoints(hwnd, parent, &origin, 1);
    POINT old;
    // Shifts the DC so that the parent can draw in its own coordinates. For a control at (30, 40)
    // the origin moves by (-30, -40), and the parent's point (30, 40) lands on the control's (0,
    // 0).
    OffsetViewportOrgEx(dc, -origin.x, -origin.y, &old);
    LRESULT painted = SendMessageW(parent, kPaintBackground, reinterpret_cast<WPARAM>(dc), 0);
    // The shift must be undone before the control draws its own content, which would otherwise be
    // displaced.
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
    if (painted) return;
  }
  // Reached with a colour of its own, for a window that is not a child, or when the parent
  // answered zero; the last two fall back on the flat colour from background().
  Fill(dc, r, own_colour != CLR_INVALID ? own_colour : control.background());
}

namespace {

// Under capture the pointer may be left of or above the window, so the coordinates must be read as
// signed. The right and bottom edges count as outside: in a window 50 wide, x = 49 is in and x =
// 50 is out.
bool Inside(HWND hwnd, LPARAM lp) {
  RECT r;
  GetClientRect(hwnd, &r);
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  return PtInRect(&r, p) != FALSE;
}

}  // namespace

// ---- Label

namespace {

// Text with line breaks, one line every em of the font: forms place the
// controls beside such a label at the line pitch of the design font, and a
// fallback font with a taller line would drift away from them line by line.
void DrawLines(HDC dc, const std::wstring& text, RECT r, UINT format) {
  LOGFONTW font{};
  GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof(font), &font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // A negative lfHeight is the em height itself; otherwise the em is the cell height without its
  // internal leading. With lfHeight -12 and a cell 16 high, lines stand 12 apart, not 16.
  const int pitch = font.lfHeight < 0 ? -font.lfHeight : metrics.tmHeight - metrics.tmInternalLeading;
  int top = r.top;
  // The test allows start to equal the size, so text that ends in a line break gets a last, empty
  // line. For "a\nb" start runs 0, 2 and then 4, which is past the size of 3 and ends the loop.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    // Drops the carriage return of a CR LF pair. Testing end > start first keeps an empty line
    // from looking at the character before it.
    size_t stop = end > start && text[end - 1] == L'\r' ? end - 1 : end;
    RECT line{r.left, top, r.right, top + metrics.tmHeight};
    DrawTextW(dc, text.c_str() + start, static_cast<int>(stop - start), &line, format | DT_SINGLELINE | DT_NOCLIP);
    top += pitch;
    start = end + 1;
  }
}

}  // namespace

COLORREF Label::background() const { return back_colour != CLR_INVALID ? back_colour : Control::background(); }

bool Label::OnMessage(UINT msg, WPARAM wp, LPARAM, LRESULT* result) {
  switch (msg) {
    // Sent by a child that wants to see through to this label. The DC is the child's, already
    // shifted by PaintBehind, so drawing at (0, 0) is right. The label's text is left out and does
    // not show through.
    case kPaintBackground: {
      RECT r;
      GetClientRect(hwnd_, &r);
      PaintBehind(*this, back_colour, reinterpret_cast<HDC>(wp), r);
      background_picture.Draw(reinterpret_cast<HDC>(wp), 0, 0, r.right, r.bottom);
      *result = 1;
      return true;
    }
    // Claims the erasing as done: BufferedPaint covers the whole client area, and a separate erase
    // would flicker.
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_SETTEXT:
    case WM_ENABLE:
      // This just marks the window for painting. Returning false lets the class's procedure store
      // the new text or state, which the later WM_PAINT then reads.
      InvalidateRect(hwnd_, nullptr, FALSE);
      return false;
    case WM_GETFONT:  // the font it draws with, as standard controls answer
      *result = reinterpret_cast<LRESULT>(large ? LargeFont() : DefaultFont());
      return true;
    case WM_PAINT:
      BufferedPaint(hwnd_, [this](HDC dc, RECT r) {
        PaintBehind(*this, back_colour, dc, r);
        if (!background_picture.empty()) background_picture.Draw(dc, 0, 0, r.right, r.bottom);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, enabled() ? text_colour : GetSysColor(COLOR_GRAYTEXT));
        // Must come before the text is measured and before DrawLines, which takes its line pitch
        // from the selected font.
        if (large) SelectObject(dc, LargeFont());
        std::wstring w = Wide(text());
        UINT format = DT_NOPREFIX | (centred ? DT_CENTER : DT_LEFT);
        if (w.find(L'\n') != std::wstring::npos) {
          DrawLines(dc, w, r, format);
          return;
        }
        // One line is centred vertically; longer texts wrap from the top.
        RECT measure = r;
        DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &measure, format | DT_WORDBREAK | DT_CALCRECT);
        if (measure.bottom - measure.top <= r.bottom && measure.right - measure.left <= r.right)
          format |= DT_SINGLELINE | DT_VCENTER;
        else
          format |= DT_WORDBREAK;
        DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r, format);
      });
      *result = 0;
      return true;
    default:
      return false;
  }
}

// ---- Edit

void Edit::SelectAll() { SendMessageW(hwnd_, EM_SETSEL, 0, -1); }

// Setting both ends of the selection to the text length puts the caret at the end, so the
// replacement inserts there and leaves the existing text alone. The FALSE means the insertion
// cannot be undone by the user.
void Edit::Append(std::string_view gbk) {
  int end = GetWindowTextLengthW(hwnd_);
  SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(end), end);
  SendMessageW(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Wide(gbk).c_str()));
}

bool Edit::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  // The flag is added to the edit's own answer, so that it keeps asking for the other input it
  // needs.
  if (msg == WM_GETDLGCODE && want_all_keys) {
    *result = CallDefault(msg, wp, lp) | DLGC_WANTALLKEYS;
    return true;
  }
  return false;
}

HBRUSH Edit::OnCtlColor(HDC dc) {
  // Null makes ReflectToChild report the message as unhandled, and the default colours apply.
  if (text_colour == CLR_INVALID) return nullptr;
  SetTextColor(dc, text_colour);
  // A read-only edit asks through WM_CTLCOLORSTATIC, which also ends up here, so the style decides
  // the background. The colour behind the text and the returned brush must match, or the text
  // would stand on visible strips.
  COLORREF back = GetSysColor(GetWindowLongPtrW(hwnd_, GWL_STYLE) & ES_READONLY ? COLOR_BTNFACE : COLOR_WINDOW);
  SetBkColor(dc, back);
  return SolidBrush(back);
}

void Edit::OnCommand(int code) {
  if (code == EN_CHANGE) Fire(&Events::changed);
}

// ---- Button, check box, radio button

bool Button::checked() const { return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// BM_SETCHECK sends no BN_CLICKED, so setting the state from code does not run the clicked
// handler.
void Button::set_checked(bool on) { SendMessageW(hwnd_, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

void Button::OnCommand(int code) {
  if (code == BN_CLICKED) Fire(&Events::clicked);
}

HBRUSH Button::OnCtlColor(HDC dc) {
  // Push buttons keep the system's colours; check boxes and radio buttons blend into whatever
  // background the parents report.
  if (kind_ == Kind::Button) return nullptr;
  COLORREF bg = background();
  SetBkColor(dc, bg);
  return SolidBrush(bg);
}

// ---- Combo box and list box

namespace {

// Initialised by position: entries in the same place here and in kListMessages must do the same
// job, because ItemList uses both tables with one set of methods.
const ItemMessages kComboMessages{CB_ADDSTRING,  CB_RESETCONTENT, CB_GETCOUNT, CB_GETCURSEL,
                                  CB_SETCURSEL,  CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_ERR};
const ItemMessages kListMessages{LB_ADDSTRING, LB_RESETCONTENT, LB_GETCOUNT, LB_GETCURSEL,
                                 LB_SETCURSEL, LB_GETTEXTLEN,   LB_GETTEXT,  LB_ERR};

}  // namespace

void ItemList::AddItem(std::string_view gbk) {
  SendMessageW(hwnd_, messages_->add, 0, reinterpret_cast<LPARAM>(Wide(gbk).c_str()));
}
void ItemList::Clear() { SendMessageW(hwnd_, messages_->reset, 0, 0); }
void ListBox::DeleteFirst(int count) {
  // Index 0 is deleted again and again because the rest move up: taking two from A, B, C removes
  // A, then B, which has become the first.
  for (int i = 0; i < count; ++i) SendMessageW(hwnd_, LB_DELETESTRING, 0, 0);
}
// Brings the last item into view by making it the wanted top row; the selection stays as it is.
void ListBox::ScrollToEnd() { SendMessageW(hwnd_, LB_SETTOPINDEX, static_cast<WPARAM>(count() > 0 ? count() - 1 : 0), 0); }
int ItemList::count() const { return static_cast<int>(SendMessageW(hwnd_, messages_->count, 0, 0)); }
int ItemList::selection() const { return static_cast<int>(SendMessageW(hwnd_, messages_->get_selection, 0, 0)); }
// An index of -1 clears the selection. Selecting by message sends no selection notification, so
// the changed handler does not run.
void ItemList::Select(int index) { SendMessageW(hwnd_, messages_->set_selection, static_cast<WPARAM>(index), 0); }
std::string ItemList::item(int index) const {
  const LRESULT n = SendMessageW(hwnd_, messages_->text_length, static_cast<WPARAM>(index), 0);
  // An index out of range gives an empty string. Otherwise the buffer has one character more than
  // the text for the terminator, which the final resize cuts off.
  if (n == messages_->error || n < 0) return {};
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  SendMessageW(hwnd_, messages_->text, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(w.data()));
  w.resize(static_cast<size_t>(n));
  return Gbk(w);
}

ComboBox::ComboBox() : ItemList(Kind::ComboBox, kComboMessages) {}

void ComboBox::ForwardEditKeys() {
  // Keys typed into an editable combo box go to its inner edit window, which ControlProc does not
  // stand in front of. A plain drop-down list has no such child and is left alone. Calling this
  // twice just updates the existing subclass.
  if (HWND edit = GetWindow(hwnd_, GW_CHILD)) SetWindowSubclass(edit, EditProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK ComboBox::EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self) {
  auto* combo = reinterpret_cast<ComboBox*>(self);
  switch (msg) {
    case WM_GETDLGCODE:
      // Enter belongs to the field, not to the window's default button.
      if (wp == VK_RETURN) return DLGC_WANTALLKEYS;
      break;
    case WM_KEYDOWN:
    case WM_KEYUP: {
      KeyEvent e{static_cast<int>(wp), lp, false};
      // Raised in the combo box's name, so handlers see the combo box as the sender and not the
      // inner edit.
      combo->FireKey(msg == WM_KEYDOWN ? &Events::key_down : &Events::key_up, e);
      if (e.handled) return 0;
      break;
    }
    case WM_NCDESTROY:
      // A subclass must be taken off before its window is gone; the message still goes on to the
      // procedures below.
      RemoveWindowSubclass(hwnd, EditProc, id);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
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
  // The structure takes a non-const pointer, so the converted text lives in a local that lasts
  // until the message has been answered.
  std::wstring w = Wide(caption);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = width;
  column.pszText = w.data();
  int at = Header_GetItemCount(ListView_GetHeader(hwnd_));
  SendMessageW(hwnd_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&column));
}

int ListView::AddRow(const std::vector<std::string>& cells, LPARAM data) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = count();
  item.lParam = data;
  std::wstring first = cells.empty() ? std::wstring() : Wide(cells[0]);
  item.pszText = first.data();
  // The list answers with the row it really used, which in a sorted list may differ from the one
  // asked for; the remaining cells go to that row.
  int row = static_cast<int>(SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  for (size_t i = 1; i < cells.size(); ++i) SetCell(row, static_cast<int>(i), cells[i]);
  return row;
}

// A row that does not exist gives 0, the same as a row stored with 0.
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

std::string ListView::cell(int row, int column) const {
  // Longer text is cut at 4095 characters plus the terminator; the count returned trims the string
  // to what was copied.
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
  // Replaces just the view type bits and keeps the other styles.
  SetWindowLongPtrW(hwnd_, GWL_STYLE, (style & ~static_cast<LONG_PTR>(LVS_TYPEMASK)) | LVS_ICON);
  HIMAGELIST images = ImageList_Create(size, size, ILC_COLOR32, static_cast<int>(pictures.size()), 4);
  // ImageList_Add copies the picture, so the bitmaps stay the caller's. Their order in the vector
  // gives the indices that AddIconItem expects.
  for (HBITMAP picture : pictures) ImageList_Add(images, picture, nullptr);
  // The list owns its image lists: the one it had goes with it.
  if (HIMAGELIST old = ListView_SetImageList(hwnd_, images, LVSIL_NORMAL)) ImageList_Destroy(old);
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
void ListView::Select(int row) {
  // Row -1 addresses all rows, so the old selection and focus go first. A negative row therefore
  // just clears the selection.
  ListView_SetItemState(hwnd_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row >= 0) {
    ListView_SetItemState(hwnd_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(hwnd_, row, FALSE);
  }
}

bool ListView::OnNotify(NMHDR* nm, LRESULT* result) {
  switch (nm->code) {
    case LVN_ITEMCHANGED: {
      auto* change = reinterpret_cast<NMLISTVIEW*>(nm);
      // Moving the selection sends several of these, for focus and for the row left behind.
      // Counting just the step from unselected to selected makes a move from row 2 to row 5 fire
      // once, for row 5.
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
  std::wstring w = Wide(gbk);
  TVINSERTSTRUCTW insert{};
  // A null parent makes a top-level item.
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = w.data();
  insert.item.lParam = data;
  return reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}
void TreeView::Clear() { TreeView_DeleteAllItems(hwnd_); }
HTREEITEM TreeView::selection() const { return TreeView_GetSelection(hwnd_); }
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
  // The message returns no length, so the text is cut at its terminator.
  w.resize(wcslen(w.c_str()));
  return Gbk(w);
}
LPARAM TreeView::item_data(HTREEITEM item) const {
  TVITEMW tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  // The structure is zeroed, so the data reads as 0 if the item cannot be fetched.
  SendMessageW(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  return tv.lParam;
}
bool TreeView::OnNotify(NMHDR* nm, LRESULT* result) {
  switch (nm->code) {
    // Which variant arrives depends on the format agreed with the parent window; no text is read
    // from the structure, so both are treated alike. TreeView::Select raises it too, so unlike in
    // the combo box, selecting from code runs the changed handler.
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
  return GetSysColor(IsThemeActive() && IsAppThemed() ? COLOR_WINDOW : COLOR_BTNFACE);
}

void TabControl::RemoveTab(int index) { TabCtrl_DeleteItem(hwnd_, index); }

int TabControl::count() const { return TabCtrl_GetItemCount(hwnd_); }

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

// Takes client coordinates of the tab control and gives -1 where there is no tab.
int TabControl::TabAt(int x, int y) const {
  TCHITTESTINFO hit{{x, y}, 0};
  return TabCtrl_HitTest(hwnd_, &hit);
}

int TabControl::selection() const { return TabCtrl_GetCurSel(hwnd_); }

// TCM_SETCURSEL sends no TCN_SELCHANGE, so the page must be switched here by hand, and the changed
// handler does not run.
void TabControl::Select(int page) {
  TabCtrl_SetCurSel(hwnd_, page);
  ShowPage(page);
}

POINT TabControl::page_origin() const {
  RECT r;
  GetClientRect(hwnd_, &r);
  // With FALSE the call turns the control's whole rectangle into the area below and inside the
  // tabs, whose upper left corner is where page content begins.
  TabCtrl_AdjustRect(hwnd_, FALSE, &r);
  return {r.left, r.top};
}

// Registers the child's window on a page and hides it at once if that page is not selected. A
// negative page is ignored, so the child then belongs to no page and page switches leave it alone.
void TabControl::AddToPage(int page, Control* child) {
  if (page < 0) return;
  // Pages appear as they are needed: adding to page 2 of an empty list makes three, with 0 and 1
  // empty.
  if (pages_.size() <= static_cast<size_t>(page)) pages_.resize(static_cast<size_t>(page) + 1);
  pages_[static_cast<size_t>(page)].push_back(child->hwnd());
  child->hidden_by_page_ = page != selection();
  if (child->hidden_by_page_) ShowWindow(child->hwnd(), SW_HIDE);
}

int TabControl::PageOf(HWND child) const {
  for (size_t i = 0; i < pages_.size(); ++i)
    for (HWND h : pages_[i])
      if (h == child) return static_cast<int>(i);
  return -1;
}

void TabControl::ShowPage(int page) {
  for (size_t i = 0; i < pages_.size(); ++i) {
    for (HWND h : pages_[i]) {
      Control* c = FromHandle(h);
      // Handles of destroyed children stay in the list; FromHandle no longer knows them, and they
      // are skipped.
      if (!c) continue;
      c->hidden_by_page_ = static_cast<int>(i) != page;
      // Both conditions count: a control hidden by Show(false) stays hidden when its page comes
      // up.
      ShowWindow(h, !c->hidden_by_page_ && c->wanted_visible_ ? SW_SHOWNA : SW_HIDE);
    }
  }
}

bool TabControl::OnNotify(NMHDR* nm, LRESULT* result) {
  if (nm->code != TCN_SELCHANGE) return false;
  // The tab control has already moved its selection when this arrives. The pages are switched
  // before the event fires, so the handler finds the new page showing.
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
    // The bar wants right edges, not widths: {100, 50, -1} becomes {100, 150, -1}, where -1 runs
    // to the end of the bar. A negative width belongs last, as a later edge would be counted from
    // -1.
    right = w < 0 ? -1 : right + w;
    edges.push_back(right);
  }
  SendMessageW(hwnd_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void StatusBar::SetPartText(int part, std::string_view gbk) {
  SendMessageW(hwnd_, SB_SETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(Wide(gbk).c_str()));
}

std::string StatusBar::part_text(int part) const {
  // The low word is the length; the high word tells how the part is drawn and must be masked off.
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
  SetWindowTheme(hwnd_, L"", L"");
  SendMessageW(hwnd_, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(colour));
}

// ---- Picture box and group box

COLORREF PictureBox::background() const {
  return back_colour != CLR_INVALID ? back_colour : Control::background();
}

// Serves both WM_PAINT and kPaintBackground, so a see-through child gets the very pixels this box
// shows, picture and icon included.
void PictureBox::PaintBackground(HDC dc) const {
  RECT r;
  GetClientRect(hwnd_, &r);
  PaintBehind(*this, back_colour, dc, r);
  if (stretch)
    picture.Draw(dc, 0, 0, r.right, r.bottom);
  else
    picture.Draw(dc, 0, 0);
  // With zero sizes and no DI_DEFAULTSIZE the icon is drawn at its own size.
  if (icon) DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

bool PictureBox::OnMessage(UINT msg, WPARAM wp, LPARAM, LRESULT* result) {
  switch (msg) {
    case kPaintBackground:
      PaintBackground(reinterpret_cast<HDC>(wp));
      *result = 1;
      return true;
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_PAINT:
      BufferedPaint(hwnd_, [this](HDC dc, RECT) { PaintBackground(dc); });
      *result = 0;
      return true;
    default:
      return false;
  }
}

COLORREF GroupBox::background() const {
  return back_colour != CLR_INVALID ? back_colour : Control::background();
}

bool GroupBox::OnMessage(UINT msg, WPARAM wp, LPARAM, LRESULT* result) {
  switch (msg) {
    case kPaintBackground: {
      RECT r;
      GetClientRect(hwnd_, &r);
      PaintBehind(*this, back_colour, reinterpret_cast<HDC>(wp), r);
      *result = 1;
      return true;
    }
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_SETTEXT:
      InvalidateRect(hwnd_, nullptr, FALSE);
      return false;
    case WM_GETFONT:
      *result = reinterpret_cast<LRESULT>(DefaultFont());
      return true;
    case WM_PAINT:
      BufferedPaint(hwnd_, [this](HDC dc, RECT r) {
        PaintBehind(*this, back_colour, dc, r);
        std::wstring w = Wide(text());
        // Without a caption no frame is drawn either, just the background.
        if (w.empty()) return;
        SIZE size{};
        GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &size);
        RECT frame = r;
        // Lowers the top line to the middle of the caption: for text 12 high it runs at y = 6.
        frame.top = size.cy / 2;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        // Clears a gap in the line with two pixels to spare on both sides: text 40 wide is drawn
        // from 10 to 50, and the gap runs from 8 to 52.
        RECT caption{8, 0, 8 + size.cx + 4, size.cy};
        Fill(dc, caption, background());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, text_colour);
        TextOutW(dc, 10, 0, w.c_str(), static_cast<int>(w.size()));
      });
      *result = 0;
      return true;
    default:
      return false;
  }
}

// ---- Drawn buttons

bool DrawnButton::OnMessage(UINT msg, WPARAM, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_ENABLE:
      InvalidateRect(hwnd_, nullptr, FALSE);
      return false;
    case WM_LBUTTONDOWN:
      pressed_ = true;
      // The capture brings the button-up here even if the pointer has left the button by then.
      SetCapture(hwnd_);
      InvalidateRect(hwnd_, nullptr, FALSE);
      *result = 0;
      return true;
    case WM_MOUSEMOVE:
      if (GetCapture() == hwnd_) {
        // During a press hot_ follows the pointer, so the button looks released when dragged off
        // and pressed again when dragged back.
        bool inside = Inside(hwnd_, lp);
        if (inside != hot_) {
          hot_ = inside;
          InvalidateRect(hwnd_, nullptr, FALSE);
        }
      }
      return false;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd_) {
        // Worked out before ReleaseCapture, which sends WM_CAPTURECHANGED at once and so clears
        // pressed_. Clicked comes last, so that a handler opening a dialog does not still hold the
        // capture.
        bool click = pressed_ && Inside(hwnd_, lp);
        ReleaseCapture();
        if (click) Clicked();
      }
      *result = 0;
      return true;
    case WM_CAPTURECHANGED:
      // Also reached when another window takes the capture in the middle of a press; the press is
      // then dropped without a click.
      pressed_ = false;
      InvalidateRect(hwnd_, nullptr, FALSE);
      return false;
    // Clicks from code, with no mouse events or capture involved.
    case BM_CLICK:
      Clicked();
      *result = 0;
      return true;
    default:
      return false;
  }
}

// ---- Skinned button

bool SkinButton::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_PAINT:
      BufferedPaint(hwnd_, [this](HDC dc, RECT) { Paint(dc); });
      *result = 0;
      return true;
    case WM_SETTEXT:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd_, nullptr, FALSE);
      return false;
    case WM_GETFONT:
      *result = reinterpret_cast<LRESULT>(DefaultFont());
      return true;
    case WM_GETDLGCODE: {
      // lp is null when the dialog code asks in general, and a message when it asks about a
      // particular key. Claiming Enter keeps it from going to the window's default button, so
      // WM_KEYDOWN below can treat it as a click.
      auto* m = reinterpret_cast<MSG*>(lp);
      *result = DLGC_BUTTON | ((m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) ? DLGC_WANTMESSAGE : 0);
      return true;
    }
    case WM_KEYDOWN:
      if (wp == VK_RETURN || wp == VK_SPACE) {
        Fire(&Events::clicked);
        *result = 0;
        return true;
      }
      return false;
    case WM_LBUTTONDOWN:
      // The base class handles this message without passing it to the class's procedure, so the
      // focus has to be moved here.
      SetFocus(hwnd_);
      return DrawnButton::OnMessage(msg, wp, lp, result);
    default:
      return DrawnButton::OnMessage(msg, wp, lp, result);
  }
}

void SkinButton::Paint(HDC dc) {
  RECT r;
  GetClientRect(hwnd_, &r);
  bool is_enabled = enabled();
  // The normal picture stands in wherever the one for the current state is empty, so a skin may
  // supply just that one.
  const Picture* picture = &normal_picture;
  if (!is_enabled && !disabled_picture.empty())
    picture = &disabled_picture;
  else if (is_enabled && (hot_ || pressed_) && !hot_picture.empty())
    picture = &hot_picture;
  if (!picture->empty()) {
    PaintBehind(*this, CLR_INVALID, dc, r);
    picture->Draw(dc, 0, 0, r.right, r.bottom);
  } else {
    // Without a skin the button still looks like a button.
    Fill(dc, r, GetSysColor(COLOR_BTNFACE));
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed_ && hot_ ? DFCS_PUSHED : 0));
  }
  // The first state that applies gives the colour: disabled, then hot, then focused, then normal.
  COLORREF colour = normal_text_colour;
  if (!is_enabled)
    colour = GetSysColor(COLOR_GRAYTEXT);
  else if (hot_)
    colour = hot_text_colour;
  else if (GetFocus() == hwnd_)
    colour = focus_text_colour;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  std::wstring w = Wide(text());
  // Moves the text a pixel down and right while pressed; the background is already drawn with the
  // unshifted rectangle and stays put.
  if (pressed_ && hot_) OffsetRect(&r, 1, 1);
  DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// ---- Picture button and check picture button

void PictureButton::SetPictures(Picture normal, Picture hot, Picture pressed, Picture disabled) {
  normal_picture = std::move(normal);
  hot_picture = std::move(hot);
  pressed_picture = std::move(pressed);
  disabled_picture = std::move(disabled);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

bool PictureButton::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_PAINT:
      BufferedPaint(hwnd_, [this](HDC dc, RECT r) {
        PaintBehind(*this, CLR_INVALID, dc, r);
        // A press with the pointer inside shows the pressed picture; with the pointer dragged off,
        // or with no pressed picture, the hot one takes over, and the normal one is the last
        // resort.
        const Picture* p = &normal_picture;
        if (!enabled()) {
          if (!disabled_picture.empty()) p = &disabled_picture;
        } else if (pressed_ && hot_ && !pressed_picture.empty()) {
          p = &pressed_picture;
        } else if ((hot_ || pressed_) && !hot_picture.empty()) {
          p = &hot_picture;
        }
        p->Draw(dc, 0, 0);
      });
      *result = 0;
      return true;
    default:
      return DrawnButton::OnMessage(msg, wp, lp, result);
  }
}

void CheckPictureButton::SetCheckPictures(Picture off_n, Picture off_h, Picture on_n, Picture on_h) {
  off_normal = std::move(off_n);
  off_hot = std::move(off_h);
  on_normal = std::move(on_n);
  on_hot = std::move(on_h);
  // Painting reads the pictures inherited from PictureButton, so the new set shows once SetOn has
  // copied the off pair there.
  SetOn(false);
}

// Copies one pair into the pictures that painting uses and leaves the four originals whole for the
// next switch. No event is fired, so code may call this freely from a clicked handler.
void CheckPictureButton::SetOn(bool is_on) {
  normal_picture = is_on ? on_normal : off_normal;
  hot_picture = is_on ? on_hot : off_hot;
  pressed_picture = hot_picture;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void CheckPictureButton::Clicked() {
  // Switches first, so the handler finds the button with its new pictures.
  SetOn(!on());
  Fire(&Events::clicked);
}

}  // namespace ui
