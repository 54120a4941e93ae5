// The HAR reader: any bytes as a HAR file. A file refused leaves the
// contents untouched and says why; a file read is written again and that
// writing reads back with as many records; under a smaller budget of
// values it is read the same or refused for the budget.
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

  // Under a budget of values a file read holds no more records than that
  // (an entry gives two at the most and takes more than two values), and
  // the same file is either read as before or refused for the budget.
  capture::HarLimits small;
  small.values = 16 + size % 64;
  capture::HarContents limited;
  if (capture::ReadHar(text, &limited, &error, small)) {
    FUZZ_CHECK(limited.records.size() <= small.values);
    FUZZ_CHECK(limited.records.size() == contents.records.size());
  } else {
    FUZZ_CHECK(error.find("\xE5\x80\xBC") != std::string::npos || error.find("\xD6\xB5") != std::string::npos);  // "值"
  }
}

KORRIN_FUZZ_TARGET(har, FuzzHar);
