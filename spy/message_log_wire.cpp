#include "spy/message_log_wire.h"

#include "core/little_endian.h"

namespace spy {

namespace {

// Header: magic, version, process id, entry count (u32 each), token, lost (u64).
// Each entry: time, window (u64), message, delivery (u32), wParam, lParam,
// result (u64), old and new style, text length (u32), then the text.
constexpr uint32_t kMagic = 0x4D4C4F47;
constexpr uint32_t kVersion = 2;
constexpr size_t kHeaderSize = 32;
constexpr size_t kEntryFixed = 8 + 8 + 4 + 4 + 8 + 8 + 8 + 4 + 4 + 4;
constexpr uint32_t kMaxText = static_cast<uint32_t>(kLogTextLimit);

}  // namespace

void EncodeLogBatch(uint32_t process_id, uint64_t token, uint64_t lost, const std::vector<LogEntry>& entries,
                    std::vector<uint8_t>* out) {
  core::AppendLe32(out, kMagic);
  core::AppendLe32(out, kVersion);
  core::AppendLe32(out, process_id);
  core::AppendLe32(out, static_cast<uint32_t>(entries.size()));
  core::AppendLe64(out, token);
  core::AppendLe64(out, lost);
  for (const LogEntry& e : entries) {
    const size_t text = e.text.size() < kMaxText ? e.text.size() : kMaxText;
    core::AppendLe64(out, e.time_ms);
    core::AppendLe64(out, e.window);
    core::AppendLe32(out, e.message);
    core::AppendLe32(out, static_cast<uint32_t>(e.delivery));
    core::AppendLe64(out, e.wparam);
    core::AppendLe64(out, e.lparam);
    core::AppendLe64(out, static_cast<uint64_t>(e.result));
    core::AppendLe32(out, e.style_old);
    core::AppendLe32(out, e.style_new);
    core::AppendLe32(out, static_cast<uint32_t>(text));
    out->insert(out->end(), e.text.begin(), e.text.begin() + static_cast<std::ptrdiff_t>(text));
  }
}

bool DecodeLogBatch(const uint8_t* data, size_t size, LogBatch* out) {
  if (!data || size < kHeaderSize) return false;
  core::LeReader in(data, size);
  uint32_t magic = 0, version = 0, count = 0;
  LogBatch batch;
  if (!in.Get32(&magic) || magic != kMagic || !in.Get32(&version) || version != kVersion ||
      !in.Get32(&batch.process_id) || !in.Get32(&count) || !in.Get64(&batch.token) || !in.Get64(&batch.lost))
    return false;
  if (count > in.left() / kEntryFixed) return false;
  batch.entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    LogEntry e;
    uint32_t delivery = 0, text = 0;
    uint64_t result = 0;
    const uint8_t* bytes = nullptr;
    if (!in.Get64(&e.time_ms) || !in.Get64(&e.window) || !in.Get32(&e.message) || !in.Get32(&delivery) ||
        delivery > static_cast<uint32_t>(Delivery::kPosted) || !in.Get64(&e.wparam) || !in.Get64(&e.lparam) ||
        !in.Get64(&result) || !in.Get32(&e.style_old) || !in.Get32(&e.style_new) || !in.Get32(&text) ||
        text > kMaxText || !in.Take(text, &bytes))
      return false;
    e.delivery = static_cast<Delivery>(delivery);
    e.result = static_cast<int64_t>(result);
    e.text.assign(reinterpret_cast<const char*>(bytes), text);
    batch.entries.push_back(std::move(e));
  }
  if (in.left() != 0) return false;
  *out = std::move(batch);
  return true;
}


}  // namespace spy
