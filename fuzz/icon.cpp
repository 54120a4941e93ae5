// Icon groups written out as .ico files. The input holds the group's length
// (two bytes) and the group, then the images the lookup serves: records of
// an id (two bytes), a length (two bytes) and that many bytes. An id with no
// record is a missing image. The .ico file must list exactly the entries
// whose images were found, each pointing at its image's bytes.
#include <algorithm>
#include <map>

#include "fuzz/targets.h"
#include "tools/icon_file.h"

namespace {

constexpr size_t kDirSize = 6;
constexpr size_t kGroupEntrySize = 14;
constexpr size_t kFileEntrySize = 16;
constexpr size_t kSharedFields = 8;

uint32_t Le16(const ui::Bytes& b, size_t at) { return b[at] | static_cast<uint32_t>(b[at + 1]) << 8; }
uint32_t Le32(const ui::Bytes& b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }

// The group entries (their offsets) whose images the lookup finds.
std::vector<size_t> FoundEntries(const ui::Bytes& group, const std::map<uint16_t, ui::Bytes>& images) {
  std::vector<size_t> found;
  const size_t count = Le16(group, 4);
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = kDirSize + i * kGroupEntrySize;
    auto image = images.find(static_cast<uint16_t>(Le16(group, entry + 12)));
    if (image != images.end() && !image->second.empty()) found.push_back(entry);
  }
  return found;
}

void CheckFile(const ui::Bytes& file, const ui::Bytes& group, const std::map<uint16_t, ui::Bytes>& images) {
  FUZZ_CHECK(group.size() >= kDirSize && Le16(group, 2) == 1);
  FUZZ_CHECK(group.size() >= kDirSize + Le16(group, 4) * kGroupEntrySize);
  const std::vector<size_t> found = FoundEntries(group, images);
  FUZZ_CHECK(!found.empty());
  FUZZ_CHECK(file.size() >= kDirSize + found.size() * kFileEntrySize);
  FUZZ_CHECK(Le16(file, 0) == 0 && Le16(file, 2) == 1 && Le16(file, 4) == found.size());
  uint64_t next = kDirSize + found.size() * kFileEntrySize;
  for (size_t i = 0; i < found.size(); ++i) {
    const size_t at = kDirSize + i * kFileEntrySize;
    const ui::Bytes& image = images.at(static_cast<uint16_t>(Le16(group, found[i] + 12)));
    FUZZ_CHECK(std::equal(file.begin() + at, file.begin() + at + kSharedFields, group.begin() + found[i]));
    FUZZ_CHECK(Le32(file, at + 8) == image.size());
    FUZZ_CHECK(Le32(file, at + 12) == next);
    FUZZ_CHECK(next + image.size() <= file.size());
    FUZZ_CHECK(std::equal(image.begin(), image.end(), file.begin() + static_cast<std::ptrdiff_t>(next)));
    next += image.size();
  }
  FUZZ_CHECK(next == file.size());
}

}  // namespace

void FuzzIcon(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::vector<uint8_t> group_bytes = input.Take(input.U16());
  const ui::Bytes group(group_bytes.begin(), group_bytes.end());
  std::map<uint16_t, ui::Bytes> images;
  while (input.left()) {
    const uint16_t id = input.U16();
    const std::vector<uint8_t> bytes = input.Take(input.U16());
    images.emplace(id, ui::Bytes(bytes.begin(), bytes.end()));
  }
  size_t lookups = 0;
  auto image_by_id = [&](uint16_t id) {
    ++lookups;
    auto image = images.find(id);
    return image == images.end() ? ui::Bytes() : image->second;
  };
  const ui::Bytes file = tools::IconFileFromGroup(group, image_by_id);
  if (!file.empty()) CheckFile(file, group, images);
  FUZZ_CHECK(lookups <= (group.size() >= kDirSize ? Le16(group, 4) : 0));
}

KORRIN_FUZZ_TARGET(icon, FuzzIcon);
