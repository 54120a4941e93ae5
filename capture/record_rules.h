// Which intercepted Winsock calls of the capture become records, and when a
// stop rule pauses the capture. The capture window keeps the state and reads
// the options from its controls; these functions know nothing of windows, so
// every sequence of events can be tested directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/gbk.h"

namespace capture {

// The capture state, alive for the whole run of Korrin; everything starts at
// zero. Starting, pausing and stopping from the action bar only set `active`
// (and `browser_process_id` at a start, the program captured first); the
// counters are cleared only by the stop rule they belong to.
struct CaptureState {
  bool active = false;             // CaptureActive
  int32_t browser_process_id = 0;  // BrowserProcessId, -1 when sievo was not found
  int32_t send_count = 0;          // SendCount: send records counted against the limit
  int32_t recv_count = 0;          // RecvCount: receive records counted against the limit
  bool post_seen = false;          // PostSeen: a POST was recorded since the POST rule last fired
  int32_t post_record_count = 0;   // PostRecordCount: send records from that POST on
  // Programs the user added to the capture beside the first: their calls
  // are recorded as the first's are.
  std::vector<int32_t> more_process_ids;
};

// The radio buttons 单选框_不自动停止, 单选框_拦截到POST自动停止 and 单选框_拦截到n.
enum class StopRule { kNone, kAfterPost, kAfterCount };

// The option group as the window reads it at each event.
struct CaptureOptions {
  bool capture_send = true;      // 选择框_抓取发送数据
  bool capture_receive = false;  // 选择框_抓取返回数据
  StopRule stop_rule = StopRule::kNone;
  std::string record_limit = "30";  // the text of 编辑框_最多多少条
};

// What one event does. When `add` is set the window appends a row with the
// three texts (AddCaptureRecord); when `paused` is set it writes
// "抓包状态【暂停】" into part 1 of its status bar. A POST-rule pause comes
// with the record that made it fire, a limit pause never does.
struct CaptureDecision {
  bool add = false;
  std::string direction;  // "Send" or "Recv"
  std::string prefix;     // the first four bytes of the text, fewer when it is shorter
  std::string text;       // the data up to its first zero byte
  bool paused = false;
};

// The data bytes up to, not including, the first zero byte (all of them when
// there is none), as GBK text.
std::string CaptureDataText(const ui::Bytes& data);

// The record limit text read the way atof reads it: blanks, then a decimal
// number (sign, digits, fraction, exponent) as far as it goes; 0 when the
// text does not start with one.
double ReadRecordLimit(const std::string& text);
// A counter is within the limit while it does not exceed it (with a little
// room for the limit being a fraction).
bool WithinRecordLimit(double limit, int32_t counter);

// A send of process_id with the given data; updates the state. The window
// works through its calls a slice at a time, with the options as they are
// when each call's turn comes.
CaptureDecision OnCaptureSend(CaptureState* state, const CaptureOptions& options, int32_t process_id,
                              const ui::Bytes& data);
// A receive of process_id with the given data; updates the state.
CaptureDecision OnCaptureReceive(CaptureState* state, const CaptureOptions& options, int32_t process_id,
                                 const ui::Bytes& data);

}  // namespace capture
