#include "capture/record_rules.h"

#include <cstddef>
#include <cstdlib>
#include <utility>

namespace capture {

namespace {

const char kSend[] = "Send";
const char kRecv[] = "Recv";
const size_t kPrefixLength = 4;
// The POST record and the five send records after it.
const int32_t kRecordsFromPost = 6;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Counters are 32-bit; a very long capture wraps them instead of overflowing.
int32_t Incremented(int32_t counter) { return static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u); }

// The counter (already advanced for this call) against the record limit:
// over it, the counter is cleared and the capture pauses without a record.
bool PausedByLimit(int32_t* counter, CaptureState* state, const CaptureOptions& options, CaptureDecision* decision) {
  if (WithinRecordLimit(ReadRecordLimit(options.record_limit), *counter)) return false;
  *counter = 0;
  state->active = false;
  decision->paused = true;
  return true;
}

// The capture pauses after the first POST and the five send records after
// it; the record that completes the six is still listed.
void ApplyPostRule(CaptureState* state, const std::string& prefix, CaptureDecision* decision) {
  if (prefix == "POST") state->post_seen = true;
  if (!state->post_seen) return;
  state->post_record_count = Incremented(state->post_record_count);
  if (state->post_record_count < kRecordsFromPost) return;
  state->send_count = 0;
  state->post_seen = false;
  state->post_record_count = 0;
  state->active = false;
  decision->paused = true;
}

bool Listening(const CaptureState& state, bool side_captured, int32_t process_id) {
  if (!side_captured || !state.active) return false;
  if (process_id == state.browser_process_id) return true;
  for (int32_t added : state.more_process_ids)
    if (process_id == added) return true;
  return false;
}

}  // namespace

std::string CaptureDataText(const ui::Bytes& data) {
  size_t end = 0;
  while (end < data.size() && data[end] != 0) ++end;
  return std::string(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(end));
}

double ReadRecordLimit(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  // Only the decimal form is cut out, so hexadecimal, "inf" and "nan" read
  // as 0 whatever the C library's strtod makes of them.
  const size_t start = i;
  auto digits = [&] {
    const size_t from = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t count = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    count += digits();
  }
  if (count == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    const size_t mark = i++;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) i = mark;
  }
  return std::strtod(text.substr(start, i - start).c_str(), nullptr);
}

bool WithinRecordLimit(double limit, int32_t counter) { return limit - counter >= -0.0000001; }

CaptureDecision OnCaptureSend(CaptureState* state, const CaptureOptions& options, int32_t process_id,
                              const ui::Bytes& data) {
  CaptureDecision decision;
  if (!Listening(*state, options.capture_send, process_id)) return decision;
  std::string text = CaptureDataText(data);
  std::string prefix = text.substr(0, kPrefixLength);
  // The browser's lone "!" sends are noise, never records.
  if (prefix == "!") return decision;
  if (options.stop_rule != StopRule::kNone) state->send_count = Incremented(state->send_count);
  // The limit is checked under every rule: a counter left over from a
  // counting rule, or a negative limit, pauses even without one.
  if (PausedByLimit(&state->send_count, state, options, &decision)) return decision;
  decision.add = true;
  decision.direction = prefix == "HTTP" ? kRecv : kSend;
  if (options.stop_rule == StopRule::kAfterPost) ApplyPostRule(state, prefix, &decision);
  decision.prefix = std::move(prefix);
  decision.text = std::move(text);
  return decision;
}

CaptureDecision OnCaptureReceive(CaptureState* state, const CaptureOptions& options, int32_t process_id,
                                 const ui::Bytes& data) {
  CaptureDecision decision;
  if (!Listening(*state, options.capture_receive, process_id)) return decision;
  std::string text = CaptureDataText(data);
  std::string prefix = text.substr(0, kPrefixLength);
  // Only the block that starts a response (its status line) is a record;
  // the blocks of the body after it are not.
  if (prefix != "HTTP") return decision;
  if (options.stop_rule != StopRule::kNone) state->recv_count = Incremented(state->recv_count);
  if (PausedByLimit(&state->recv_count, state, options, &decision)) return decision;
  decision.add = true;
  decision.direction = kRecv;
  decision.prefix = std::move(prefix);
  decision.text = std::move(text);
  return decision;
}

}  // namespace capture
