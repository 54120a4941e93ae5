// "选择…" of the capture page: a small window that lists the running
// programs (程序, ID, 位数, 窗口标题), read on a worker, read again by "刷新".
// A double click on a row or "确定" chooses that program and closes the
// window; Esc or "取消" closes it with nothing chosen. It belongs to the
// capture page's window and never holds it.
#pragma once

#include <windows.h>

#include <functional>

#include "capture/process_list.h"
#include "ui/form.h"

namespace capture {

// Opens the chooser over `owner`; `chosen` comes on the window thread.
ui::Form* OpenProcessChooser(HWND owner, std::function<void(const RunningProcess&)> chosen);

}  // namespace capture
