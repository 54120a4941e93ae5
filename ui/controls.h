// The control kinds the forms are made of: the wrappers of the system's
// common controls (ui/common_controls.cpp) and the controls that draw
// themselves (ui/drawn_controls.cpp), with their painting (ui/paint.h).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "ui/control.h"

namespace ui {

// Asks a container to paint its background into the HDC in wParam, in its
// own client coordinates; answers non-zero when it did.
constexpr UINT kPaintBackground = WM_APP + 0x50;

// Text drawn on a plain or pictured background; the status line is one.
class Label : public Control {
 public:
  Label() : Control(Kind::Label) {}
  COLORREF text_colour = RGB(0, 0, 0);
  COLORREF back_colour = CLR_INVALID;  // CLR_INVALID: the parent's background
  Picture background_picture;           // drawn stretched under the text
  bool centred = false;
  bool large = false;  // drawn in LargeFont()
  COLORREF background() const override;

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  Control* CloneObject() const override { return new Label(*this); }
};

class Edit : public Control {
 public:
  Edit() : Control(Kind::Edit) {}
  bool want_all_keys = false;
  // Enter comes to the box's key_down (a box where Enter acts), not to the
  // window's default button; Tab still moves on.
  bool wants_enter = false;
  COLORREF text_colour = CLR_INVALID;  // CLR_INVALID: the system's text colour
  // A paste (Ctrl+V, Shift+Insert, the box's own menu): taken by the
  // handler when it returns true; otherwise the box pastes as it would.
  std::function<bool(Edit&)> on_paste;
  void SelectAll();
  void Append(std::string_view gbk);
  // How much text the box takes, typed or pasted, in UTF-16 units (Windows'
  // own bound is 32,767).
  void SetLimit(size_t units);

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  void OnCommand(int code) override;
  HBRUSH OnCtlColor(HDC dc) override;
  Control* CloneObject() const override { return new Edit(*this); }
};

// Push button, check box and radio button.
class Button : public Control {
 public:
  explicit Button(Kind kind) : Control(kind) {}
  bool checked() const;
  void set_checked(bool on);

 protected:
  void OnCommand(int code) override;
  HBRUSH OnCtlColor(HDC dc) override;
  Control* CloneObject() const override { return new Button(*this); }
};

// The messages of a list of text items: combo boxes and list boxes speak
// the same language with different numbers.
struct ItemMessages {
  UINT add, reset, count, get_selection, set_selection, text_length, text;
  LRESULT error;
};

class ItemList : public Control {
 public:
  void AddItem(std::string_view gbk);
  void Clear();
  int count() const;
  int selection() const;
  void Select(int index);  // -1 clears
  std::string item(int index) const;

 protected:
  ItemList(Kind kind, const ItemMessages& messages) : Control(kind), messages_(&messages) {}

 private:
  const ItemMessages* messages_;
};

// With kEditable the keys typed into its edit field raise the combo box's
// key events.
class ComboBox : public ItemList {
 public:
  ComboBox();
  void ForwardEditKeys();

 protected:
  void OnCommand(int code) override;
  Control* CloneObject() const override { return new ComboBox(*this); }

 private:
  static LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
};

class ListBox : public ItemList {
 public:
  ListBox();
  // Removes the first `count` items.
  void DeleteFirst(int count);
  // The last item in view.
  void ScrollToEnd();

 protected:
  void OnCommand(int code) override;
  Control* CloneObject() const override { return new ListBox(*this); }
};

// Report-style list view, or a view of large icons.
class ListView : public Control {
 public:
  ListView() : Control(Kind::ListView) {}
  // Shows the list as large icons drawn from the pictures (64x64 bitmaps;
  // the list keeps its own copies) and empties it.
  void ShowLargeIcons(const std::vector<HBITMAP>& pictures, int size);
  // An item of the icon view: its text and the index of its picture.
  void AddIconItem(std::string_view text, int picture);
  void AddColumn(std::string_view caption, int width);
  // A row of cells, with a value of the caller's kept beside it.
  int AddRow(const std::vector<std::string>& cells, LPARAM data = 0);
  // Off while many rows are added, so that the list is laid out and
  // painted once when it goes on again, not once a row.
  void SetRedraw(bool on);
  LPARAM row_data(int row) const;
  void DeleteRow(int row);
  void SetCell(int row, int column, std::string_view gbk);
  std::string cell(int row, int column) const;
  void Clear();
  int count() const;
  int selection() const;
  void Select(int row);
  // Rows' check boxes (a list flagged kCheckBoxes). Setting one tells
  // nobody; a box the user ticks or clears calls on_check.
  void SetChecked(int row, bool on);
  bool checked(int row) const;
  std::function<void(int row, bool on)> on_check;

 protected:
  bool OnNotify(NMHDR* nm, LRESULT* result) override;
  Control* CloneObject() const override { return new ListView(*this); }

 private:
  bool setting_check_ = false;
};

class TreeView : public Control {
 public:
  TreeView() : Control(Kind::TreeView) {}
  HTREEITEM AddItem(HTREEITEM parent, std::string_view gbk, LPARAM data = 0);
  void Clear();
  HTREEITEM selection() const;
  void Select(HTREEITEM item);
  std::string item_text(HTREEITEM item) const;
  LPARAM item_data(HTREEITEM item) const;
  void Expand(HTREEITEM item);

