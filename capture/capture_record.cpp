#include "capture/capture_record.h"

#include <deque>
#include <map>
#include <tuple>

#include "capture/record_rules.h"

namespace capture {

std::string CaptureRecord::text() const { return CaptureDataText(data); }

std::string CaptureRecord::prefix() const { return text().substr(0, 4); }

std::string CaptureRecord::process() const {
  if (process_name.empty() && process_id == 0) return {};
  return process_name + " (" + std::to_string(process_id) + ")";
}

namespace {

using ConnectionKey = std::tuple<int32_t, uint32_t, uint64_t>;

bool StartsWithHttp(const ui::Bytes& data) {
  static const char kHttp[] = "HTTP/";
  return data.size() >= 5 && std::equal(kHttp, kHttp + 5, data.begin());
}

}  // namespace

std::vector<Exchange> PairExchanges(const std::vector<CaptureRecord>& records) {
  std::vector<Exchange> exchanges;
  struct Open {
    std::deque<size_t> unanswered;  // exchanges waiting for their response, oldest first
    long long body_missing = 0;     // of the newest request
    size_t newest = 0;
  };
  std::map<ConnectionKey, Open> open;
  for (size_t i = 0; i < records.size(); ++i) {
    const CaptureRecord& r = records[i];
    const int index = static_cast<int>(i);
    const bool known = r.connection != 0;
    const ConnectionKey key{r.process_id, static_cast<uint32_t>(r.channel), r.connection};
    if (r.direction == "Recv" && StartsWithHttp(r.data)) {
      auto it = known ? open.find(key) : open.end();
      if (it != open.end() && !it->second.unanswered.empty()) {
        exchanges[it->second.unanswered.front()].response = index;
        it->second.unanswered.pop_front();
        it->second.body_missing = 0;
      } else {
        Exchange alone;
        alone.response = index;
        exchanges.push_back(alone);
      }
      continue;
    }
    if (r.direction == "Send") {
      HttpRequest request;
      if (ParseRequest(r.data, &request)) {
        Exchange e;
        e.request = index;
        e.request_parsed = true;
        exchanges.push_back(e);
        if (known) {
          Open& o = open[key];
          o.unanswered.push_back(exchanges.size() - 1);
          o.newest = exchanges.size() - 1;
          const long long announced = AnnouncedBodySize(request.headers);
          o.body_missing = request.headers_ended && announced > 0
                               ? announced - static_cast<long long>(request.body.size())
                               : 0;
        }
        continue;
      }
      auto it = known ? open.find(key) : open.end();
      if (it != open.end() && it->second.body_missing > 0) {
        exchanges[it->second.newest].continuation.push_back(index);
        it->second.body_missing -= static_cast<long long>(r.data.size());
        continue;
      }
    }
    Exchange alone;
    (r.direction == "Send" ? alone.request : alone.response) = index;
    exchanges.push_back(alone);
  }
  return exchanges;
}

bool ExchangeRequest(const std::vector<CaptureRecord>& records, const Exchange& exchange, HttpRequest* out) {
  if (!exchange.request_parsed || exchange.request < 0) return false;
  if (!ParseRequest(records[exchange.request].data, out)) return false;
  for (int part : exchange.continuation) out->body.insert(out->body.end(), records[part].data.begin(), records[part].data.end());
  return true;
}

}  // namespace capture
