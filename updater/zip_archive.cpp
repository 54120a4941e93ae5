/*
 * Parses a zip archive from its end forwards: FindZipDirectory looks for the end record in the
 * tail and gives the place of the central directory, ReadZipEntries turns those bytes into
 * entries, and ZipDataStart and CopyZipEntryData lead from one entry to its content. No state is
 * kept between calls; packed bytes come in and content goes out through the caller's callbacks.
 * Parsing does not judge the entries: CheckZipEntries is a separate step, to be run before names
 * are used as paths.
 */
#include "updater/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "core/little_endian.h"

namespace updater {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kMaxComment = 0xFFFF;
constexpr uint32_t kMaxDirectory = 64u << 20;  // a package's directory is far smaller
// The copying loops' buffers are at most this large, however big the entry is.
constexpr size_t kChunk = 64 * 1024;
constexpr uint16_t kFlagEncrypted = 1u << 0;
constexpr uint16_t kStored = 0;
constexpr uint32_t kZip64Mark = 0xFFFFFFFF;

// Separators become backslashes. A GBK name is walked by characters; a
// UTF-8 one bytewise, since none of its bytes but '/' itself is a '/'.
std::string EntryName(const unsigned char* bytes, size_t n, bool utf8) {
  std::string name(reinterpret_cast<const char*>(bytes), n);
  for (size_t i = 0; i < name.size(); i += utf8 ? 1 : ui::GbkCharLength(name, i))
    if (name[i] == '/') name[i] = '\\';
  return name;
}

int CopyStored(const ZipEntry& entry, const ZipRead& read, const ZipWrite& write) {
  // Stored data is the content itself, so two different sizes mean a damaged entry. Beyond that,
  // 150000 bytes go through in pieces of 65536, 65536 and 18928; an empty entry skips the loop and
  // is done.
  if (entry.packed_size != entry.size) return kZipBadData;
  std::vector<unsigned char> in(static_cast<size_t>(std::min<uint64_t>(entry.packed_size, kChunk)));
  for (uint64_t left = entry.packed_size; left;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, kChunk));
    if (!read(in.data(), n)) return kZipBadData;
    if (!write(in.data(), n)) return kZipWriteFailed;
    left -= n;
  }
  return kZipDone;
}

int CopyInflated(const ZipEntry& entry, const ZipRead& read, const ZipWrite& write) {
  z_stream z{};
  // Negative window bits tell zlib to expect raw deflate data, which is what a zip entry holds;
  // with a positive value it would look for a zlib header and fail.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return kZipBadData;
  std::vector<unsigned char> in(kChunk), inflated(kChunk);
  uint64_t left = entry.packed_size;
  int status = Z_OK;
  int result = kZipDone;
  while (status != Z_STREAM_END && result == kZipDone) {
    if (z.avail_in == 0) {
      if (!left) {
        result = kZipBadData;  // the packed data ends before the stream does
        break;
      }
      const size_t n = static_cast<size_t>(std::min<uint64_t>(left, kChunk));
      if (!read(in.data(), n)) {
        result = kZipBadData;
        break;
      }
      left -= n;
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(n);
    }
    z.next_out = inflated.data();
    z.avail_out = static_cast<uInt>(inflated.size());
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) {
      result = kZipBadData;
      break;
    }
    // Only the part of the buffer that inflate filled is passed on. This also runs in the round
    // that reports Z_STREAM_END, since that round may still bring content.
    if (!write(inflated.data(), inflated.size() - z.avail_out)) result = kZipWriteFailed;
  }
  // Errors leave the loop by break instead of returning, so that zlib's state is released here on
  // every path after a successful inflateInit2.
  inflateEnd(&z);
  return result;
}

}  // namespace

size_t ZipTailSize(uint64_t archive_size) {
  // At most 22 + 65535 = 65557 bytes; a smaller archive is taken whole.
  return static_cast<size_t>(std::min<uint64_t>(archive_size, kEndRecordSize + kMaxComment));
}

