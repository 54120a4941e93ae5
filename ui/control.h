// Controls: a window handle plus the few properties the forms use (text,
// tag, pictures, colours, visibility), and event handlers bound per control.
//
// Every control window carries its name as the window property "ControlName"
// (a global atom holding the name), so a test driver in another process can
// find it. The Control object belongs to its window and is deleted with it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/fault.h"
#include "ui/image.h"
#include "ui/text.h"

namespace ui {

class Control;

struct MouseEvent {
  int x = 0, y = 0;      // client coordinates of the control
  int button = 0;        // 1 left, 2 right, 3 middle; 0 for moves
  unsigned keys = 0;     // MK_* flags
};

struct KeyEvent {
  int key = 0;           // virtual-key code
  LPARAM raw = 0;        // the message's lParam (scan code, extended flag)
  bool handled = false;  // set to swallow the key
};

using Handler = std::function<void(Control&)>;
using MouseHandler = std::function<void(Control&, const MouseEvent&)>;
using KeyHandler = std::function<void(Control&, KeyEvent&)>;

// Each handler receives the control that raised the event, which is not the
// handler's owner when events are redirected or the control is a copy.
struct Events {
  Handler clicked;
  Handler changed;         // text or selection changed
  Handler double_clicked;
  Handler right_clicked;
  MouseHandler mouse_down, mouse_up, mouse_move;
  KeyHandler key_down, key_up;
  Handler capture_lost;    // the mouse capture the control held went elsewhere
};

enum class Kind {
  Form,
  Label,
  Edit,
  Button,
  CheckBox,
  RadioButton,
  ComboBox,
  ListBox,
  ListView,
  TreeView,
  TabControl,
  StatusBar,
  ProgressBar,
  PictureBox,
  GroupBox,
  SkinButton,
  PictureButton,
  CheckPictureButton,
  WebBrowser,
};

// Creation flags of a control declaration, each for the kinds named
// (kKindFlags in ui/control_kinds.cpp; a form ends the program on a row
// with a flag its kind ignores).
enum Flag : unsigned {
  kHidden = 1u << 0,       // every kind
  kDisabled = 1u << 1,     // every kind
  kMultiLine = 1u << 2,    // edit: several lines with a vertical scroll bar
  kReadOnly = 1u << 3,     // edit
  kGroup = 1u << 4,        // radio button: the first of a group
  kHandCursor = 1u << 5,   // every kind but the web browser
  kStretch = 1u << 6,      // picture box: stretch the picture over the box
  kEditable = 1u << 7,     // combo box: typed text allowed
  kBorder = 1u << 8,       // picture box
  kChecked = 1u << 9,      // check box, radio button
  kNoTabStop = 1u << 10,   // the kinds Tab stops at: edits, buttons, check boxes, lists, trees, tabs
  kWantAllKeys = 1u << 11, // edit: receives Tab and Enter itself
  kCentered = 1u << 12,    // label, edit: centred text
  kHScroll = 1u << 13,     // edit
  kLargeText = 1u << 14,   // label: the 12-point font instead of the 9-point one
  kCheckBoxes = 1u << 15,  // list view: a check box before each row
  kDefault = 1u << 16,     // button: the form's default button, which Enter presses in a dialog (FormKeys)
};

COLORREF Rgb(int r, int g, int b);

class Control {
 public:
  virtual ~Control();
  Control(const Control&) = default;
  Control& operator=(const Control&) = delete;

  static Control* FromHandle(HWND hwnd);

  // The control window's own handling of a message (its class's window
  // procedure), for handlers that add to it rather than replace it.
  LRESULT CallDefault(UINT msg, WPARAM wp, LPARAM lp);

  HWND hwnd() const { return hwnd_; }
  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }

  std::string text() const;
  void set_text(std::string_view gbk);
  // The text as the window holds it, any character (text() keeps only what
  // GBK has): for text that is not the program's own, such as a file's or
  // mojibake, which is full of characters GBK lacks.
  std::wstring wide_text() const;
  void set_wide_text(std::wstring_view text);

  std::string tag;
  Events events;
  HCURSOR cursor = nullptr;  // the mouse pointer over the control; null: the class's

  // Events of this control run the handlers of target; the handlers still
  // receive this control as the one that raised the event.
  void RedirectTo(Control* target) { redirect_ = target; }

  // Place and size in the parent's client coordinates.
  int left() const;
  int top() const;
  int width() const;
  int height() const;
  // Places the control, in the window's pixels; the numbers and the DPI
  // they are at are kept as its design (see Designed).
  void Move(int x, int y, int w, int h);
  // The DPI the control is laid out in (its top-level form's), and a
  // designed (96-DPI) length at it.
  int dpi() const;
  int Scale(int designed) const;

  // Where the control belongs as it was given: its table row's numbers at
  // 96 DPI, or the last Move's at the DPI of then, never a size read back.
  // A change of DPI places every control from these, so a window moved
  // between monitors of other scales again and again keeps its layout to
  // the pixel.
  struct Designed {
    int x = 0, y = 0, w = 0, h = 0;
    int dpi = 0;               // 0: never placed by the toolkit
    bool on_tab_page = false;  // x and y count from the page's corner in its tab control
  };
  const Designed& designed() const { return designed_; }
  void set_left(int x) { Move(x, top(), width(), height()); }
  void set_top(int y) { Move(left(), y, width(), height()); }

  bool visible() const;
  void Show(bool show);
  // Hides the control without repainting what lay under it: for a control
  // that another, shown at once in the same place, covers whole.
  void HideUnderCover();
  // Shows the control and paints it again with all it holds.
  void ShowAndRepaint();
  bool enabled() const;
  void Enable(bool enable);
  void Focus();
  void Redraw();

  // A new control of the same kind in the same parent, with every property
  // and the event handlers copied; it carries the same name.
  Control* Copy() const;

  // Background colour that children drawn on this control blend into.
  virtual COLORREF background() const;
  // The DPI a form lays its controls out in; 0 for other controls.
  virtual int LayoutDpi() const { return 0; }

 protected:
  explicit Control(Kind kind) : kind_(kind) {}

  // Takes ownership of the control window: names it and routes its messages here.
  void Attach(HWND hwnd, std::string_view name);

  // Messages of the control window; return true when handled.
  virtual bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
  // Notifications that the parent receives about this control.
  virtual void OnCommand(int code);
  virtual bool OnNotify(NMHDR* nm, LRESULT* result);
  virtual HBRUSH OnCtlColor(HDC dc);
  virtual Control* CloneObject() const = 0;

  void Fire(Handler Events::*which);
  void FireMouse(MouseHandler Events::*which, const MouseEvent& e);
  void FireKey(KeyHandler Events::*which, KeyEvent& e);

  // Children's notifications arrive at their parent window; every control
  // and form passes them on to the child they are about.
  static bool ReflectToChild(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);

  friend class Form;
  friend Control* CreateControl(Kind, std::string_view, HWND, int, int, int, int, std::string_view, unsigned);
  friend class TabControl;
  friend LRESULT CALLBACK ControlProc(HWND, UINT, WPARAM, LPARAM);

  HWND hwnd_ = nullptr;
  Kind kind_;
  std::string name_;
  Control* redirect_ = nullptr;
  WNDPROC previous_proc_ = DefWindowProcW;  // the class's procedure, which ControlProc stands in front of
  Designed designed_;
  bool wanted_visible_ = true;   // visibility apart from tab page switching
  bool hidden_by_page_ = false;  // on a tab page that is not selected
  bool tracking_mouse_ = false;
  bool hot_ = false;
};

}  // namespace ui
