#include "updater/zip_reader.h"

#include <windows.h>
#include <zlib.h>

#include <algorithm>

#include "ui/handle.h"
#include "ui/text.h"

namespace update {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kMaxComment = 0xFFFF;
constexpr uint32_t kMaxDirectory = 64u << 20;  // a package's directory is far smaller
constexpr size_t kChunk = 64 * 1024;
constexpr uint16_t kFlagEncrypted = 1u << 0;
constexpr uint16_t kFlagUtf8 = 1u << 11;

uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const unsigned char* p) { return Get16(p) | static_cast<uint32_t>(Get16(p + 2)) << 16; }

class Reader {
 public:
  explicit Reader(const std::string& path)
      : file_(CreateFileW(ui::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {}
  bool ok() const { return static_cast<bool>(file_); }
  uint64_t size() const {
    LARGE_INTEGER size{};
    return GetFileSizeEx(file_.get(), &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
  }
  bool Seek(uint64_t at) {
    LARGE_INTEGER pos;
    pos.QuadPart = static_cast<LONGLONG>(at);
    return SetFilePointerEx(file_.get(), pos, nullptr, FILE_BEGIN) != FALSE;
  }
  // Reads exactly n bytes.
  bool Read(void* into, size_t n) {
    auto* p = static_cast<unsigned char*>(into);
    while (n) {
      DWORD got = 0;
      if (!ReadFile(file_.get(), p, static_cast<DWORD>(std::min<size_t>(n, 1u << 20)), &got, nullptr) || !got)
        return false;
      p += got;
      n -= got;
    }
    return true;
  }
  bool ReadAt(uint64_t at, void* into, size_t n) { return Seek(at) && Read(into, n); }

 private:
  ui::FileHandle file_;
};

std::string EntryName(const unsigned char* bytes, size_t n, bool utf8) {
  std::string raw(reinterpret_cast<const char*>(bytes), n);
  if (utf8) {
    // Names flagged UTF-8 become GBK like every other text here.
    int wn = MultiByteToWideChar(CP_UTF8, 0, raw.data(), static_cast<int>(raw.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(wn > 0 ? wn : 0), L'\0');
    if (wn > 0) MultiByteToWideChar(CP_UTF8, 0, raw.data(), static_cast<int>(raw.size()), w.data(), wn);
    raw = ui::Gbk(w);
  }
  // Others are taken as GBK, what Chinese zip tools write.
  // The second byte of a GBK character may be 0x5C, which is no separator.
  for (size_t i = 0; i < raw.size(); i += ui::GbkCharLength(raw, i))
    if (raw[i] == '/') raw[i] = '\\';
  return raw;
}

// Splits a name at its backslashes, GBK-aware.
std::vector<std::string> Steps(const std::string& name) {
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

bool CreateFolders(const std::string& target, const std::string& relative_folder) {
  std::string path = target;
  for (const auto& step : Steps(relative_folder)) {
    if (step.empty() || step == ".") continue;
    path += '\\' + step;
    if (!CreateDirectoryW(ui::Wide(path).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return true;
}

int WriteEntry(Reader& reader, const ZipEntry& entry, const std::string& path) {
  unsigned char local[30];
  if (!reader.ReadAt(entry.local_header, local, sizeof(local)) || Get32(local) != kLocalSignature) return kZipBadData;
  uint64_t data_at = entry.local_header + 30 + Get16(local + 26) + Get16(local + 28);
  if (!reader.Seek(data_at)) return kZipBadData;

  ui::FileHandle out(CreateFileW(ui::Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return kZipWriteFailed;

  std::vector<unsigned char> in(kChunk), inflated(kChunk);
  uint32_t crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
  uint64_t written = 0;
  auto write = [&](const unsigned char* p, size_t n) {
    DWORD done = 0;
    if (n && (!WriteFile(out.get(), p, static_cast<DWORD>(n), &done, nullptr) || done != n)) return false;
    crc = static_cast<uint32_t>(crc32(crc, p, static_cast<uInt>(n)));
    written += n;
    return true;
  };

  uint64_t left = entry.packed_size;
  if (entry.method == 0) {
    if (entry.packed_size != entry.size) return kZipBadData;
    while (left) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(left, kChunk));
      if (!reader.Read(in.data(), n)) return kZipBadData;
      if (!write(in.data(), n)) return kZipWriteFailed;
      left -= n;
    }
  } else {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return kZipBadData;
    int status = Z_OK;
    int result = kZipDone;
    while (status != Z_STREAM_END && result == kZipDone) {
      if (z.avail_in == 0) {
        if (!left) {
          result = kZipBadData;  // the packed data ends before the stream does
          break;
        }
        size_t n = static_cast<size_t>(std::min<uint64_t>(left, kChunk));
        if (!reader.Read(in.data(), n)) {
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
      if (!write(inflated.data(), inflated.size() - z.avail_out)) result = kZipWriteFailed;
    }
    inflateEnd(&z);
    if (result != kZipDone) return result;
  }
  if (written != entry.size || crc != entry.crc) return kZipBadData;
  return kZipDone;
}

}  // namespace

bool ReadZipDirectory(const std::string& archive, std::vector<ZipEntry>* entries) {
  entries->clear();
  Reader reader(archive);
  if (!reader.ok()) return false;
  uint64_t size = reader.size();
  if (size < kEndRecordSize) return false;

  // The end record lies in the last 22 bytes plus at most a 64 KB comment.
  size_t tail_size = static_cast<size_t>(std::min<uint64_t>(size, kEndRecordSize + kMaxComment));
  std::vector<unsigned char> tail(tail_size);
  if (!reader.ReadAt(size - tail_size, tail.data(), tail_size)) return false;
  const unsigned char* end = nullptr;
  for (size_t i = tail_size - kEndRecordSize + 1; i-- > 0;) {
    if (Get32(&tail[i]) == kEndSignature) {
      end = &tail[i];
      break;
    }
  }
  if (!end) return false;
  uint16_t count = Get16(end + 10);
  uint32_t directory_size = Get32(end + 12);
  uint32_t directory_at = Get32(end + 16);
  if (count == 0xFFFF || directory_size == 0xFFFFFFFF || directory_at == 0xFFFFFFFF) return false;  // zip64
  if (directory_size > kMaxDirectory || uint64_t{directory_at} + directory_size > size) return false;

  std::vector<unsigned char> directory(directory_size);
  if (directory_size && !reader.ReadAt(directory_at, directory.data(), directory_size)) return false;
  size_t at = 0;
  for (uint16_t i = 0; i < count; ++i) {
    if (at + 46 > directory.size() || Get32(&directory[at]) != kCentralSignature) return false;
    const unsigned char* h = &directory[at];
    size_t name_size = Get16(h + 28), extra_size = Get16(h + 30), comment_size = Get16(h + 32);
    if (at + 46 + name_size + extra_size + comment_size > directory.size()) return false;
    ZipEntry entry;
    entry.flags = Get16(h + 8);
    entry.method = Get16(h + 10);
    entry.crc = Get32(h + 16);
    entry.packed_size = Get32(h + 20);
    entry.size = Get32(h + 24);
    entry.local_header = Get32(h + 42);
    entry.name = EntryName(h + 46, name_size, (entry.flags & kFlagUtf8) != 0);
    entries->push_back(std::move(entry));
    at += 46 + name_size + extra_size + comment_size;
  }
  return true;
}

bool IsSafeEntryName(const std::string& name) {
  if (name.empty() || name[0] == '\\') return false;
  if (name.find(':') != std::string::npos) return false;  // drive letters and stream names
  for (const auto& step : Steps(name)) {
    if (step == "..") return false;
  }
  return true;
}

int UnpackZip(const std::string& archive, const std::string& target) {
  std::vector<ZipEntry> entries;
  if (!ReadZipDirectory(archive, &entries)) return kZipUnreadable;
  for (const auto& entry : entries) {
    if (!IsSafeEntryName(entry.name)) return kZipUnsafeName;
    if (entry.flags & kFlagEncrypted) return kZipUnsupported;
    if (!entry.is_folder() && entry.method != 0 && entry.method != Z_DEFLATED) return kZipUnsupported;
    if (entry.packed_size == 0xFFFFFFFF || entry.size == 0xFFFFFFFF || entry.local_header == 0xFFFFFFFF)
      return kZipUnsupported;
  }
  std::string root = target;
  while (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
  CreateDirectoryW(ui::Wide(root).c_str(), nullptr);

  Reader reader(archive);
  if (!reader.ok()) return kZipUnreadable;
  for (const auto& entry : entries) {
    if (entry.is_folder()) {
      if (!CreateFolders(root, entry.name)) return kZipWriteFailed;
      continue;
    }
    std::vector<std::string> steps = Steps(entry.name);
    std::string folder;
    for (size_t s = 0; s + 1 < steps.size(); ++s) folder += steps[s] + '\\';
    if (!folder.empty() && !CreateFolders(root, folder)) return kZipWriteFailed;
    int result = WriteEntry(reader, entry, root + '\\' + entry.name);
    if (result != kZipDone) return result;
  }
  return kZipDone;
}

}  // namespace update
