#include "spy/message_log.h"

#include <cstdio>

#include "spy/message_table.h"

namespace spy {

namespace {

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof(text), "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

void MessageLog::Add(LogEntry entry) {
  if (paused_) {
    ++ignored_;
    return;
  }
  bytes_ += EntryBytes(entry);
  entries_.push_back(std::move(entry));
  while (entries_.size() > limit_ || (bytes_ > byte_limit_ && entries_.size() > 1)) DropOldest();
}

void MessageLog::DropOldest() {
  const size_t bytes = EntryBytes(entries_.front());
  bytes_ -= bytes < bytes_ ? bytes : bytes_;
  entries_.pop_front();
  ++dropped_;
}

void MessageLog::Clear() {
  entries_.clear();
  bytes_ = 0;
  dropped_ = ignored_ = lost_ = 0;
}

void MessageLog::set_limit(size_t limit) {
  limit_ = Clamped(limit);
  while (entries_.size() > limit_) DropOldest();
}

size_t LogLimitFromNumber(double number, size_t current) {
  if (!(number >= 1)) return current;
  if (number >= static_cast<double>(MessageLog::kMaxLimit)) return MessageLog::kMaxLimit;
  return static_cast<size_t>(number);
}

bool MessageLog::Shows(const LogEntry& entry) const { return shown(NameMessage(entry.message).group); }

std::deque<const LogEntry*> MessageLog::Shown() const {
  std::deque<const LogEntry*> out;
  for (const LogEntry& e : entries_)
    if (Shows(e)) out.push_back(&e);
  return out;
}

std::string MessageLog::Line(const LogEntry& e, const std::function<std::string(uint32_t)>& registered_name,
                             const std::function<std::string(int)>& key_name) const {
  char time[32];
  std::snprintf(time, sizeof(time), "%llu.%03llu", static_cast<unsigned long long>(e.time_ms / 1000),
                static_cast<unsigned long long>(e.time_ms % 1000));
  static const char* const kHow[] = {"S", "R", "P"};
  std::string line = std::string(time) + "  " + Hex(e.window) + "  " + kHow[static_cast<int>(e.delivery)] + "  " +
                     NameMessage(e.message, registered_name).name + "  wParam " + Hex(e.wparam) + "  lParam " +
                     Hex(e.lparam);
  if (e.delivery == Delivery::kReturned) line += "  返回 " + Hex(static_cast<uint64_t>(e.result));
  const std::string decoded = DecodeParameters(e, key_name);
  if (!decoded.empty()) line += "  " + decoded;
  return line;
}

std::string MessageLog::Text(const std::function<std::string(uint32_t)>& registered_name,
                             const std::function<std::string(int)>& key_name) const {
  std::string text;
  for (const LogEntry* e : Shown()) text += Line(*e, registered_name, key_name) + "\r\n";
  return text;
}

}  // namespace spy
