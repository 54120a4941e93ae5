/*
 * Feeds the zip format code from a file on the disk and writes the entries out as files and
 * folders. ReadDirectory gets the entry list along with the matching disk names, CheckZipEntries
 * judges the whole list, and only then does UnpackZip create folders and call WriteEntry for each
 * file. The Reader's file position is shared state: WriteEntry seeks to an entry's data once, and
 * the reads that follow carry on from there.
 */
#include "updater/zip_reader.h"

#include <windows.h>

#include <algorithm>

#include "ui/handle.h"
#include "ui/text.h"

namespace updater {

namespace {

// The archive open for reading; others may read it meanwhile but not write to it. Callers ask ok()
// before anything else.
class Reader {
 public:
  explicit Reader(const std::wstring& path)
      : file_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {}
  bool ok() const { return static_cast<bool>(file_); }
  uint64_t size() const {
    LARGE_INTEGER size{};
    // A failed query counts as size 0, which leads to an empty tail and so to "no directory" in
    // ReadDirectory.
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
      // ReadFile may return less than asked, so it is repeated, at most 1 MB at a time. Success
      // with 0 bytes means the end of the file, which is a failure here because n bytes were
      // promised.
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

// The name an entry gets on the disk: GBK as stored (what Chinese zip tools
// write), or UTF-8 when flagged so, whole in UTF-16 either way.
std::wstring DiskName(const std::string& stored, bool utf8) { return utf8 ? ui::WideFromUtf8(stored) : ui::Wide(stored); }

// The steps of a name on the disk: separated by "\" or "/".
std::vector<std::wstring> DiskSteps(const std::wstring& name) {
  std::vector<std::wstring> steps(1);
  for (wchar_t c : name) {
    if (c == L'\\' || c == L'/')
      steps.emplace_back();
    else
      steps.back() += c;
  }
  return steps;
}

// The folders of the steps before the last one below target, made as needed.
bool CreateFolders(const std::wstring& target, const std::vector<std::wstring>& steps, size_t count) {
  std::wstring path = target;
  for (size_t i = 0; i < count; ++i) {
    const std::wstring& step = steps[i];
    // Empty and "." steps name no folder of their own. UnpackZip leaves out the same ones when it
    // builds a file's path, and the two must agree.
    if (step.empty() || step == L".") continue;
    path += L'\\' + step;
    // CreateDirectoryW makes one level only, hence a call per step; a level left by an earlier
    // entry is no error.
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return true;
}

int WriteEntry(Reader& reader, const ZipEntry& entry, const std::wstring& path) {
  ui::Bytes local(kZipLocalHeaderSize);
  uint64_t data_at = 0;
  // The data is located before the output file is created, so a bad local header leaves an
  // existing file of that name untouched.
  if (!reader.ReadAt(entry.local_header, &local) || !ZipDataStart(local, entry, &data_at) || !reader.Seek(data_at))
    return kZipBadData;

  ui::FileHandle out(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return kZipWriteFailed;
  auto read = [&](unsigned char* into, size_t n) { return reader.Read(into, n); };
  auto write = [&](const unsigned char* p, size_t n) {
    DWORD done = 0;
    // A short write, as on a full disk, counts as failed too.
    return WriteFile(out.get(), p, static_cast<DWORD>(n), &done, nullptr) && done == n;
  };
  return CopyZipEntryData(entry, read, write);
}

// The directory's entries, every name in GBK for the checks, and the names
// the entries get on the disk.
bool ReadDirectory(const std::wstring& archive, std::vector<ZipEntry>* entries, std::vector<std::wstring>* disk_names) {
  entries->clear();
  Reader reader(archive);
  if (!reader.ok()) return false;
  const uint64_t size = reader.size();
  ui::Bytes tail(ZipTailSize(size));
  ZipDirectoryPlace place;
  // ZipTailSize gives no more than the size itself, so the start of the tail cannot fall below 0.
  if (!reader.ReadAt(size - tail.size(), &tail) || !FindZipDirectory(tail, size, &place)) return false;
  ui::Bytes directory(place.size);
  if (!reader.ReadAt(place.offset, &directory) || !ReadZipEntries(directory, place.count, entries)) return false;
  for (auto& entry : *entries) {
    // Must be taken before the name is turned into GBK below. The UTF-8 flag stays set afterwards,
    // so DiskName would misread the converted name.
    const std::wstring on_disk = DiskName(entry.name, entry.utf8_name());
    // Kept in step with the entries: UnpackZip pairs the two lists by index.
    if (disk_names) disk_names->push_back(on_disk);
    if (entry.utf8_name()) entry.name = ui::Gbk(on_disk);
  }
  return true;
}

}  // namespace

bool ReadZipDirectory(const std::wstring& archive, std::vector<ZipEntry>* entries) {
  return ReadDirectory(archive, entries, nullptr);
}

int UnpackZip(const std::wstring& archive, const std::wstring& target) {
  std::vector<ZipEntry> entries;
  std::vector<std::wstring> disk_names;
  if (!ReadDirectory(archive, &entries, &disk_names)) return kZipUnreadable;
  const int checked = CheckZipEntries(entries);
  if (checked != kZipDone) return checked;
  // Each step is added with a backslash in front, so "D:\app\" is cut to "D:\app" first.
  std::wstring root = target;
  while (!root.empty() && (root.back() == L'\\' || root.back() == L'/')) root.pop_back();
  // The result is not looked at, since the folder usually exists; if it cannot be made, creating
  // the first entry below it fails with kZipWriteFailed.
  CreateDirectoryW(root.c_str(), nullptr);

  Reader reader(archive);
  if (!reader.ok()) return kZipUnreadable;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::vector<std::wstring> steps = DiskSteps(disk_names[i]);
    if (entries[i].is_folder()) {
      // The name ends in a separator, so its last step is empty and is skipped.
      if (!CreateFolders(root, steps, steps.size())) return kZipWriteFailed;
      continue;
    }
    // An archive need not list its folders, so a file's own are made from its name: "a/b/c.txt"
    // makes a and a\b.
    if (!CreateFolders(root, steps, steps.size() - 1)) return kZipWriteFailed;
    std::wstring path = root;
    for (const std::wstring& step : steps)
      if (!step.empty() && step != L".") path += L'\\' + step;
    const int result = WriteEntry(reader, entries[i], path);
    // Stops at the first failure; entries unpacked before it stay on the disk.
    if (result != kZipDone) return result;
  }
  return kZipDone;
}

}  // namespace updater
