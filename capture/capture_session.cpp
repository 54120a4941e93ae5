#include "capture/capture_session.h"

#include <windows.h>

#include <utility>

#include "core/start_program.h"
#include "ui/gbk.h"

namespace capture {

namespace {

const char kBrowserClass[] = "mzqrsievo";
const char kBrowserExe[] = "sievo.exe";

// sievo from the program's own tool folder, waited for until it takes
// input (a second at most); a start that fails is not told. On a worker.
bool StartBrowserProgram(const std::wstring& program_directory) {
  const std::wstring path = program_directory + L"\\tool\\sievo.exe";
  const core::StartedProgram browser = core::StartProgram(path, L"\"" + path + L"\"");
  if (!browser) return false;
  WaitForInputIdle(browser.process.get(), 1000);
  return true;
}

}  // namespace

CaptureSession::CaptureSession(ui::Form& form, std::wstring program_directory)
    : form_(form), program_directory_(std::move(program_directory)), component_(program_directory_) {}

bool CaptureSession::BrowserRunning() { return FindWindowW(ui::Wide(kBrowserClass).c_str(), nullptr) != nullptr; }

int32_t CaptureSession::FindBrowser() { return FindProcessId(kBrowserExe); }

void CaptureSession::StartBrowser(std::function<void()> then) {
  starting_ = true;
  form_.RunInBackground([directory = program_directory_] { return StartBrowserProgram(directory); },
                        [this, then = std::move(then)](bool) {
                          starting_ = false;
                          then();
                        });
}

void CaptureSession::Watch(int32_t process_id, std::function<void(const ProviderOutcome*)> then) {
  CaptureComponent::WatchRequest request;
  if (component_.Watching(process_id) || !component_.BeginWatch(process_id, &request)) {
    then(nullptr);
    return;
  }
  starting_ = true;
  form_.RunInBackground([request] { return CaptureComponent::PutProviderIn(request); },
                        [this, process_id, then = std::move(then)](const ProviderOutcome& outcome) {
                          starting_ = false;
                          component_.EndWatch(process_id, outcome);
                          then(&outcome);
                        });
}

}  // namespace capture