 protected:
  bool OnNotify(NMHDR* nm, LRESULT* result) override;
  Control* CloneObject() const override { return new TreeView(*this); }
};

// Tab control whose pages are groups of child controls; only the selected
// page's controls show. Page coordinates start at the page area's corner.
class TabControl : public Control {
 public:
  TabControl() : Control(Kind::TabControl) {}
  void AddTab(std::string_view caption);
  void RemoveTab(int index);
  int count() const;
  std::string caption(int index) const;
  void SetCaption(int index, std::string_view caption);
  // The tab at a point of the control's client area, -1 when none.
  int TabAt(int x, int y) const;
  int selection() const;
  void Select(int page);
  void AddToPage(int page, Control* child);
  int PageOf(HWND child) const;  // -1 when on no page
  POINT page_origin() const;
  COLORREF background() const override;

 protected:
  bool OnNotify(NMHDR* nm, LRESULT* result) override;
  Control* CloneObject() const override { return new TabControl(*this); }

 private:
  void ShowPage(int page);
  std::vector<std::vector<HWND>> pages_;
};

class StatusBar : public Control {
 public:
  StatusBar() : Control(Kind::StatusBar) {}
  // Parts of the given widths, left to right; the last one of width -1
  // reaches the right edge.
  // The parts' widths in designed (96-DPI) pixels; -1: to the right edge.
  void SetParts(const std::vector<int>& widths);
  void SetPartText(int part, std::string_view gbk);
  std::string part_text(int part) const;

 protected:
  Control* CloneObject() const override { return new StatusBar(*this); }
};

class ProgressBar : public Control {
 public:
  ProgressBar() : Control(Kind::ProgressBar) {}
  void SetRange(int low, int high);
  void SetPosition(int pos);
  int position() const;
  void SetBarColour(COLORREF colour);

 protected:
  Control* CloneObject() const override { return new ProgressBar(*this); }
};

// A box that shows a picture and holds child controls and windows; page
// boxes, the navigation bar and logo cells are picture boxes.
class PictureBox : public Control {
 public:
  PictureBox() : Control(Kind::PictureBox) {}
  Picture picture;
  HICON icon = nullptr;  // drawn over the picture at the top-left corner; not owned
  bool stretch = false;
  // A picture of the screen: drawn pixel for pixel at any DPI, where the
  // program's own pictures are drawn at the window's scale.
  bool actual_pixels = false;
  COLORREF back_colour = CLR_INVALID;  // CLR_INVALID: the parent's background
  void SetPicture(Picture p) {
    picture = std::move(p);
    Redraw();
  }
  COLORREF background() const override;

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  Control* CloneObject() const override { return new PictureBox(*this); }

 private:
  void PaintBackground(HDC dc) const;
};

// A container with an etched frame and its caption; no frame when the
// caption is empty.
class GroupBox : public Control {
 public:
  GroupBox() : Control(Kind::GroupBox) {}
  COLORREF text_colour = RGB(0, 0, 0);
  COLORREF back_colour = CLR_INVALID;
  COLORREF background() const override;

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  Control* CloneObject() const override { return new GroupBox(*this); }
};

// What the drawn buttons share: capture on press, hot while the pointer stays
// over the button, a click on release inside it or on BM_CLICK.
class DrawnButton : public Control {
 protected:
  explicit DrawnButton(Kind kind) : Control(kind) {}
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  virtual void Clicked() { Fire(&Events::clicked); }
  bool pressed_ = false;
};

// The push button with per-state pictures and per-state text colours that
// every button bar is built from.
class SkinButton : public DrawnButton {
 public:
  SkinButton() : DrawnButton(Kind::SkinButton) {}
  Picture normal_picture, hot_picture, disabled_picture;
  COLORREF normal_text_colour = RGB(0, 0, 0);
  COLORREF hot_text_colour = RGB(0, 0, 0);
  COLORREF focus_text_colour = RGB(0, 0, 0);
  bool is_hot() const { return hot_; }

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  Control* CloneObject() const override { return new SkinButton(*this); }

 private:
  void Paint(HDC dc);
};

// A button drawn only by its pictures: normal, hot (mouse over), pressed
// and disabled (shown while the button is disabled).
class PictureButton : public DrawnButton {
 public:
  PictureButton() : DrawnButton(Kind::PictureButton) {}
  Picture normal_picture, hot_picture, pressed_picture, disabled_picture;
  void SetPictures(Picture normal, Picture hot, Picture pressed, Picture disabled);
  bool is_hot() const { return hot_; }

 protected:
  explicit PictureButton(Kind kind) : DrawnButton(kind) {}
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  Control* CloneObject() const override { return new PictureButton(*this); }
};

// A 16x16 picture button used as a check box: it is on exactly while its
// normal picture is the "on, normal" picture; a click swaps both pictures
// to the other state's pair before the clicked handler runs.
class CheckPictureButton : public PictureButton {
 public:
  CheckPictureButton() : PictureButton(Kind::CheckPictureButton) {}
  Picture off_normal, off_hot, on_normal, on_hot;
  void SetCheckPictures(Picture off_n, Picture off_h, Picture on_n, Picture on_h);
  bool on() const { return !on_normal.empty() && normal_picture.SameBytes(on_normal); }
  void SetOn(bool on);

 protected:
  Control* CloneObject() const override { return new CheckPictureButton(*this); }
  void Clicked() override;
};

}  // namespace ui
