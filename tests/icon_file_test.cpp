// Icon groups of executables written out as .ico files: the directory with
// file offsets and real sizes, the images in order, missing images left out,
// malformed groups refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

#include "tools/icon_file.h"

namespace {

const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A group of three: 16x16 32-bit (id 1, its size misstated as 1128), 32x32
// 16 colours (id 0x1234), 256x256 PNG (id 7, width and height bytes 0).
const ui::Bytes kGroup = {
    0, 0, 1, 0, 3, 0,                                   // reserved, type 1, count 3
    16, 16, 0, 0, 1, 0, 32, 0, 0x68, 0x04, 0, 0, 1, 0,  // bytes in resource 1128, id 1
    32, 32, 16, 0, 1, 0, 4, 0, 20, 0, 0, 0, 0x34, 0x12,
    0, 0, 0, 0, 1, 0, 32, 0, 24, 0, 0, 0, 7, 0,
};

std::map<uint16_t, ui::Bytes> Images() {
  ui::Bytes png(kPngSignature, kPngSignature + sizeof kPngSignature);
  png.resize(24, 0x33);
  return {{1, ui::Bytes(40, 0x11)}, {0x1234, ui::Bytes(20, 0x22)}, {7, png}};
}

std::function<ui::Bytes(uint16_t)> From(const std::map<uint16_t, ui::Bytes>& images) {
  return [images](uint16_t id) {
    const auto it = images.find(id);
    return it == images.end() ? ui::Bytes() : it->second;
  };
}

ui::Bytes Join(std::initializer_list<ui::Bytes> parts) {
  ui::Bytes out;
  for (const ui::Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(IconFileFromGroup, ThreeImagesGiveTheDirectoryAndTheImagesInOrder) {
  const auto images = Images();
  const ui::Bytes header = {
      0, 0, 1, 0, 3, 0,
      16, 16, 0, 0, 1, 0, 32, 0, 40, 0, 0, 0, 54, 0, 0, 0,   // the real size, offset 6 + 3 * 16
      32, 32, 16, 0, 1, 0, 4, 0, 20, 0, 0, 0, 94, 0, 0, 0,
      0, 0, 0, 0, 1, 0, 32, 0, 24, 0, 0, 0, 114, 0, 0, 0,
  };
  const ui::Bytes expected = Join({header, images.at(1), images.at(0x1234), images.at(7)});
  EXPECT_EQ(tools::IconFileFromGroup(kGroup, From(images)), expected);
}

TEST(IconFileFromGroup, EntriesWithoutTheirImageAreLeftOut) {
  auto images = Images();
  images.erase(0x1234);
  const ui::Bytes header = {
      0, 0, 1, 0, 2, 0,
      16, 16, 0, 0, 1, 0, 32, 0, 40, 0, 0, 0, 38, 0, 0, 0,
      0, 0, 0, 0, 1, 0, 32, 0, 24, 0, 0, 0, 78, 0, 0, 0,
  };
  EXPECT_EQ(tools::IconFileFromGroup(kGroup, From(images)), Join({header, images.at(1), images.at(7)}));

  EXPECT_TRUE(tools::IconFileFromGroup(kGroup, From({})).empty());
}

TEST(IconFileFromGroup, MalformedGroupsGiveNothing) {
  const auto images = From(Images());
  ui::Bytes wrong_type = kGroup;
  wrong_type[2] = 2;  // a cursor group
  ui::Bytes no_type = kGroup;
  no_type[2] = 0;
  ui::Bytes short_entries(kGroup.begin(), kGroup.end() - 1);
  ui::Bytes count_too_large = kGroup;
  count_too_large[4] = 4;
  ui::Bytes huge_count = kGroup;
  huge_count[5] = 0xFF;
  ui::Bytes no_entries = {0, 0, 1, 0, 0, 0};
  const ui::Bytes cases[] = {{},           {0, 0, 1, 0, 3},  wrong_type, no_type, short_entries,
                             count_too_large, huge_count,     no_entries};
  for (const ui::Bytes& group : cases) EXPECT_TRUE(tools::IconFileFromGroup(group, images).empty()) << group.size();
}

TEST(IconFileFromGroup, BytesAfterTheLastEntryAreIgnored) {
  ui::Bytes group = kGroup;
  group.insert(group.end(), {9, 9, 9});
  const auto images = From(Images());
  EXPECT_EQ(tools::IconFileFromGroup(group, images), tools::IconFileFromGroup(kGroup, images));
}

}  // namespace