bool FindZipDirectory(const ui::Bytes& tail, uint64_t archive_size, ZipDirectoryPlace* place) {
  if (tail.size() < kEndRecordSize || tail.size() > archive_size) return false;
  const unsigned char* end = nullptr;
  // Searches from the last place where a whole record still fits towards the front, so the
  // signature nearest the end wins. With a tail of exactly 22 bytes only index 0 is tried.
  for (size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;) {
    if (core::ReadLe32(&tail[i]) == kEndSignature) {
      end = &tail[i];
      break;
    }
  }
  if (!end) return false;
  ZipDirectoryPlace found;
  found.count = core::ReadLe16(end + 10);
  found.size = core::ReadLe32(end + 12);
  found.offset = core::ReadLe32(end + 16);
  // Fields filled with ones say that the real values stand in zip64 records, which are not read
  // here.
  if (found.count == 0xFFFF || found.size == kZip64Mark || found.offset == kZip64Mark) return false;
  // The size limit comes first, as callers allocate or copy that many bytes. The offset is 64 bits
  // wide, so the sum of two 32-bit values cannot wrap around.
  if (found.size > kMaxDirectory || found.offset + found.size > archive_size) return false;
  *place = found;
  return true;
}

bool ReadZipEntries(const ui::Bytes& directory, uint16_t count, std::vector<ZipEntry>* entries) {
  entries->clear();
  size_t at = 0;
  for (uint16_t i = 0; i < count; ++i) {
    // `at` only moves past records found to be whole, so it stays within the directory and the
    // subtraction cannot wrap. A count of 0 yields an empty list and true.
    if (directory.size() - at < kCentralHeaderSize || core::ReadLe32(&directory[at]) != kCentralSignature) return false;
    const unsigned char* h = &directory[at];
    const size_t name_size = core::ReadLe16(h + 28), extra_size = core::ReadLe16(h + 30), comment_size = core::ReadLe16(h + 32);
    const size_t record_size = kCentralHeaderSize + name_size + extra_size + comment_size;
    // The three lengths come from the archive, so the name may be read only once the whole record
    // is known to lie inside the directory.
    if (directory.size() - at < record_size) return false;
    ZipEntry entry;
    entry.flags = core::ReadLe16(h + 8);
    entry.method = core::ReadLe16(h + 10);
    entry.crc = core::ReadLe32(h + 16);
    entry.packed_size = core::ReadLe32(h + 20);
    entry.size = core::ReadLe32(h + 24);
    entry.local_header = core::ReadLe32(h + 42);
    entry.name = EntryName(h + kCentralHeaderSize, name_size, entry.utf8_name());
    entries->push_back(std::move(entry));
    at += record_size;
  }
  return true;
}

bool ReadZipDirectory(const ui::Bytes& archive, std::vector<ZipEntry>* entries) {
  entries->clear();
  const size_t tail_size = ZipTailSize(archive.size());
  const ui::Bytes tail(archive.end() - static_cast<std::ptrdiff_t>(tail_size), archive.end());
  ZipDirectoryPlace place;
  if (!FindZipDirectory(tail, archive.size(), &place)) return false;
  // FindZipDirectory has already made sure that offset plus size lies within the archive, which
  // these iterators rely on.
  const auto begin = archive.begin() + static_cast<std::ptrdiff_t>(place.offset);
  return ReadZipEntries(ui::Bytes(begin, begin + place.size), place.count, entries);
}

std::vector<std::string> EntryNameSteps(const std::string& name) {
  // Begins with one empty step, so there is at least one in the result: "a\b\" gives "a", "b" and
  // "", and an empty name gives "".
  std::vector<std::string> steps(1);
  for (size_t i = 0; i < name.size();) {
    const size_t n = ui::GbkCharLength(name, i);
    if (name[i] == '\\')
      steps.emplace_back();
    else
      steps.back() += name.substr(i, n);
    i += n;
  }
  return steps;
}

