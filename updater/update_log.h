// The updater's record of what went wrong: update.log in the root of the
// temporary folder, beside the package, so it outlives the clean-up of the
// package and its folder. A line for each failure, with its time; the file
// keeps its last few hundred lines. UTF-8 (with its byte-order mark, for
// Notepad), since a line may name a path of any characters. Written from
// the window's thread and from the download engine's threads.
#pragma once

#include <mutex>
#include <string>
#include <utility>

namespace updater {

class UpdateLog {
 public:
  explicit UpdateLog(std::wstring path) : path_(std::move(path)) {}
  const std::wstring& path() const { return path_; }
  void Write(const std::wstring& line);
  void Write(const std::string& gbk_line);

  static constexpr size_t kKeptLines = 300;

 private:
  std::wstring path_;
  std::mutex mutex_;
};

}  // namespace updater
