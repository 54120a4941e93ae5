#include "updater/download_engine.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "ui/fault.h"
#include "ui/handle.h"
#include "ui/text.h"
#include "updater/internet.h"

namespace updater {

namespace {

// Counts failures in a row; a break after some data starts the count again at one.
constexpr int kMaxAttemptsWithoutProgress = 5;
constexpr DWORD kMonitorPeriodMs = 200;

// Milliseconds since the system started, so changes to the clock do not disturb pacing or stall
// checks.
int64_t Now() { return static_cast<int64_t>(GetTickCount64()); }

// One connection's own handle on the target file.
class FileWriter {
 public:
  // RunJob has created the file already, so it must exist. Sharing for writing lets every
  // connection hold a handle, and thus a file pointer, of its own.
  explicit FileWriter(const std::wstring& path)
      : file_(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  bool ok() const { return static_cast<bool>(file_); }
  bool Write(int64_t at, const char* data, size_t n) {
    // Consecutive blocks need no seek; only a jump, such as the start of a later range, moves the
    // pointer.
    if (at != position_) {
      LARGE_INTEGER to;
      to.QuadPart = at;
      if (!SetFilePointerEx(file_.get(), to, nullptr, FILE_BEGIN)) return false;
      position_ = at;
    }
    DWORD written = 0;
    // A short write counts as a failure, since position_ would no longer match the file.
    if (!WriteFile(file_.get(), data, static_cast<DWORD>(n), &written, nullptr) || written != n) return false;
    position_ += static_cast<int64_t>(n);
    return true;
  }

 private:
  ui::FileHandle file_;
  int64_t position_ = 0;
};

}  // namespace

// ---- The running task

struct DownloadEngine::Job {
  DownloadTask task;
  InternetAddress address;
  int stall_limit_ms = 204000;
  HINTERNET session = nullptr;
  // Negative while the length is unknown.
  int64_t total = -1;
  // Settled by the probe before the connection threads start, then only read.
  bool ranged = false;

  // Written by the connections while the monitor loop and the engine's callers read them, hence
  // atomic.
  std::atomic<int64_t> done{0};
  std::atomic<int64_t> speed{0};
  std::atomic<int64_t> last_progress{0};
  std::atomic<bool> stop{false};
  std::atomic<bool> gave_up{false};  // an error answer: no connection asks again
  std::atomic<bool> running{false};
  std::atomic<int> failed_connections{0};
  // Set to the number of ranges before the first thread starts; whoever brings it to zero sets
  // all_ended.
  std::atomic<int> active_connections{0};
  HANDLE all_ended = nullptr;  // set when the last connection ends
  int64_t started = 0;

  std::mutex requests_mutex;
  std::vector<HINTERNET> open_requests;  // closed from outside to stop a blocked read

