// The POST tester filled from a captured request: the method from the
// record's prefix, the address from its Host line and request line without
// any space, the body from its last line. The input holds a flag byte
// choosing the prefix (or, with its top bit, the prefix as the next text),
// then the data box's text.
#include <string>

#include "capture/post_test.h"
#include "fuzz/targets.h"
#include "ui/gbk.h"

void FuzzPostTest(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  static const char* const kPrefixes[] = {"POST", "GET ", "", "HTTP"};
  const std::string prefix = (flags & 0x80) ? input.Text() : kPrefixes[flags & 3];
  const std::vector<uint8_t> rest = input.Rest();
  const std::string box(rest.begin(), rest.end());

  const capture::PostTestFill fill = capture::FillPostTestFromRecord(prefix, box);
  FUZZ_CHECK(fill.method_index == (prefix == "POST" ? 0 : 1));
  // No half-width or full-width space is left in the address, counting by
  // characters: a GBK character's second byte may be 0x20's neighbours.
  for (size_t i = 0; i < fill.address.size(); i += ui::GbkCharLength(fill.address, i)) {
    FUZZ_CHECK(fill.address[i] != ' ');
    FUZZ_CHECK(fill.address.compare(i, 2, "\xA1\xA1") != 0);
  }
  // Host and path are each a piece of the text (they may overlap).
  FUZZ_CHECK(fill.address.size() <= 2 * box.size());
  // The body is the text's last line.
  FUZZ_CHECK(fill.body.find("\r\n") == std::string::npos);
  FUZZ_CHECK(fill.body.size() <= box.size());
  if (!fill.body.empty()) {
    const size_t at = box.rfind(fill.body);
    FUZZ_CHECK(at != std::string::npos);
  }
  if (box.size() >= 2 && box.compare(box.size() - 2, 2, "\r\n") != 0 && box.find("\r\n") == std::string::npos)
    FUZZ_CHECK(fill.body == box);
}

KORRIN_FUZZ_TARGET(post_test, FuzzPostTest);
