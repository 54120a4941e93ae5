// The zip format itself, without files: the end record, the central
// directory, the entries' names and each entry's data inflated with zlib and
// checked against its CRC, all from bytes the caller hands in. Plain C++
// without the platform, so every build shares it (and fuzzes it);
// zip_reader.cpp reads an archive's pieces from its file and writes the
// entries out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/gbk.h"

namespace updater {

// Results of unpacking; only kZipDone means every entry was written.
enum ZipResult : int {
  kZipDone = 1,
  kZipUnreadable = 0,     // no archive, or no central directory
  kZipUnsafeName = -1,    // an entry would land outside the target folder
  kZipUnsupported = -2,   // encrypted, zip64, or a method other than stored and deflate
  kZipBadData = -3,       // damaged data or a CRC that does not match
  kZipWriteFailed = -4,   // a folder or file could not be written
};

struct ZipEntry {
  // With backslashes; folders end with one. GBK, what Chinese zip tools
  // write, unless utf8_name(): the file reader then makes it GBK.
  std::string name;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t packed_size = 0;
  uint64_t size = 0;
  uint64_t local_header = 0;
  bool is_folder() const { return !name.empty() && name.back() == '\\'; }
  bool utf8_name() const { return (flags & (1u << 11)) != 0; }
};

// The end record lies in an archive's last 22 bytes plus at most a 64 KB
// comment: the bytes to read from the end of an archive of the given size.
size_t ZipTailSize(uint64_t archive_size);

// Where the central directory lies and how many entries it lists.
struct ZipDirectoryPlace {
  uint64_t offset = 0;
  uint32_t size = 0;
  uint16_t count = 0;
};
// Reads the end record from the archive's last ZipTailSize bytes. False
// without one, for zip64 archives and for a directory outside the archive.
bool FindZipDirectory(const ui::Bytes& tail, uint64_t archive_size, ZipDirectoryPlace* place);

// The entries of the central directory's bytes; false when they do not hold
// `count` whole entries.
bool ReadZipEntries(const ui::Bytes& directory, uint16_t count, std::vector<ZipEntry>* entries);

// Both of the above on a whole archive in memory.
bool ReadZipDirectory(const ui::Bytes& archive, std::vector<ZipEntry>* entries);

// The name's steps between backslashes, GBK-aware: the second byte of a
// double-byte character may be 0x5C, which is no separator.
std::vector<std::string> EntryNameSteps(const std::string& name);

// True when the stored name stays below the folder it is unpacked into: not
// empty, not absolute, no drive letter or other colon, no ".." step.
bool IsSafeEntryName(const std::string& name);

// kZipDone when every entry can be unpacked, else why not (the first
// entry's reason): an unsafe name, encryption, a method other than stored
// and deflate, or zip64 sizes.
int CheckZipEntries(const std::vector<ZipEntry>& entries);

// The local header every entry's data follows, its fixed part.
constexpr size_t kZipLocalHeaderSize = 30;
// Where the entry's packed data begins, from the fixed part of its local
// header; false when those bytes are no local header.
bool ZipDataStart(const ui::Bytes& local_header, const ZipEntry& entry, uint64_t* data_at);

// Reads exactly n bytes of packed data; false at an error or the end.
using ZipRead = std::function<bool(unsigned char* into, size_t n)>;
// Takes n bytes of the entry's content; false when they cannot be written.
using ZipWrite = std::function<bool(const unsigned char* bytes, size_t n)>;
// Copies the entry's content, inflated when it is deflated, from read to
// write. kZipBadData when the data is damaged, longer or shorter than the
// entry says or of another CRC; a lying entry stops as soon as it writes
// more than its size.
int CopyZipEntryData(const ZipEntry& entry, const ZipRead& read, const ZipWrite& write);

// The entry's content from a whole archive in memory.
int ExtractZipEntry(const ui::Bytes& archive, const ZipEntry& entry, ui::Bytes* content);

}  // namespace updater
