// The capture list's records: each row keeps the key of its record beside
// its five cells (the fifth, the process it came from), and the record knows what the cells do not show (all of
// the call's bytes, its connection and channel, when it came), so that a
// request can be copied as a command or saved as HAR with its response.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "capture/capture_record.h"
#include "capture/http_message.h"
#include "ui/controls.h"

namespace capture {

class RecordStore {
 public:
  explicit RecordStore(ui::ListView& list) : list_(list) {}
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  ui::ListView& list() { return list_; }

  // A row at the end for the record; its 序号 is the rows the list held,
  // unless it keeps the number it was given (a record from a file).
  void Add(CaptureRecord record, bool numbered = false);
  // Rows added between the two are drawn once, at the end: the list is
  // not drawn (nor its scroll bar set) at each row.
  void BeginAdding() { adding_ = true; }
  void EndAdding();
  const CaptureRecord* At(int row) const;
  // Whether the row's record came over an HTTPS connection.
  bool OverTls(int row) const;
  // The records in the list's order.
  std::vector<CaptureRecord> Listed() const;
  void Delete(int row);
  void Clear();
  // The row's request (a Send row that begins an HTTP request), with the
  // rest of its body where later records of its connection carried it, and
  // its whole address; false when the row holds no whole request.
  bool RequestAt(int row, HttpRequest* request, std::string* url) const;

 private:
  ui::ListView& list_;
  std::unordered_map<LPARAM, CaptureRecord> records_;
  LPARAM last_key_ = 0;
  bool adding_ = false;
  bool drawing_held_ = false;
};

}  // namespace capture
