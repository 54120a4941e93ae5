// The message log of the spy: what the watched window was sent and posted,
// kept as a model without windows. The log window only shows it; the code
// in the target's process only delivers entries to it. Entries are filtered
// by the group of their message, held up to a limit with the oldest dropped
// and counted, and written out as text; the names and the parameters in
// words come from the message table (spy/message_table.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace spy {

// The filter groups of the log.
enum class MessageGroup { kMouse, kKeyboard, kWindow, kClipboard, kNonClient, kOther };
constexpr int kMessageGroupCount = 6;

// How the message reached the window: sent (the entry made when the window
// procedure is called), the answer of a sent one (when it returns), posted
// (taken from the thread's queue).
enum class Delivery { kSent, kReturned, kPosted };

// One message as the target delivered it. `text` is what the target's side
// read for it: the text of a WM_SETTEXT (on its answer, what the window
// then holds; on the call, when it could be read), or the text a
// WM_GETTEXT returned (GBK); `style_old`/`style_new` the styles of a WM_STYLECHANGING/ED.
struct LogEntry {
  uint64_t time_ms = 0;  // since the log started
  uint64_t window = 0;
  uint32_t message = 0;
  uint64_t wparam = 0;
  uint64_t lparam = 0;
  Delivery delivery = Delivery::kSent;
  int64_t result = 0;  // for kReturned
  std::string text;
  uint32_t style_old = 0, style_new = 0;
};

// The log's entries, its filter, its pause and its limits: a number of
// entries the user sets, and the bytes they hold, which keep a log of long
// texts (each up to kLogTextLimit) within what a 32-bit Korrin has room for
// (the list shows each entry once more, as UTF-16).
class MessageLog {
 public:
  static constexpr size_t kDefaultLimit = 10000;
  // The most entries a limit may ask for.
  static constexpr size_t kMaxLimit = 100000;
  static constexpr size_t kDefaultByteLimit = 16 * 1024 * 1024;

  explicit MessageLog(size_t limit = kDefaultLimit, size_t byte_limit = kDefaultByteLimit)
      : limit_(Clamped(limit)), byte_limit_(byte_limit) {}

  // An entry from the target; ignored while paused (and counted as such),
  // otherwise kept, the oldest going when either limit is passed (the
  // newest entry stays, whatever it holds).
  void Add(LogEntry entry);
  // Entries the target's side could not deliver (its queue full).
  void AddLost(uint64_t count) { lost_ += count; }
  void Clear();

  void set_paused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }
  void set_shown(MessageGroup group, bool shown) { shown_[static_cast<int>(group)] = shown; }
  bool shown(MessageGroup group) const { return shown_[static_cast<int>(group)]; }
  // Between 1 and kMaxLimit.
  void set_limit(size_t limit);
  size_t limit() const { return limit_; }
  size_t byte_limit() const { return byte_limit_; }
  // What the entries hold: their records and their texts' room.
  size_t bytes() const { return bytes_; }
  static size_t EntryBytes(const LogEntry& entry) { return sizeof(LogEntry) + entry.text.capacity(); }

  // Everything held, and the entries the filter shows, oldest first.
  const std::deque<LogEntry>& entries() const { return entries_; }
  std::deque<const LogEntry*> Shown() const;
  bool Shows(const LogEntry& entry) const;

  uint64_t dropped() const { return dropped_; }          // pushed out by a limit
  uint64_t ignored() const { return ignored_; }          // arrived while paused
  uint64_t lost() const { return lost_; }                // never arrived

  // One line of the log: time, handle, delivery, name, wParam, lParam,
  // the result of a returned one, and the decoded parameters.
  std::string Line(const LogEntry& entry, const std::function<std::string(uint32_t)>& registered_name = {},
                   const std::function<std::string(int)>& key_name = {}) const;
  // The shown entries as lines ending in CR LF, for saving.
  std::string Text(const std::function<std::string(uint32_t)>& registered_name = {},
                   const std::function<std::string(int)>& key_name = {}) const;

 private:
  static size_t Clamped(size_t limit) { return limit < 1 ? 1 : limit > kMaxLimit ? kMaxLimit : limit; }
  void DropOldest();

  std::deque<LogEntry> entries_;
  size_t limit_;
  size_t byte_limit_;
  size_t bytes_ = 0;
  bool paused_ = false;
  bool shown_[kMessageGroupCount] = {true, true, true, true, true, true};
  uint64_t dropped_ = 0, ignored_ = 0, lost_ = 0;
};

// The limit a number typed into the log's box asks for, within 1 and
// MessageLog::kMaxLimit (a larger one is the largest); `current` for what
// asks for none (below 1, not a number).
size_t LogLimitFromNumber(double number, size_t current);

}  // namespace spy
