// The download engine: fetches one HTTP or FTP address into a file on
// threads of its own. Over HTTP it splits the file into byte ranges fetched
// over parallel connections when the server takes ranges and tells the
// length, one connection otherwise; a connection that breaks resumes where it
// stopped. Data goes to the file piece by piece as it arrives. Progress is
// read from any thread (atomics); events go to a callback on engine threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "updater/download_plan.h"

namespace updater {

// What the engine tells the task's event handler, from its threads.
struct DownloadStarted {
  int64_t total;  // the size to download; -1: unknown, because the download failed
};
struct DownloadEnded {
  int64_t downloaded;  // bytes written
};
struct ConnectionStarted {
  int connection;
  int64_t from, to;  // the range it fetches, [from, to); to < 0: the whole body
};
struct ConnectionDone {
  int connection;
  int64_t position;
};
struct ConnectionFailed {
  int connection;
  int64_t position;  // where it stopped
};
struct DataReceived {
  int connection;
  int64_t size;
};
using DownloadEvent =
    std::variant<DownloadStarted, DownloadEnded, ConnectionStarted, ConnectionDone, ConnectionFailed, DataReceived>;
using DownloadEventHandler = std::function<void(const DownloadEvent& event)>;
// What the engine says about a download that goes wrong, from its threads.
using DownloadLog = std::function<void(const std::string& text)>;

constexpr int kTaskDownload = 4096;

// What the engine is asked to do; the numbered members follow the updater's
// task record. Texts are GBK; the file to write is a path of Windows (UTF-16).
struct DownloadTask {
  int kind = kTaskDownload;                   // 1
  std::string source;                         // 2: http:// or ftp:// address
  std::wstring target;                        // 3: file to write
  std::string ftp_user = "anonymous";         // 4
  std::string ftp_password;                   // 5
  int connections = 5;                        // 6: parallel connections at most
  int speed_limit = 0;                        // 7: bytes per second over all connections, 0: none
  int connect_timeout_ms = 5000;              // 8
  int send_timeout_ms = 5001;                 // 9
  int receive_timeout_ms = 10000;             // 10
  int retry_delay_ms = 1000;                  // 11: pause before a broken connection resumes
  // 12: bytes read and written at a time. 256 KB measured fastest on
  // loopback (bench/download_bench): 20 KB reads reach half of what one curl
  // connection does, 256 KB nine tenths; larger ones gain nothing.
  int buffer_size = 256 * 1024;
  int min_piece = 1024;                       // 13: no connection gets a smaller range
  DownloadLog log;                            // 14
  DownloadEventHandler on_event;              // 15
  std::string proxy;                          // 16: "host:port", empty: the system's settings
  int ftp_mode = 1;                           // 17: 1 binary, 2 text, 3 by the extension list
  std::string ftp_auto_extensions;            // 18: ".exe|.zip|..." taken as binary in mode 3
};

class DownloadEngine {
 public:
  DownloadEngine();
  ~DownloadEngine();
  DownloadEngine(const DownloadEngine&) = delete;
  DownloadEngine& operator=(const DownloadEngine&) = delete;

  // stall_limit_ms: a task that gets no byte for this long ends short.
  bool Initialise(int stall_limit_ms);
  // Starts the task on the engine's threads; false when the engine already
  // runs one or the task is not a download.
  bool AddTask(const DownloadTask& task);
  // Bytes per second over about the last second.
  int64_t TotalSpeed() const;
  int64_t DoneLength() const;
  bool Running() const;
  // Stops a running task (its threads end, the file is closed) and waits for it.
  void Release();

  struct Job;

 private:
  std::shared_ptr<Job> job_;
  std::thread thread_;
  int stall_limit_ms_ = 204000;
};

}  // namespace updater
