// The update package's zip archive: the end record, the central directory,
// the entry names and their checks, and every entry's data inflated, from
// the fuzzer's bytes taken as a whole archive.
#include <zlib.h>

#include "fuzz/targets.h"
#include "updater/zip_archive.h"

namespace {

// What the entries of one input may claim in all before the rest are left
// uninflated: room for every archive worth trying, while a directory of
// entries each claiming gigabytes cannot make one input run for minutes.
constexpr uint64_t kContentBudget = 16u << 20;

void CheckName(const updater::ZipEntry& entry, size_t archive_size) {
  const std::string& name = entry.name;
  FUZZ_CHECK(name.size() <= archive_size);
  if (!updater::IsSafeEntryName(name)) return;
  FUZZ_CHECK(!name.empty() && name[0] != '\\' && name.find(':') == std::string::npos);
  for (const auto& step : updater::EntryNameSteps(name)) FUZZ_CHECK(step != "..");
}

// The steps joined with backslashes give the name back.
void CheckSteps(const std::string& name) {
  const std::vector<std::string> steps = updater::EntryNameSteps(name);
  FUZZ_CHECK(!steps.empty());
  std::string joined = steps[0];
  for (size_t i = 1; i < steps.size(); ++i) joined += "\\" + steps[i];
  FUZZ_CHECK(joined == name);
}

void CheckContent(const ui::Bytes& archive, const updater::ZipEntry& entry) {
  ui::Bytes content;
  const int result = updater::ExtractZipEntry(archive, entry, &content);
  FUZZ_CHECK(result == updater::kZipDone || result == updater::kZipBadData || result == updater::kZipUnsupported);
  FUZZ_CHECK(content.size() <= entry.size);
  if (result != updater::kZipDone) return;
  FUZZ_CHECK(content.size() == entry.size);
  const auto crc = crc32(crc32(0, nullptr, 0), content.data(), static_cast<uInt>(content.size()));
  FUZZ_CHECK(crc == entry.crc);
}

}  // namespace

void FuzzZip(const uint8_t* data, size_t size) {
  const ui::Bytes archive(data, data + size);
  CheckSteps(std::string(archive.begin(), archive.end()));
  std::vector<updater::ZipEntry> entries;
  if (!updater::ReadZipDirectory(archive, &entries)) return;

  const int checked = updater::CheckZipEntries(entries);
  FUZZ_CHECK(checked == updater::kZipDone || checked == updater::kZipUnsafeName || checked == updater::kZipUnsupported);
  uint64_t budget = kContentBudget;
  for (const auto& entry : entries) {
    CheckName(entry, archive.size());
    CheckSteps(entry.name);
    if (checked == updater::kZipDone) FUZZ_CHECK(updater::IsSafeEntryName(entry.name));
    if (entry.size > budget) continue;
    budget -= entry.size;
    CheckContent(archive, entry);
  }
}

KORRIN_FUZZ_TARGET(zip, FuzzZip);
