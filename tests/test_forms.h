// Helpers for tests that build forms in the test process itself.
#pragma once

#include <windows.h>

#include "testsupport/driver.h"
#include "ui/form.h"

namespace testing_forms {

inline ui::Picture ResourcePicture(const wchar_t* name) { return ui::Picture(ui::ResourceBytes(name)); }

// A visible top-level form at a fixed place, destroyed with the object.
class ShownForm {
 public:
  template <size_t N>
  ShownForm(const ui::FormDef& def, const ui::ControlDef (&controls)[N]) {
    ui::Init();
    form_ = new ui::Form(def, controls);
    SetWindowPos(form_->hwnd(), HWND_TOP, 100, 100, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    drive::FocusWindow(form_->hwnd());
  }
  ~ShownForm() { DestroyWindow(form_->hwnd()); }
  ShownForm(const ShownForm&) = delete;
  ShownForm& operator=(const ShownForm&) = delete;
  ui::Form& operator*() const { return *form_; }
  ui::Form* operator->() const { return form_; }

 private:
  ui::Form* form_;
};

}  // namespace testing_forms