bool IsSafeEntryName(const std::string& name) {
  if (name.empty() || name[0] == '\\') return false;
  // A bytewise search is enough here, because the second byte of a GBK character is 0x40 or higher
  // and a colon is 0x3A.
  if (name.find(':') != std::string::npos) return false;  // drive letters and stream names
  for (const auto& step : EntryNameSteps(name)) {
    // Only a whole step counts: "a\..\b" is refused, while "a..b" passes.
    if (step == "..") return false;
  }
  return true;
}

int CheckZipEntries(const std::vector<ZipEntry>& entries) {
  for (const auto& entry : entries) {
    if (!IsSafeEntryName(entry.name)) return kZipUnsafeName;
    if (entry.flags & kFlagEncrypted) return kZipUnsupported;
    // A folder has no content to unpack, so its method does not matter.
    if (!entry.is_folder() && entry.method != kStored && entry.method != Z_DEFLATED) return kZipUnsupported;
    if (entry.packed_size == kZip64Mark || entry.size == kZip64Mark || entry.local_header == kZip64Mark)
      return kZipUnsupported;
  }
  return kZipDone;
}

// Takes the name and extra lengths from the local header, not the central directory, since the two
// extra fields may differ in length. A header at 1000 with a name of 8 bytes and an extra field of
// 20 puts the data at 1000 + 30 + 8 + 20 = 1058.
bool ZipDataStart(const ui::Bytes& local_header, const ZipEntry& entry, uint64_t* data_at) {
  if (local_header.size() < kZipLocalHeaderSize || core::ReadLe32(local_header.data()) != kLocalSignature) return false;
  *data_at = entry.local_header + kZipLocalHeaderSize + core::ReadLe16(&local_header[26]) + core::ReadLe16(&local_header[28]);
  return true;
}

int CopyZipEntryData(const ZipEntry& entry, const ZipRead& read, const ZipWrite& write) {
  if (entry.method != kStored && entry.method != Z_DEFLATED) return kZipUnsupported;
  uint32_t crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
  uint64_t written = 0;
  bool too_long = false;
  auto checked_write = [&](const unsigned char* p, size_t n) {
    // `written` stays at or below entry.size, so the subtraction cannot wrap. With a size of 10
    // and 8 bytes written, a piece of 3 is refused before any of it goes out.
    if (n > entry.size - written) {
      too_long = true;  // never more than the entry admits to, whatever the stream holds
      return false;
    }
    if (n && !write(p, n)) return false;
    crc = static_cast<uint32_t>(crc32(crc, p, static_cast<uInt>(n)));
    written += n;
    return true;
  };
  const int result = entry.method == kStored ? CopyStored(entry, read, checked_write)
                                             : CopyInflated(entry, read, checked_write);
  // Must come before the look at `result`: the copying functions see only a refused write and
  // report kZipWriteFailed, though the data is at fault.
  if (too_long) return kZipBadData;
  if (result != kZipDone) return result;
  // Catches content that ended early, which the copying functions do not notice themselves.
  if (written != entry.size || crc != entry.crc) return kZipBadData;
  return kZipDone;
}

int ExtractZipEntry(const ui::Bytes& archive, const ZipEntry& entry, ui::Bytes* content) {
  content->clear();
  // Compares by subtraction after the first test, so a header position past the end cannot wrap
  // around.
  if (entry.local_header > archive.size() || archive.size() - entry.local_header < kZipLocalHeaderSize)
    return kZipBadData;
  const auto header = archive.begin() + static_cast<std::ptrdiff_t>(entry.local_header);
  uint64_t at = 0;
  if (!ZipDataStart(ui::Bytes(header, header + kZipLocalHeaderSize), entry, &at)) return kZipBadData;
  auto read = [&](unsigned char* into, size_t n) {
    // The lengths in the local header can put `at` beyond the archive, so this is tested before
    // subtracting.
    if (at > archive.size() || archive.size() - at < n) return false;
    std::memcpy(into, archive.data() + at, n);
    at += n;
    return true;
  };
  auto write = [&](const unsigned char* bytes, size_t n) {
    content->insert(content->end(), bytes, bytes + n);
    return true;
  };
  return CopyZipEntryData(entry, read, write);
}

}  // namespace updater
