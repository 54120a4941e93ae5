/*
 * Picks one icon group out of an exe, dll or icl and saves it as an .ico file. The module is
 * mapped as data, its group names are gathered in enumeration order, and the n-th is turned back
 * into a resource name. That group's directory goes to IconFileFromGroup with a lookup that
 * fetches images by id while the module is still open. Every failure comes back as false, so a
 * caller can count n up from 1 until it gets one.
 */
#include "tools/icon_extractor.h"

#include <windows.h>

#include <vector>

#include "tools/icon_file.h"
#include "ui/files.h"

namespace tools {

namespace {

// Copies the bytes, because the locked pointer is good only while the module stays loaded. A
// resource that is not found gives empty bytes, which IconFileFromGroup takes as an image to leave
// out.
ui::Bytes ResourceData(HMODULE module, HRSRC info) {
  if (!info) return {};
  HGLOBAL data = LoadResource(module, info);
  const auto* p = static_cast<const unsigned char*>(LockResource(data));
  return p ? ui::Bytes(p, p + SizeofResource(module, info)) : ui::Bytes();
}

// The names of the module's icon groups in resource order: each an integer
// id or a string, kept as the resource functions take them.
struct GroupNames {
  std::vector<std::wstring> texts;
  std::vector<LPCWSTR> names;
};

BOOL CALLBACK CollectGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR lp) {
  auto* groups = reinterpret_cast<GroupNames*>(lp);
  // An integer id is the pointer value itself and can be kept; a string name belongs to the
  // enumeration, so its text is copied. No pointer into `texts` is stored here, since a later
  // emplace_back may move the strings.
  if (IS_INTRESOURCE(name)) {
    groups->names.push_back(name);
  } else {
    groups->texts.emplace_back(name);
    groups->names.push_back(nullptr);  // a string name: its text is in `texts`
  }
  return TRUE;
}

class DataModule {
 public:
  // Loading as a data file maps the module without running its entry point.
  explicit DataModule(const std::wstring& path)
      : module_(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
  ~DataModule() {
    if (module_) FreeLibrary(module_);
  }
  DataModule(const DataModule&) = delete;
  DataModule& operator=(const DataModule&) = delete;
  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

}  // namespace

bool ExtractIconGroup(const std::wstring& file, int n, const std::wstring& target) {
  if (n < 1) return false;
  const std::wstring extension = ui::LowerExtension(file);
  if (extension == L"ico") return n == 1 && CopyFileW(file.c_str(), target.c_str(), FALSE);
  if (extension != L"exe" && extension != L"dll" && extension != L"icl") return false;
  DataModule module(file);
  if (!module.get()) return false;
  GroupNames groups;
  EnumResourceNamesW(module.get(), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON), CollectGroup,
                     reinterpret_cast<LONG_PTR>(&groups));
  // Also covers a module without icon groups: `names` is then empty and even n = 1 is too large.
  if (static_cast<size_t>(n) > groups.names.size()) return false;
  // String names were collected in order too; find the text of this one.
  LPCWSTR name = groups.names[static_cast<size_t>(n - 1)];
  if (!name) {
    // The nulls before this position give the index into `texts`. With names {id 1, null, id 5,
    // null} and n = 4, one null comes before index 3, so the text is texts[1].
    size_t strings_before = 0;
    for (size_t i = 0; i < static_cast<size_t>(n - 1); ++i)
      if (!groups.names[i]) ++strings_before;
    name = groups.texts[strings_before].c_str();
  }
  const HMODULE m = module.get();
  const ui::Bytes group = ResourceData(m, FindResourceW(m, name, reinterpret_cast<LPCWSTR>(RT_GROUP_ICON)));
  const ui::Bytes icon = IconFileFromGroup(group, [m](uint16_t id) {
    return ResourceData(m, FindResourceW(m, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_ICON)));
  });
  return !icon.empty() && ui::WriteFileBytes(target, icon);
}

}  // namespace tools
