// Which process the capture watches and how it gets there: the capture
// browser found by its window and process, or started from the program's
// tool folder on a worker; the provider put into its process on a worker,
// its answer taken; the component opened for the capture window and
// closed again. The page decides what to ask the user and what to show.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "capture/capture_component.h"
#include "ui/form.h"

namespace capture {

class CaptureSession {
 public:
  CaptureSession(ui::Form& form, std::wstring program_directory);
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  CaptureComponent& component() { return component_; }
  // The browser is being started, or the provider put in: a click on
  // "开始" meanwhile starts nothing.
  bool starting() const { return starting_; }

  // Opens the component for the window: false when the capture cannot run.
  bool Open() { return component_.Open(form_.hwnd()); }
  void Close() { component_.Close(); }
  // Whether a window of the capture browser is open.
  static bool BrowserRunning();
  // The first process named sievo.exe; -1 when there is none.
  static int32_t FindBrowser();
  // sievo started on a worker and given a second to take input; `then`
  // comes on the window's thread whether or not it started.
  void StartBrowser(std::function<void()> then);
  // The provider put into the process on a worker; `then` gets the outcome
  // on the window's thread, or null at once when nothing was to be put in
  // (watched already, or no control block could be made).
  void Watch(int32_t process_id, std::function<void(const ProviderOutcome*)> then);

 private:
  ui::Form& form_;
  std::wstring program_directory_;
  CaptureComponent component_;
  bool starting_ = false;
};

}  // namespace capture
