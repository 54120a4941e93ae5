// The zip component: reads a zip archive's central directory and writes
// every entry below a target folder, inflating with zlib and checking each
// entry's CRC. The archive is read piece by piece, never whole; the format
// itself is zip_archive.h's, which this file only feeds from the disk.
#pragma once

#include <string>
#include <vector>

#include "updater/zip_archive.h"

namespace updater {

// The entries listed by the central directory of the archive, every name in
// GBK; false when there is none.
bool ReadZipDirectory(const std::wstring& archive, std::vector<ZipEntry>* entries);

// Unpacks the archive into target. Every name is checked before anything is
// written, so an archive with an unsafe name writes nothing. Names stored in
// UTF-8 arrive on the disk whole, also where GBK has no such character.
int UnpackZip(const std::wstring& archive, const std::wstring& target);

}  // namespace updater
