#include "capture/record_store.h"

#include <utility>

#include "core/numbers.h"

namespace capture {

void RecordStore::Add(CaptureRecord record, bool numbered) {
  if (!numbered) record.number = list_.count();
  if (adding_ && !drawing_held_) {
    list_.SetRedraw(false);
    drawing_held_ = true;
  }
  const LPARAM key = ++last_key_;
  list_.AddRow({core::NumberText(record.number), record.direction, record.prefix(), record.text(), record.process()},
               key);
  records_.emplace(key, std::move(record));
}

void RecordStore::EndAdding() {
  adding_ = false;
  if (!drawing_held_) return;
  drawing_held_ = false;
  list_.SetRedraw(true);
}

const CaptureRecord* RecordStore::At(int row) const {
  if (row < 0) return nullptr;
  const auto it = records_.find(list_.row_data(row));
  return it == records_.end() ? nullptr : &it->second;
}

bool RecordStore::OverTls(int row) const {
  const CaptureRecord* r = At(row);
  return r && r->over_tls();
}

std::vector<CaptureRecord> RecordStore::Listed() const {
  std::vector<CaptureRecord> records;
  const int n = list_.count();
  records.reserve(static_cast<size_t>(n));
  for (int row = 0; row < n; ++row)
    if (const CaptureRecord* r = At(row)) records.push_back(*r);
  return records;
}

void RecordStore::Delete(int row) {
  records_.erase(list_.row_data(row));
  list_.DeleteRow(row);
}

void RecordStore::Clear() {
  list_.Clear();
  records_.clear();
}

bool RecordStore::RequestAt(int row, HttpRequest* request, std::string* url) const {
  if (row < 0) return false;
  const std::vector<CaptureRecord> records = Listed();
  if (static_cast<size_t>(row) >= records.size()) return false;
  bool found = false;
  for (const Exchange& e : PairExchanges(records))
    if (e.request == row) found = ExchangeRequest(records, e, request);
  *url = found ? RequestUrl(*request, records[row].over_tls()) : std::string();
  return !url->empty();
}

}  // namespace capture
