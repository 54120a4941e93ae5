#include "spy/details_page.h"

#include <functional>
#include <utility>

#include "spy/message_log_window.h"
#include "spy/page_boxes.h"
#include "spy/properties_window.h"

namespace spy {

namespace {

const UINT_PTR kMarkTimer = 778;

}  // namespace

DetailsPage::DetailsPage(ui::Form& form, SpyState& state, RequestCarrier& requests, std::wstring program_directory)
    : form_(form),
      state_(state),
      requests_(requests),
      program_directory_(std::move(program_directory)),
      handle_(form.get<ui::Edit>("编辑框_窗口_句柄")),
      parent_(form.get<ui::Edit>("编辑框_窗口_父句柄")),
      root_owner_(form.get<ui::Edit>("编辑框_窗口_顶级句柄")),
      process_id_(form.get<ui::Edit>("编辑框_窗口_进程ID")),
      thread_id_(form.get<ui::Edit>("编辑框_窗口_线程ID")),
      control_id_(form.get<ui::Edit>("编辑框_控件ID")),
      title_(form.get<ui::Edit>("编辑框_窗口标题")),
      class_name_(form.get<ui::Edit>("编辑框_窗口类名")),
      content_(form.get<ui::Edit>("编辑框_控件内容")),
      client_x_(form.get<ui::Edit>("编辑框_窗口横")),
      client_y_(form.get<ui::Edit>("编辑框_窗口纵")),
      screen_x_(form.get<ui::Edit>("编辑框_屏幕横")),
      screen_y_(form.get<ui::Edit>("编辑框_屏幕纵")),
      left_(form.get<ui::Edit>("编辑框_位置左边")),
      top_(form.get<ui::Edit>("编辑框_位置顶边")),
      width_(form.get<ui::Edit>("编辑框_大小宽度")),
      height_(form.get<ui::Edit>("编辑框_大小高度")),
      path_(form.get<ui::Edit>("编辑框_程序路径")),
      mark_handle_(form.get<ui::SkinButton>("超级按钮_标记1")),
      mark_parent_(form.get<ui::SkinButton>("超级按钮_标记2")),
      mark_root_owner_(form.get<ui::SkinButton>("超级按钮_标记3")),
      end_process_(form.get<ui::SkinButton>("超级按钮_进程结束")),
      pause_thread_(form.get<ui::SkinButton>("超级按钮_线程恢复")),
      set_title_(form.get<ui::SkinButton>("超级按钮_窗口_标题")),
      set_content_(form.get<ui::SkinButton>("超级按钮_窗口_控件内容")),
      move_window_(form.get<ui::SkinButton>("超级按钮_窗口_坐标")),
      resize_window_(form.get<ui::SkinButton>("超级按钮_屏幕_坐标")),
      show_file_(form.get<ui::SkinButton>("超级按钮_窗口文件定位")),
      enable_window_(form.get<ui::SkinButton>("超级按钮_窗口_按钮解禁")),
      click_window_(form.get<ui::SkinButton>("超级按钮_窗口_点击按钮")),
      message_log_(form.get<ui::SkinButton>("超级按钮_消息记录")),
      properties_(form.get<ui::SkinButton>("超级按钮_属性")),
      keep_on_top_(form.get<ui::CheckPictureButton>("图形按钮_选择框置顶")),
      hide_window_(form.get<ui::CheckPictureButton>("图形按钮_选择框隐藏")),
      disable_window_(form.get<ui::CheckPictureButton>("图形按钮_选择框禁止")) {
  for (ui::Edit* box : {&handle_, &parent_, &root_owner_, &process_id_, &thread_id_, &control_id_, &title_,
                        &class_name_, &content_, &client_x_, &client_y_, &screen_x_, &screen_y_, &left_, &top_,
                        &width_, &height_, &path_})
    box->text_colour = RGB(0, 162, 0);
  for (ui::SkinButton* button : {&mark_handle_, &mark_parent_, &mark_root_owner_}) button->set_text("标记");
  for (ui::SkinButton* button : {&set_title_, &resize_window_, &move_window_, &set_content_}) button->set_text("更改");
  Bind();
}

void DetailsPage::Bind() {
  auto on = [](ui::Control& button, std::function<void()> action) {
    button.events.clicked = [action](ui::Control&) { action(); };
  };
  using Kind = WindowRequest::Kind;
  on(mark_handle_, [this] { Mark(handle_); });
  on(mark_parent_, [this] { Mark(parent_); });
  on(mark_root_owner_, [this] { Mark(root_owner_); });
  on(end_process_, [this] { EndProcessById(static_cast<DWORD>(Number(process_id_))); });
  on(pause_thread_, [this] { PauseOrResumeThread(); });
  on(set_title_, [this] { Request(SetTextRequest(Handle(handle_), title_.text())); });
  on(set_content_, [this] { Request(SetTextRequest(Handle(handle_), content_.text())); });
  on(move_window_, [this] { Request(MoveRequest(state_.target, Number(left_), Number(top_))); });
  on(resize_window_, [this] { Request(ResizeRequest(state_.target, Number(width_), Number(height_))); });
  on(show_file_, [this] { ShowFileInExplorer(path_.text()); });
  on(enable_window_, [this] { Request({Kind::kEnable, state_.target}); });
  on(click_window_, [this] { ClickTarget(); });
  on(message_log_, [this] { OpenMessageLog(form_.hwnd(), Handle(handle_), program_directory_); });
  on(properties_, [this] { OpenWindowProperties(form_.hwnd(), Handle(handle_), program_directory_); });
  on(keep_on_top_, [this] {
    if (keep_on_top_.on()) Request({Kind::kBringToTop, state_.target});
  });
  on(hide_window_, [this] { Request({hide_window_.on() ? Kind::kHide : Kind::kShow, state_.target}); });
  on(disable_window_, [this] { Request({disable_window_.on() ? Kind::kDisable : Kind::kEnable, state_.target}); });
}

// Writes the whole set on each call, empty values too, so nothing of the window shown before stays
// behind. The pointers into d are used only within this call.
void DetailsPage::Fill(const WindowDetails& d) {
  const std::pair<ui::Edit*, const std::string*> rows[] = {
      {&handle_, &d.handle},         {&title_, &d.title},           {&content_, &d.content},
      {&parent_, &d.parent},         {&root_owner_, &d.root_owner}, {&class_name_, &d.class_name},
      {&screen_x_, &d.screen_x},     {&screen_y_, &d.screen_y},     {&left_, &d.left},
      {&top_, &d.top},               {&width_, &d.width},           {&height_, &d.height},
      {&control_id_, &d.control_id}, {&process_id_, &d.process_id}, {&thread_id_, &d.thread_id},
      {&path_, &d.path},             {&client_x_, &d.client_x},     {&client_y_, &d.client_y}};
  for (const auto& [box, value] : rows) box->set_text(*value);
}

HWND DetailsPage::root_owner() const { return Handle(root_owner_); }

// The title is not asked for, because a window may well have none. This looks at the boxes only
// and does not check that the window still exists.
bool DetailsPage::Picked() const {
  for (const ui::Edit* box : {&class_name_, &parent_, &root_owner_})
    if (box->text().empty()) return false;
  return true;
}

// A mark asked for while one blinks is not started: frames go in pairs.
void DetailsPage::Mark(const ui::Control& box, unsigned pause_ms) {
  if (toggles_left_ > 0) return;
  // Only the pointer is kept, so the control must outlive the blinking.
  mark_box_ = &box;
  // Four toggles make two frames, each drawn and taken away. With a pause of 200 they fall at
  // about 0, 200, 400 and 600 ms.
  toggles_left_ = 4;
  // The first toggle happens at once and leaves three for the timer.
  OnTimer(kMarkTimer);
  SetTimer(form_.hwnd(), kMarkTimer, pause_ms, nullptr);
}

void DetailsPage::OnTimer(UINT_PTR id) {
  if (id != kMarkTimer || toggles_left_ <= 0) return;
  ToggleFrame(state_, Handle(*mark_box_));
  if (--toggles_left_ == 0) KillTimer(form_.hwnd(), kMarkTimer);
}

// The shared flag picks the call and then flips, so clicks alternate. From false, the thread is
// suspended and the button reads 恢复; the next click resumes it and the button reads 暂停.
void DetailsPage::PauseOrResumeThread() {
  const auto tid = static_cast<DWORD>(Number(thread_id_));
  if (state_.thread_suspended)
    ResumeThreadById(tid);
  else
    SuspendThreadById(tid);
  state_.thread_suspended = !state_.thread_suspended;
  pause_thread_.set_text(state_.thread_suspended ? "恢复" : "暂停");
}

// Passes the client point and the screen point, both read back from the boxes, so they are the
// values shown at the click.
void DetailsPage::ClickTarget() {
  ClickAtPickedPoint(state_.target, Number(client_x_), Number(client_y_), Number(screen_x_), Number(screen_y_));
}

// The pointers lead to the form's own controls, not to copies, so a picture set through them shows
// on the page.
std::vector<ui::SkinButton*> DetailsPage::SkinnedButtons() {
  return {&mark_handle_,   &mark_parent_, &mark_root_owner_, &pause_thread_,  &end_process_,  &move_window_,
          &resize_window_, &set_title_,   &click_window_,    &enable_window_, &set_content_, &show_file_,
          &message_log_,   &properties_};
}

std::vector<ui::CheckPictureButton*> DetailsPage::CheckButtons() { return {&keep_on_top_, &hide_window_, &disable_window_}; }

}  // namespace spy
