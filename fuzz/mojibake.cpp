// The mojibake repair on any text: the input's bytes are UTF-16 units, two
// a unit (little-endian), so a text may hold any unit, lone surrogates and
// the Private Use Area included.
#include "fuzz/targets.h"
#include "tools/mojibake.h"

void FuzzMojibake(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));

  const tools::MojibakeRepair repair = tools::RepairMojibake(text);
  FUZZ_CHECK(repair.chain.size() <= 3);
  FUZZ_CHECK(repair.repaired == !repair.chain.empty());
  if (!repair.repaired) FUZZ_CHECK(repair.text == text && repair.lost == 0);
  // Each step reads a unit back from at least one of its bytes, and no
  // character takes more than two bytes: a step at most doubles the text.
  FUZZ_CHECK(repair.text.size() <= 8 * text.size());
  FUZZ_CHECK(!tools::RepairStatus(repair).empty());
}

KORRIN_FUZZ_TARGET(mojibake, FuzzMojibake);
