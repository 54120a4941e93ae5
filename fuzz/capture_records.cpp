// The capture's record rules over a run of events decoded from the input:
// sends and receives of the browser or of another process, the capture
// started and paused, the options changed between events. Each event's
// decision must agree with its data and with the state before it.
#include "capture/record_rules.h"
#include "fuzz/targets.h"

namespace {

constexpr int32_t kBrowser = 4242;
constexpr int32_t kOtherProcess = 7;

enum Event : uint8_t { kSend, kReceive, kStart, kPause, kOptions, kLimit, kEventKinds };

void CheckDecision(const capture::CaptureDecision& decision, const capture::CaptureState& before, const capture::CaptureState& after,
                   const ui::Bytes& data, bool receive, int32_t process_id) {
  if (!before.active || process_id != before.browser_process_id) {
    FUZZ_CHECK(!decision.add && !decision.paused);
    return;
  }
  if (decision.paused) FUZZ_CHECK(!after.active);
  if (!decision.paused) FUZZ_CHECK(after.active);
  if (!decision.add) return;
  const std::string text = capture::CaptureDataText(data);
  FUZZ_CHECK(text.size() <= data.size() && text.find('\0') == std::string::npos);
  FUZZ_CHECK(decision.text == text);
  FUZZ_CHECK(decision.prefix == text.substr(0, 4));
  FUZZ_CHECK(decision.direction == "Send" || decision.direction == "Recv");
  if (receive) FUZZ_CHECK(decision.prefix == "HTTP" && decision.direction == "Recv");
}

void SetOptions(capture::CaptureOptions* options, uint8_t bits) {
  options->capture_send = (bits & 1) != 0;
  options->capture_receive = (bits & 2) != 0;
  const capture::StopRule rules[] = {capture::StopRule::kNone, capture::StopRule::kAfterPost, capture::StopRule::kAfterCount, capture::StopRule::kNone};
  options->stop_rule = rules[(bits >> 2) & 3];
}

}  // namespace

void FuzzCaptureRecords(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  capture::CaptureState state;
  capture::CaptureOptions options;
  SetOptions(&options, input.Byte());
  options.record_limit = input.Text();
  while (input.left()) {
    const uint8_t code = input.Byte();
    switch (static_cast<Event>(code % kEventKinds)) {
      case kSend:
      case kReceive: {
        const bool receive = code % kEventKinds == kReceive;
        const int32_t process_id = (code & 0x80) ? kOtherProcess : kBrowser;
        const std::vector<uint8_t> bytes = input.Take(input.Byte());
        const ui::Bytes payload(bytes.begin(), bytes.end());
        const capture::CaptureState before = state;
        const capture::CaptureDecision decision = receive ? capture::OnCaptureReceive(&state, options, process_id, payload)
                                                 : capture::OnCaptureSend(&state, options, process_id, payload);
        CheckDecision(decision, before, state, payload, receive, process_id);
        break;
      }
      case kStart:
        state.active = true;
        state.browser_process_id = (code & 0x80) ? -1 : kBrowser;
        break;
      case kPause:
        state.active = false;
        break;
      case kOptions:
        SetOptions(&options, input.Byte());
        break;
      case kLimit:
        options.record_limit = input.Text();
        break;
      case kEventKinds:
        break;
    }
  }
}

KORRIN_FUZZ_TARGET(capture_records, FuzzCaptureRecords);
