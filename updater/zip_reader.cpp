#include "updater/zip_reader.h"

#include <windows.h>

#include <algorithm>

#include "ui/handle.h"
#include "ui/text.h"

namespace update {

namespace {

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
  bool ReadAt(uint64_t at, ui::Bytes* into) { return Seek(at) && (into->empty() || Read(into->data(), into->size())); }

 private:
  ui::FileHandle file_;
};

// Names flagged UTF-8 become GBK like every other text here.
std::string GbkFromUtf8(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return ui::Gbk(wide);
}

bool CreateFolders(const std::string& target, const std::string& relative_folder) {
  std::string path = target;
  for (const auto& step : EntryNameSteps(relative_folder)) {
    if (step.empty() || step == ".") continue;
    path += '\\' + step;
    if (!CreateDirectoryW(ui::Wide(path).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return true;
}

int WriteEntry(Reader& reader, const ZipEntry& entry, const std::string& path) {
  ui::Bytes local(kZipLocalHeaderSize);
  uint64_t data_at = 0;
  if (!reader.ReadAt(entry.local_header, &local) || !ZipDataStart(local, entry, &data_at) || !reader.Seek(data_at))
    return kZipBadData;

  ui::FileHandle out(CreateFileW(ui::Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return kZipWriteFailed;
  auto read = [&](unsigned char* into, size_t n) { return reader.Read(into, n); };
  auto write = [&](const unsigned char* p, size_t n) {
    DWORD done = 0;
    return WriteFile(out.get(), p, static_cast<DWORD>(n), &done, nullptr) && done == n;
  };
  return CopyZipEntryData(entry, read, write);
}

}  // namespace

bool ReadZipDirectory(const std::string& archive, std::vector<ZipEntry>* entries) {
  entries->clear();
  Reader reader(archive);
  if (!reader.ok()) return false;
  const uint64_t size = reader.size();
  ui::Bytes tail(ZipTailSize(size));
  ZipDirectoryPlace place;
  if (!reader.ReadAt(size - tail.size(), &tail) || !FindZipDirectory(tail, size, &place)) return false;
  ui::Bytes directory(place.size);
  if (!reader.ReadAt(place.offset, &directory) || !ReadZipEntries(directory, place.count, entries)) return false;
  for (auto& entry : *entries) {
    if (entry.utf8_name()) entry.name = GbkFromUtf8(entry.name);
  }
  return true;
}

int UnpackZip(const std::string& archive, const std::string& target) {
  std::vector<ZipEntry> entries;
  if (!ReadZipDirectory(archive, &entries)) return kZipUnreadable;
  const int checked = CheckZipEntries(entries);
  if (checked != kZipDone) return checked;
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
    std::vector<std::string> steps = EntryNameSteps(entry.name);
    std::string folder;
    for (size_t s = 0; s + 1 < steps.size(); ++s) folder += steps[s] + '\\';
    if (!folder.empty() && !CreateFolders(root, folder)) return kZipWriteFailed;
    int result = WriteEntry(reader, entry, root + '\\' + entry.name);
    if (result != kZipDone) return result;
  }
  return kZipDone;
}

}  // namespace update
