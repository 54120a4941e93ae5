// The zip component: reads a zip archive's central directory and writes
// every entry below a target folder, inflating with zlib and checking each
// entry's CRC. The archive is read piece by piece, never whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace update {

// Results of UnpackZip; only kZipDone means every entry was written.
enum ZipResult : int {
  kZipDone = 1,
  kZipUnreadable = 0,     // no archive, or no central directory
  kZipUnsafeName = -1,    // an entry would land outside the target folder
  kZipUnsupported = -2,   // encrypted, zip64, or a method other than stored and deflate
  kZipBadData = -3,       // damaged data or a CRC that does not match
  kZipWriteFailed = -4,   // a folder or file could not be written
};

struct ZipEntry {
  std::string name;  // GBK, with backslashes; folders end with one
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t packed_size = 0;
  uint64_t size = 0;
  uint64_t local_header = 0;
  bool is_folder() const { return !name.empty() && name.back() == '\\'; }
};

// The entries listed by the central directory; false when there is none.
bool ReadZipDirectory(const std::string& archive, std::vector<ZipEntry>* entries);

// True when the stored name stays below the folder it is unpacked into: not
// empty, not absolute, no drive letter or other colon, no ".." step.
bool IsSafeEntryName(const std::string& name);

// Unpacks the archive (GBK path) into target. Every name is checked before
// anything is written, so an archive with an unsafe name writes nothing.
int UnpackZip(const std::string& archive, const std::string& target);

}  // namespace update
