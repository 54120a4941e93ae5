// A record of the capture as the page keeps it beside its list row: the
// row's four cells come from it, and it knows what the cells do not show
// (all of the call's bytes, the connection and channel it came over, when
// it was taken), so that a request can be copied as a command or saved as
// HAR with its response. Plain C++ without the platform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture/capture_wire.h"
#include "capture/http_message.h"
#include "ui/gbk.h"

namespace capture {

struct CaptureRecord {
  int32_t number = 0;     // 序号: the rows the list held when it was added, or as loaded
  std::string direction;  // "Send" or "Recv"
  ui::Bytes data;         // every byte of the call; the list shows them up to the first zero
  Channel channel = Channel::kPlain;
  int32_t process_id = 0;
  std::string process_name;  // GBK, "client.exe"; empty when not known (a record from a file)
  uint64_t connection = 0;  // the socket; 0 when not known
  int64_t time_ms = 0;      // when Korrin took the call, in ms since 1970 (UTC)
  // A response whose body a HAR file gave as the tool that wrote it had
  // decoded it (unchunked, decompressed): the codings its headers name are
  // not undone again.
  bool body_decoded = false;

  // The data text and its first four bytes, the list's third and fourth
  // cells; the process, its fifth ("client.exe (1234)", empty when not known).
  std::string text() const;
  std::string prefix() const;
  std::string process() const;
  bool over_tls() const { return channel == Channel::kTls; }
};

// The records that make one HTTP call: a request (with the records that
// carried the rest of its body, when its headers announced more than its
// own record held) and the response of the same connection that followed
// it. A record that is neither stands alone, as `request` when it was sent
// and as `response` when it was received.
struct Exchange {
  int request = -1;  // index into the records; -1 when none
  std::vector<int> continuation;
  int response = -1;
  bool request_parsed = false;  // `request` is an HTTP request, not other bytes
};

// The calls in the list's order, each record in exactly one of them.
// Responses go to the oldest unanswered request of their connection;
// records of an unknown connection (0) are paired with nothing.
std::vector<Exchange> PairExchanges(const std::vector<CaptureRecord>& records);

// The exchange's request with its whole captured body. False when the
// exchange has no HTTP request.
bool ExchangeRequest(const std::vector<CaptureRecord>& records, const Exchange& exchange, HttpRequest* out);

}  // namespace capture
