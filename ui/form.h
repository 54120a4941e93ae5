// Forms: a window and the controls declared for it in a table that reads
// like the program's form descriptions.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "ui/background.h"
#include "ui/controls.h"
#include "ui/fonts.h"
#include "ui/init.h"

namespace ui {

// One row of a form's control table. `parent` names a container control of
// the same form (a picture box, group box or tab control); empty or null
// means the form itself. `page` is the page of a tab control parent.
// `text` is the control's caption (an edit's first contents), but for
// these kinds it is a list, one entry a line (line feeds between):
//   ComboBox, ListBox   the items;
//   ListView            the columns, "name:width" (designed pixels; 100
//                       without the width);
//   TabControl          the tabs' names.
// `flags` may hold only flags the kind honours (kKindFlags in
// ui/control_kinds.cpp): a row with one its kind ignores ends the program
// when the form is built, naming the row. A row says only what differs
// from the defaults.
struct ControlDef {
  Kind kind;
  const char* name;
  const char* parent = "";
  int x = 0, y = 0, w = 0, h = 0;
  const char* text = "";
  unsigned flags = 0;
  int page = -1;
};

// How a top-level form takes the keys of the dialog manager. In every form
// Tab and the arrow keys move between its controls, in table order. A
// dialog, a window of its own over the program's main window (the spy's
// properties, the message log), takes more, as dialogs do, before any of
// its controls sees them:
//   Esc and Alt+F4 close it, whichever control has the focus (a list, an
//     edit box, a multi-line one too); an open drop-down list closes first;
//     the key's release goes nowhere, so nothing reaches the window below;
//   Enter presses the push button with the focus, else the form's default
//     button (the row with kDefault), else it is the form's OK (on_menu
//     with IDOK); a control that takes Enter itself (a multi-line edit box,
//     a skinned button, an open drop-down) keeps it.
enum class FormKeys { kWindow, kDialog };

struct FormDef {
  const char* name;
  const char* caption;
  int width, height;          // outer size
  bool borderless;            // no frame and no caption bar
  COLORREF background;
  const wchar_t* window_class = nullptr;  // a class of its own, for windows other programs look for
  bool resizable = false;                 // a frame the user can drag, and a maximise box
  FormKeys keys = FormKeys::kWindow;
};

class Form : public Control {
 public:
  // Creates the window hidden, as a top-level window when parent is null,
  // and the controls of the table in their order.
  Form(const FormDef& def, const ControlDef* controls, size_t count, HWND parent = nullptr);
  template <size_t N>
  Form(const FormDef& def, const ControlDef (&controls)[N], HWND parent = nullptr)
      : Form(def, controls, N, parent) {}

  // The control of that name. A name the form lacks is a programming error:
  // the program says which name and which form, and ends, in every build.
  Control& operator[](std::string_view name) const;
  // The same, as the kind of control the caller takes it for; a control of
  // another kind is the same programming error. Pages bind their controls
  // this way once, into a view of typed references, when they are built.
  template <typename T>
  T& get(std::string_view name) const {
    Control& control = (*this)[name];
    T* typed = dynamic_cast<T*>(&control);
    if (!typed) EndWithKindFault(name);
    return *typed;
  }
  Control* find(std::string_view name) const;
  [[noreturn]] void EndWithKindFault(std::string_view name) const;

  // Adds a control after creation (for windows that build controls at run time).
  Control* Add(const ControlDef& def);

  Picture background_picture;  // drawn at the top-left corner
  COLORREF back_colour;
  bool drag_by_background = false;  // a left-button drag on the background moves the window

  std::function<void()> on_first_activated;
  std::function<void()> on_position_changed;
  std::function<void(const MouseEvent&)> on_mouse_move;
  std::function<bool()> on_close;  // return false to keep the window
  std::function<void()> on_destroy;
  std::function<void(UINT_PTR)> on_timer;
  std::function<void()> on_resized;       // the client area changed size
  // Draws over the form's background (colour and picture) wherever it is
  // painted, behind the controls that show it through.
  std::function<void(HDC)> on_background_painted;
  // An item of the form's menu bar was chosen. Menu ids start at 100: 1 and
  // 2 are what Enter and Esc send a window as its OK and Cancel.
  std::function<void(int id)> on_menu;
  // Sees every message of the form's window before the form does; returns
  // true, with the result set, when it handled the message itself.
  std::function<bool(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result)> on_message;

  // Runs work() on a thread of its own and then(result) on this window's
  // thread when it is done; nothing, when the window is gone by then (see
  // ui/background.h: the work may touch nothing the window owns).
  template <typename Work, typename Then>
  void RunInBackground(Work work, Then then) {
    background_->Run(std::move(work), std::move(then));
  }

  // For other threads (a download engine's, say): hands a function to this
  // window's thread, where it runs; dropped once the window is gone.
  Background::Post Poster() const { return background_->Poster(); }

  // Long work on this window's thread, cut into steps: step() runs again
  // and again while it returns true, some milliseconds of steps at a time,
  // with the window's messages (input and painting first) taken between.
  // Work queued so is done in order, one piece of work after the other;
  // nothing more runs once the window is gone.
  void RunInSlices(std::function<bool()> step);

  // Shows and activates the window in the middle of its monitor's work
  // area. It is painted from the message loop, as any window is: the
  // window takes its first messages as soon as it shows.
  void ShowCentred();
  // Makes this top-level window a child window of parent.
  void EmbedIn(HWND parent);
  void Close();
  COLORREF background() const override { return back_colour; }

  int LayoutDpi() const override { return dpi_; }
  FormKeys keys() const { return keys_; }
  // The button of the row marked kDefault; null when the form has none.
  Control* default_button() const { return default_button_; }

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  Control* CloneObject() const override { return nullptr; }

 private:
  std::map<std::string, Control*, std::less<>> by_name_;
  std::map<HWND, HWND> last_control_;  // per parent window, the last control made that is not a label
  bool activated_ = false;
  std::unique_ptr<Background> background_;
  void ScheduleSlice();
  void RunSlice();
  // A top-level window moved to a monitor of another DPI: its controls
  // are placed and sized again at the new DPI, and it takes the place and
  // size the system suggests.
  void ChangeDpi(int dpi, const RECT& suggested);
  // Places, sizes and fonts every control of the form again for another
  // DPI, each from its design (Control::Designed).
  void RescaleControls(int from, int to);
  int dpi_ = 96;  // the DPI the controls are laid out in
  FormKeys keys_ = FormKeys::kWindow;
  Control* default_button_ = nullptr;
  std::deque<std::function<bool()>> slices_;
  bool slice_scheduled_ = false;
};

}  // namespace ui
