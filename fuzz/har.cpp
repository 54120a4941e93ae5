// The HAR reader: any bytes as a HAR file. A file refused leaves the
// contents untouched and says why; a file read is written again and that
// writing reads back with as many records.
#include <string>

#include "capture/har_reader.h"
#include "capture/har_writer.h"
#include "fuzz/targets.h"

void FuzzHar(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  capture::HarContents contents;
  contents.skipped = -5;
  std::string error;
  if (!capture::ReadHar(text, &contents, &error)) {
    FUZZ_CHECK(contents.skipped == -5 && contents.records.empty());
    FUZZ_CHECK(error.rfind("\xE6\x97\xA0", 0) == 0 || error.rfind("\xCE\xDE", 0) == 0);  // "无" in UTF-8 or GBK
    return;
  }
  FUZZ_CHECK(contents.skipped >= 0);
  for (const capture::CaptureRecord& r : contents.records) FUZZ_CHECK(r.direction == "Send" || r.direction == "Recv");
  const std::string again = capture::WriteHar(contents.records, "1.08");
  capture::HarContents back;
  FUZZ_CHECK(capture::ReadHar(again, &back, &error));
  FUZZ_CHECK(back.records.size() == contents.records.size());
  FUZZ_CHECK(back.skipped == 0);
}

KORRIN_FUZZ_TARGET(har, FuzzHar);
