#include "tools/icon_file.h"

#include <utility>
#include <vector>

#include "core/little_endian.h"

namespace tools {

namespace {

constexpr size_t kDirSize = 6;          // reserved, type, count
constexpr size_t kGroupEntrySize = 14;  // ends in a 16-bit resource id
constexpr size_t kFileEntrySize = 16;   // ends in a 32-bit file offset
constexpr size_t kSharedFields = 8;     // width, height, colours, reserved, planes, bit count
constexpr uint32_t kIconType = 1;

struct Image {
  size_t entry;  // offset of its group entry
  ui::Bytes bytes;
};

}  // namespace

ui::Bytes IconFileFromGroup(const ui::Bytes& group, const std::function<ui::Bytes(uint16_t id)>& image_by_id) {
  if (group.size() < kDirSize || core::ReadLe16(&group[2]) != kIconType) return {};
  const size_t count = core::ReadLe16(&group[4]);
  if (group.size() < kDirSize + count * kGroupEntrySize) return {};

  std::vector<Image> images;
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = kDirSize + i * kGroupEntrySize;
    ui::Bytes bytes = image_by_id(static_cast<uint16_t>(core::ReadLe16(&group[entry + 12])));
    if (!bytes.empty()) images.push_back({entry, std::move(bytes)});
  }
  if (images.empty()) return {};

  uint64_t offset = kDirSize + images.size() * kFileEntrySize;
  uint64_t total = offset;
  for (const Image& image : images) total += image.bytes.size();
  if (total > UINT32_MAX) return {};  // offsets are 32-bit

  ui::Bytes out;
  out.reserve(static_cast<size_t>(total));
  core::AppendLe16(&out, 0);
  core::AppendLe16(&out, kIconType);
  core::AppendLe16(&out, static_cast<uint32_t>(images.size()));
  for (const Image& image : images) {
    const auto fields = group.begin() + static_cast<std::ptrdiff_t>(image.entry);
    out.insert(out.end(), fields, fields + kSharedFields);
    // The real size: the group's own figure may disagree with the image.
    core::AppendLe32(&out, static_cast<uint32_t>(image.bytes.size()));
    core::AppendLe32(&out, static_cast<uint32_t>(offset));
    offset += image.bytes.size();
  }
  for (const Image& image : images) out.insert(out.end(), image.bytes.begin(), image.bytes.end());
  return out;
}

}  // namespace tools
