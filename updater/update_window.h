// The updater's window and the job it runs: reads the command line, checks
// that the program's folder can be written (and says so when not, beginning
// nothing), stops the main program, downloads the package with progress
// shown every second, verifies and installs it, and starts the program
// again. A download that ends short is told in the status line, and the
// program started again.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ui/form.h"
#include "updater/download_engine.h"
#include "updater/install.h"
#include "updater/signature.h"
#include "updater/update_log.h"
#include "updater/update_job.h"

namespace updater {

// Timers of the window, once a second each: 时钟1 shows the figures, the
// monitor timer reads them.
constexpr UINT_PTR kDisplayTimer = 1;
constexpr UINT_PTR kMonitorTimer = 2;

// The updater window's controls, bound once to their form names.
struct UpdateView {
  explicit UpdateView(ui::Form& form);
  ui::ProgressBar& progress;
  ui::Label& percent;  // lies over the bar and shows it through
  ui::Label& status;
  ui::Label& link;
};

// Download states the window acts on.
enum DownloadState : int {
  kNotStarted = 0,
  kComplete = 1,     // done length equals the total size
  kEndedShort = 2,   // done length differs from the total size
  kRunning = 4,
};

// Figures the window shows; written and read on the window's thread only.
struct DownloadStatistics {
  int64_t speed = 0;
  int64_t total = 0;
  int64_t done = 0;
  int percent = 0;
  int state = kNotStarted;
};

class Updater {
 public:
  Updater();
  ~Updater();
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  // Loads the window and runs the job's message loop; the program's exit code.
  int Run();

 private:
  bool ParseUpdateCommandLine();
  // The status line says the program's folder cannot be written; nothing is
  // begun.
  void ShowCannotWriteFolder(const std::wstring& folder, DWORD error);
  void StartDownload(const std::wstring& address);
  void RefreshStatistics();
  void ShowProgress();
  void OnDownloadEvent(const DownloadEvent& event);
  void OnDownloadFailed();
  void Install();
  void OnVerified(SignatureCheck check);
  void OnInstalled(const InstallOutcome& installed);
  // Where the log is, as a last line of a notice.
  std::wstring LogPlace() const;
  void PaintBarBehindPercent(HDC dc);
  void CleanUp();

  ui::Form* window_ = nullptr;
  std::optional<UpdateView> view_;  // while the window is there
  UpdateJob job_;
  TempPaths temp_;
  UpdateLog log_;
  DownloadEngine engine_;
  DownloadTask task_;
  DownloadStatistics stats_;
  bool installing_ = false;
  bool download_begun_ = false;  // until then, closing leaves the temporary folder alone
  // The package is being verified or installed on a worker
  // (ui::Form::RunInBackground): the window stays until it is done, since
  // an install cut short would leave half a program behind.
  bool working_ = false;
};

// The key file beside the running program.
std::wstring PublicKeyPath();

}  // namespace updater
