// The record menu's HAR file actions: the list saved as a HAR file, and a
// HAR file loaded in the list's place. Both read and write on a worker;
// the list changes only when a whole file was read, then takes its rows a
// slice at a time, and the calls that arrive meanwhile wait (ArrivingCalls
// is held) and come after.
#pragma once

#include <functional>

#include "capture/arriving_calls.h"
#include "capture/har_reader.h"
#include "capture/record_store.h"
#include "ui/form.h"

namespace capture {

class HarFiles {
 public:
  HarFiles(ui::Form& form, RecordStore& records, ArrivingCalls& arriving)
      : form_(form), records_(records), arriving_(arriving) {}
  HarFiles(const HarFiles&) = delete;
  HarFiles& operator=(const HarFiles&) = delete;

  // Each asks for the file first; nothing starts while one is under way.
  void Save();
  void Open();
  // After a file's records took the list's place.
  std::function<void()> on_loaded;

 private:
  HWND Owner() const;
  void ShowLoaded(HarContents contents);
  void Done();

  ui::Form& form_;
  RecordStore& records_;
  ArrivingCalls& arriving_;
  bool busy_ = false;
};

}  // namespace capture
