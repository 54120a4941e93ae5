// The spy window's tab "窗口探测": the picked window's details, and the
// operations on it (mark, end its process, pause its thread, retitle, move,
// resize, show its program file, enable, click, log its messages, open its
// properties, bring to the top, hide, disable). Operations that need the
// window's own thread go through the spy window's RequestCarrier: the page
// never waits on another program.
#pragma once

#include <string>
#include <vector>

#include "spy/spy_core.h"
#include "spy/window_ops.h"
#include "ui/form.h"

namespace spy {

class DetailsPage {
 public:
  DetailsPage(ui::Form& form, SpyState& state, RequestCarrier& requests, std::wstring program_directory);
  DetailsPage(const DetailsPage&) = delete;
  DetailsPage& operator=(const DetailsPage&) = delete;

  // The boxes filled with what DescribeWindow found.
  void Fill(const WindowDetails& details);
  // The window the top-level box names: the tree lists it after a pick.
  HWND root_owner() const;
  // Whether the boxes describe a window: the code generator needs the
  // class and both relatives.
  bool Picked() const;
  // Blinks a frame twice around the window whose handle the box holds (an
  // empty box: the target), `pause_ms` between the toggles; the box is read
  // again before each toggle. The window tree's page marks with it too.
  void Mark(const ui::Control& box, unsigned pause_ms = 200);

  // The window's timers this page set.
  void OnTimer(UINT_PTR id);
  // The skinned buttons and the check picture buttons, for their pictures.
  std::vector<ui::SkinButton*> SkinnedButtons();
  std::vector<ui::CheckPictureButton*> CheckButtons();

 private:
  void Request(const WindowRequest& request) { requests_.Carry(request); }
  void PauseOrResumeThread();
  void ClickTarget();
  void Bind();

  ui::Form& form_;
  SpyState& state_;
  RequestCarrier& requests_;
  std::wstring program_directory_;
  ui::Edit &handle_, &parent_, &root_owner_, &process_id_, &thread_id_, &control_id_, &title_, &class_name_, &content_;
  ui::Edit &client_x_, &client_y_, &screen_x_, &screen_y_, &left_, &top_, &width_, &height_, &path_;
  ui::SkinButton &mark_handle_, &mark_parent_, &mark_root_owner_, &end_process_, &pause_thread_, &set_title_;
  ui::SkinButton &set_content_, &move_window_, &resize_window_, &show_file_, &enable_window_, &click_window_;
  ui::SkinButton &message_log_, &properties_;
  ui::CheckPictureButton &keep_on_top_, &hide_window_, &disable_window_;
  // The mark under way: the box it reads and the toggles left.
  const ui::Control* mark_box_ = nullptr;
  int toggles_left_ = 0;
};

}  // namespace spy