  // Runs on the calling thread, which is often a connection's, so callbacks may overlap and must
  // cope with that.
  void Event(const DownloadEvent& event) {
    if (task.on_event) task.on_event(event);
  }
  void Log(const std::string& text) {
    if (task.log) task.log(text);
  }
  void Track(HINTERNET h) {
    std::lock_guard<std::mutex> lock(requests_mutex);
    open_requests.push_back(h);
  }
  // Closes h unless Stop already did.
  void Untrack(HINTERNET h) {
    // Whoever takes the handle off the list closes it. Doing both under the mutex keeps Stop and
    // the connection from closing it twice.
    std::lock_guard<std::mutex> lock(requests_mutex);
    auto it = std::find(open_requests.begin(), open_requests.end(), h);
    if (it == open_requests.end()) return;
    open_requests.erase(it);
    InternetCloseHandle(h);
  }
  void Stop() {
    // The flag goes first, so a thread whose read fails because its handle was closed sees the
    // stop and does not retry.
    stop = true;
    std::lock_guard<std::mutex> lock(requests_mutex);
    for (HINTERNET h : open_requests) InternetCloseHandle(h);
    open_requests.clear();
  }
  void Pace() {
    if (task.speed_limit <= 0) return;
    // Sleeps while the bytes so far are ahead of the limit.
    int64_t due = done * 1000 / task.speed_limit;
    // With a limit of 100000 bytes a second and 500000 bytes done, 5000 ms are due; after 4200 ms
    // the thread sleeps 800. One sleep lasts a second at most, so a stop is noticed soon.
    int64_t elapsed = Now() - started;
    if (due > elapsed && !stop) Sleep(static_cast<DWORD>(std::min<int64_t>(due - elapsed, 1000)));
  }
};

namespace {

using Job = DownloadEngine::Job;

struct Opened {
  HINTERNET request = nullptr;  // tracked by the job
  int64_t skip = 0;             // bytes of the body before the position
};

// Opens the body at pos: a range request when the server takes ranges,
// else the whole body with the bytes before pos to skip.
bool OpenAt(Job& job, HINTERNET connection, int64_t pos, int64_t end, Opened* out) {
  if (job.address.ftp) {
    // The transfer type depends on the task's mode, its extension list and the path.
    bool binary = FtpBinaryTransfer(job.task.ftp_mode, job.task.ftp_auto_extensions, ui::Gbk(job.address.path));
    HINTERNET file = FtpOpenFileW(connection, job.address.path.c_str(), GENERIC_READ,
                                  (binary ? FTP_TRANSFER_TYPE_BINARY : FTP_TRANSFER_TYPE_ASCII) | INTERNET_FLAG_RELOAD, 0);
    if (!file) return false;
    // FTP opens the whole file, so the bytes before pos are read and dropped by Pump.
    job.Track(file);
    *out = {file, pos};
    return true;
  }
  HINTERNET request = OpenGetRequest(connection, job.address);
  if (!request) return false;
  job.Track(request);
  std::wstring header;
  if (job.ranged) {
    // HTTP ranges include their last byte while end does not: pos 0 and end 1000 ask for bytes
    // 0-999.
    header = L"Range: bytes=" + std::to_wstring(pos) + L"-" + std::to_wstring(end - 1) + L"\r\n";
  }
  if (!HttpSendRequestW(request, header.empty() ? nullptr : header.c_str(), static_cast<DWORD>(header.size()), nullptr,
                        0)) {
    job.Untrack(request);
    return false;
  }
  ContentRange range;
  bool has_range = ParseContentRange(QueryText(request, HTTP_QUERY_CONTENT_RANGE), &range);
  const int status = QueryStatus(request);
  // The answer decides where the body begins: at pos, with nothing to skip, or at the start of the
  // file, with pos bytes to skip.
  switch (PlanResponse(status, has_range, range, pos, job.total)) {
    case ResponsePlan::Use:
      *out = {request, 0};
      return true;
    case ResponsePlan::SkipToPosition:
      *out = {request, pos};
      return true;
    case ResponsePlan::Fail:
      break;
  }
  // The flag is shared, so every connection stops asking, not just this one.
  if (GivesUpOn(status)) job.gave_up = true;
  job.Untrack(request);
  return false;
}

HINTERNET Connect(Job& job) {
  const InternetAddress& a = job.address;
  if (a.ftp) {
    // A user in the address brings its own password; the task's pair is used only when the address
    // has none.
    std::wstring user = a.user.empty() ? ui::Wide(job.task.ftp_user) : a.user;
    std::wstring password = a.user.empty() ? ui::Wide(job.task.ftp_password) : a.password;
    return InternetConnectW(job.session, a.host.c_str(), a.port ? a.port : INTERNET_DEFAULT_FTP_PORT, user.c_str(),
                            password.c_str(), INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 0);
  }
  // For HTTP this only prepares a handle; the server is contacted when a request is sent.
  return InternetConnectW(job.session, a.host.c_str(), a.port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
}

// Reads one opened body into the file until the range is complete (true) or
// the connection breaks (false). end < 0: to the end of the body.
bool Pump(Job& job, int index, const Opened& opened, int64_t* pos, int64_t end, FileWriter& file) {
  // At least 512 bytes, so a zero or negative setting still works.
  std::vector<char> buffer(static_cast<size_t>(std::max(job.task.buffer_size, 512)));
  int64_t skip = opened.skip;
  while (!job.stop) {
    DWORD want = static_cast<DWORD>(buffer.size());
    // Bytes to skip come on top of those still wanted. With pos 600, end 1000, skip 600 and a
    // 512-byte buffer, the first read is all dropped; the next asks for 88 + 400 bytes, drops 88
    // and writes 400.
    if (end >= 0) want = static_cast<DWORD>(std::min<int64_t>(want, end - *pos + skip));
    if (want == 0) return true;
    DWORD got = 0;
    // Also fails when Stop has closed the request.
    if (!InternetReadFile(opened.request, buffer.data(), want, &got)) return false;
    if (got == 0) return end < 0;  // the body ended; short of a known end it broke
    const char* data = buffer.data();
    if (skip > 0) {
      DWORD dropped = static_cast<DWORD>(std::min<int64_t>(skip, got));
      skip -= dropped;
      data += dropped;
      got -= dropped;
      if (!got) continue;
    }
    if (!file.Write(*pos, data, got)) {
      job.Log("write failed");
      // A failed write ends the whole task: the other connections see the flag at their next turn.
      job.stop = true;
      return false;
    }
    *pos += got;
    // Counted after the write, so done covers only bytes handed to the file.
    job.done += got;
    job.last_progress = Now();
    job.Event(DataReceived{index, static_cast<int64_t>(got)});
    job.Pace();
  }
  return false;
}

// One connection: fetches [range.start, range.end) (end < 0: the whole body,
// length unknown), resuming after breaks. `first` is an already opened body
// at range.start, or empty.
void RunConnection(Job& job, int index, ByteRange range, Opened first) {
  job.Event(ConnectionStarted{index, range.start, range.end});
  FileWriter file(job.task.target);
  int64_t pos = range.start;
  bool complete = false;
  if (file.ok()) {
    InternetHandle connection;
    int failures = 0;
    // The body opened by the probe serves the first round only; later rounds open a new one at
    // pos.
    Opened opened = first;
    while (!job.stop && !job.gave_up && failures < kMaxAttemptsWithoutProgress) {
      if (!opened.request) {
        // The server handle is kept across retries; only the request is opened anew.
        if (!connection) connection.reset(Connect(job));
        if (!connection || !OpenAt(job, connection.get(), pos, range.end, &opened)) {
          ++failures;
          if (failures < kMaxAttemptsWithoutProgress && !job.stop && !job.gave_up)
            Sleep(static_cast<DWORD>(job.task.retry_delay_ms));
          continue;
        }
      }
      int64_t before = pos;
      complete = Pump(job, index, opened, &pos, range.end, file);
      job.Untrack(opened.request);
      opened = {};
      // Pump also returns false when a stop comes just after the last block; a range that reached
      // its end still counts as complete.
      if (complete || (range.end >= 0 && pos >= range.end)) {
        complete = true;
        break;
      }
      job.Event(ConnectionFailed{index, pos});
      job.Log("connection " + std::to_string(index) + " broke at " + std::to_string(pos));
      // Four failures, then a break after new data, leave the count at one, so a poor line may go
      // on as long as it keeps delivering.
      failures = pos > before ? 1 : failures + 1;
      if (failures < kMaxAttemptsWithoutProgress && !job.stop) Sleep(static_cast<DWORD>(job.task.retry_delay_ms));
    }
  } else {
    job.Log("cannot open the target");
    // The body handed in belongs to this connection, even if it never reads it.
    if (first.request) job.Untrack(first.request);
  }
  // Counted before active_connections drops, so RunJob sees the final number once the event is
  // set.
  if (!complete) ++job.failed_connections;
  if (complete)
    job.Event(ConnectionDone{index, pos});
  else
    job.Event(ConnectionFailed{index, pos});
  if (--job.active_connections == 0) SetEvent(job.all_ended);
}

// What one probe answer leads to.
enum class ProbeStep { Done, AskPlainly, TryAgain, GiveUp };

// The answer to a probe request, with or without the range of the first
// byte: 206 tells that ranges work and the length; 200 is the whole body
// and serves as the one connection.
ProbeStep TakeProbeAnswer(Job& job, HINTERNET request, bool with_range, Opened* single) {
  const int status = QueryStatus(request);
  ContentRange range;
  // An answer of "bytes 0-0/5000" gives total 5000 and ranged true; its single byte is thrown away
  // and fetched again with the first range.
  if (with_range && status == 206 && ParseContentRange(QueryText(request, HTTP_QUERY_CONTENT_RANGE), &range) &&
      range.first == 0 && range.total > 0) {
    job.total = range.total;
    job.ranged = true;
    job.Untrack(request);
    return ProbeStep::Done;
  }
  // A server that ignores the range sends the whole body at once. The request stays open and
  // tracked, and passes to the caller through single.
  if (status == 200) {
    job.total = QueryLength(request);
    *single = {request, 0};
    return ProbeStep::Done;
  }
  job.Untrack(request);
  // 416 for an empty file, or a range answer without a length: ask plainly.
  if (with_range && status == 416) return ProbeStep::AskPlainly;
  // Tested after 416, so a refused range still leads to a plain request.
  if (GivesUpOn(status)) return ProbeStep::GiveUp;
  // Status 0 means that no answer could be read.
  if (status == 0 || status >= 500) return ProbeStep::TryAgain;
  return with_range ? ProbeStep::AskPlainly : ProbeStep::TryAgain;
}

// Asks for the first byte, then, when that tells nothing, for the whole
// body. An error answer gives up at once; no answer or a server error is
// asked again after a pause, a few times.
bool Probe(Job& job, HINTERNET connection, Opened* single) {
  for (int attempt = 0; attempt < kMaxAttemptsWithoutProgress && !job.stop; ++attempt) {
    if (attempt) Sleep(static_cast<DWORD>(job.task.retry_delay_ms));
    if (job.address.ftp) {
      // FTP has no range probe: the opened file becomes the one connection's body.
      if (!OpenAt(job, connection, 0, -1, single)) continue;
      DWORD high = 0;
      DWORD low = FtpGetFileSize(single->request, &high);
      // The low half may itself equal INVALID_FILE_SIZE, so only the last error tells a failure.
      // High 1 and low 0 make 4294967296 bytes.
      if (low != INVALID_FILE_SIZE || GetLastError() == NO_ERROR)
        job.total = static_cast<int64_t>(high) << 32 | low;
      return true;
    }
    ProbeStep step = ProbeStep::AskPlainly;
    // At most two turns, with the range and then without, because a plain request never leads to
    // AskPlainly.
    for (bool with_range = true; step == ProbeStep::AskPlainly; with_range = false) {
      // Set beforehand, so leaving the loop on a failed open or send means another attempt.
      step = ProbeStep::TryAgain;
      HINTERNET request = OpenGetRequest(connection, job.address);
      if (!request) break;
      job.Track(request);
      const wchar_t* header = with_range ? L"Range: bytes=0-0\r\n" : nullptr;
      if (!HttpSendRequestW(request, header, header ? static_cast<DWORD>(wcslen(header)) : 0, nullptr, 0)) {
        job.Untrack(request);
        break;
      }
      step = TakeProbeAnswer(job, request, with_range, single);
    }
    if (step == ProbeStep::Done) return true;
    if (step == ProbeStep::GiveUp) {
      job.gave_up = true;
      return false;
    }
  }
  return false;
}

void RunJob(Job& job) {
  job.started = Now();
  job.last_progress = job.started;
  bool size_told = false;
  {
    ui::FileHandle target(CreateFileW(job.task.target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    InternetHandle connection;
    Opened single;
    if (target) connection.reset(Connect(job));
    bool probed = connection && Probe(job, connection.get(), &single);
    if (probed && job.total >= 0) {
      // The whole length at once, so the ranges can be written in any order.
      LARGE_INTEGER size;
      size.QuadPart = job.total;
      SetFilePointerEx(target.get(), size, nullptr, FILE_BEGIN);
      SetEndOfFile(target.get());
      job.Event(DownloadStarted{job.total});
      size_told = true;
    }
    target.reset();
    if (probed) {
      std::vector<ByteRange> ranges = job.ranged ? PlanRanges(job.total, job.task.connections, job.task.min_piece)
                                                 : std::vector<ByteRange>{{0, job.total}};
      ui::Handle all_ended(CreateEventW(nullptr, TRUE, FALSE, nullptr));
      job.all_ended = all_ended.get();
      job.active_connections = static_cast<int>(ranges.size());
      std::vector<std::thread> connections;
      for (size_t i = 0; i < ranges.size(); ++i) {
        Opened first = job.ranged ? Opened{} : single;
        connections.emplace_back([&job, i, r = ranges[i], first] {
          ui::Guarded("a download connection", [&] { RunConnection(job, static_cast<int>(i), r, first); });
        });
      }
      // Watches the speed and a task that stalls until the connections end.
      std::deque<std::pair<int64_t, int64_t>> samples;
      while (WaitForSingleObject(job.all_ended, kMonitorPeriodMs) == WAIT_TIMEOUT) {
        int64_t now = Now();
        samples.emplace_back(now, job.done.load());
        while (samples.size() > 1 && now - samples.front().first > 1000) samples.pop_front();
        if (samples.size() > 1 && now > samples.front().first)
          job.speed = (samples.back().second - samples.front().second) * 1000 / (now - samples.front().first);
        if (now - job.last_progress > job.stall_limit_ms) {
          job.Log("no data for too long");
          job.Stop();
        }
      }
      for (auto& t : connections) t.join();
      job.all_ended = nullptr;
    } else if (single.request) {
      job.Untrack(single.request);
    }
  }
  job.speed = 0;
  // A body of unknown length that came whole tells its size now.
  bool whole = size_told || (job.failed_connections == 0 && !job.stop && job.done > 0);
  if (!size_told) job.Event(DownloadStarted{whole ? job.done.load() : -1});
  job.Event(DownloadEnded{job.done.load()});
}

}  // namespace

// ---- Engine

DownloadEngine::DownloadEngine() = default;

DownloadEngine::~DownloadEngine() { Release(); }

bool DownloadEngine::Initialise(int stall_limit_ms) {
  // Zero or less keeps the present limit; a new one applies to tasks added later.
  if (stall_limit_ms > 0) stall_limit_ms_ = stall_limit_ms;
  return true;
}

bool DownloadEngine::AddTask(const DownloadTask& task) {
  if (task.kind != kTaskDownload || (job_ && job_->running)) return false;
  Release();
  auto job = std::make_shared<Job>();
  job->task = task;
  job->stall_limit_ms = stall_limit_ms_;
  if (!CrackAddress(task.source, &job->address)) return false;
  job->task.connections = std::clamp(task.connections, 1, 16);

  // Enough connections per server for the task's ranges.
  DWORD per_server = static_cast<DWORD>(job->task.connections + 1);
  InternetSetOptionW(nullptr, INTERNET_OPTION_MAX_CONNS_PER_SERVER, &per_server, sizeof(per_server));
  InternetSetOptionW(nullptr, INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER, &per_server, sizeof(per_server));
  std::wstring proxy = ui::Wide(task.proxy);
  job->session = InternetOpenW(L"Korrin-update", proxy.empty() ? INTERNET_OPEN_TYPE_PRECONFIG : INTERNET_OPEN_TYPE_PROXY,
                               proxy.empty() ? nullptr : proxy.c_str(), nullptr, 0);
  if (!job->session) return false;
  DWORD connect = static_cast<DWORD>(task.connect_timeout_ms), send = static_cast<DWORD>(task.send_timeout_ms),
        receive = static_cast<DWORD>(task.receive_timeout_ms);
  InternetSetOptionW(job->session, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof(connect));
  InternetSetOptionW(job->session, INTERNET_OPTION_SEND_TIMEOUT, &send, sizeof(send));
  InternetSetOptionW(job->session, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof(receive));
  InternetSetOptionW(job->session, INTERNET_OPTION_DATA_SEND_TIMEOUT, &send, sizeof(send));
  InternetSetOptionW(job->session, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &receive, sizeof(receive));

  job->running = true;
  job_ = job;
  thread_ = std::thread([job] {
    ui::Guarded("the download", [&] {
      RunJob(*job);
      InternetCloseHandle(job->session);
      job->session = nullptr;
      job->running = false;
    });
  });
  return true;
}

// Zero before the first task; the figures of an ended one stay until the next is added.
int64_t DownloadEngine::TotalSpeed() const { return job_ ? job_->speed.load() : 0; }

int64_t DownloadEngine::DoneLength() const { return job_ ? job_->done.load() : 0; }

bool DownloadEngine::Running() const { return job_ && job_->running; }

// Stops the task and waits for its thread. Calling it from a task callback would make that thread
// wait for itself.
void DownloadEngine::Release() {
  if (job_) job_->Stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace updater
