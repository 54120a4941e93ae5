#include "updater/install.h"

#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include "ui/form.h"
#include "ui/handle.h"
#include "ui/text.h"
#include "updater/zip_reader.h"

namespace update {

namespace {

std::wstring W(const std::string& gbk) { return ui::Wide(gbk); }

std::string WithBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

using ui::FolderExists;

template <typename Visit>
DWORD WalkProcesses(Visit visit) {
  ui::FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    if (visit(entry)) return entry.th32ProcessID;
  }
  return 0;
}

// A COM interface pointer released on every path.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T** out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// Calls a method of a dispatch object by name; arguments in reverse order as COM wants them.
HRESULT CallByName(IDispatch* object, const wchar_t* name, VARIANT* reversed_args, UINT count, VARIANT* result) {
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  DISPPARAMS params{reversed_args, nullptr, count, 0};
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, nullptr, nullptr);
}

// COM for this thread for the length of a call.
class ComScope {
 public:
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }

 private:
  HRESULT hr_;
};

BOOL CALLBACK FindOwnWindow(HWND hwnd, LPARAM lp) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == GetCurrentProcessId() && IsWindowVisible(hwnd)) {
    *reinterpret_cast<HWND*>(lp) = hwnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

DWORD ProcessIdByName(const std::string& name) {
  std::wstring wanted = W(name);
  return WalkProcesses([&](const PROCESSENTRY32W& e) { return wanted == e.szExeFile; });
}

bool TerminateProcessByName(const std::string& name) {
  std::wstring wanted = W(name);
  bool ended = false;
  WalkProcesses([&](const PROCESSENTRY32W& e) {
    if (wanted != e.szExeFile) return false;
    ui::Handle process(OpenProcess(PROCESS_TERMINATE, FALSE, ProcessIdByName(name)));
    ended = process && TerminateProcess(process.get(), 0);
    return ended;
  });
  return ended;
}

bool FolderIsUsable(const std::string& path) {
  size_t first = path.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  std::wstring probe = W(path + "\\TEMP.TMP");
  {
    ui::FileHandle file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) {
      const unsigned char bytes[] = {2, 3, 4};
      DWORD written = 0;
      WriteFile(file.get(), bytes, sizeof(bytes), &written, nullptr);
    }
  }
  bool exists = GetFileAttributesW(probe.c_str()) != INVALID_FILE_ATTRIBUTES;
  DeleteFileW(probe.c_str());
  return exists;
}

bool CreateFolderTree(const std::string& path) {
  std::string folder = path;
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  if (folder.empty() || FolderExists(folder)) return !folder.empty();
  // From the top down; GBK second bytes may be 0x5C, so walk characters.
  for (size_t i = 0; i < folder.size(); i += ui::GbkCharLength(folder, i)) {
    if (folder[i] == '\\' && i > 0 && folder[i - 1] != ':' && folder[i - 1] != '\\')
      CreateDirectoryW(W(folder.substr(0, i)).c_str(), nullptr);
  }
  CreateDirectoryW(W(folder).c_str(), nullptr);
  return FolderExists(folder);
}

void CopyFolderTree(const std::string& source_in, const std::string& target_in, bool overwrite) {
  std::string source = WithBackslash(source_in);
  if (!FolderIsUsable(target_in)) CreateFolderTree(target_in);
  std::string target = WithBackslash(target_in);

  WIN32_FIND_DATAW data;
  for (bool folders : {false, true}) {
    HANDLE find = FindFirstFileW(W(source + "*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
      std::string name = ui::Gbk(data.cFileName);
      bool is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (is_folder != folders) continue;
      if (!folders) {
        CopyFileW(W(source + name).c_str(), W(target + name).c_str(), overwrite ? FALSE : TRUE);
        ui::ProcessMessages();
      } else if (!name.empty() && name[0] != '.') {
        ui::ProcessMessages();
        CopyFolderTree(source + name, target + name, false);
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
}

void DeleteFolder(const std::string& path) {
  ComScope com;
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(L"scripting.FileSystemObject", &clsid))) return;
  ComPtr<IDispatch> fso;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(fso.out()))))
    return;
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_BSTR;
  arg.bstrVal = SysAllocString(W(path).c_str());
  VARIANT folder;
  VariantInit(&folder);
  HRESULT hr = CallByName(fso.get(), L"GetFolder", &arg, 1, &folder);
  VariantClear(&arg);
  if (SUCCEEDED(hr) && folder.vt == VT_DISPATCH && folder.pdispVal) {
    VARIANT none;
    VariantInit(&none);
    hr = CallByName(folder.pdispVal, L"Delete", nullptr, 0, &none);
    VariantClear(&none);
    if (FAILED(hr)) {
      // Some implementations of the object (Wine's) lack Folder.Delete; the
      // object's own DeleteFolder does the same, with force off like Delete().
      VARIANT args[2];  // reversed: force, then the path
      VariantInit(&args[0]);
      args[0].vt = VT_BOOL;
      args[0].boolVal = VARIANT_FALSE;
      VariantInit(&args[1]);
      args[1].vt = VT_BSTR;
      args[1].bstrVal = SysAllocString(W(path).c_str());
      CallByName(fso.get(), L"DeleteFolder", args, 2, &none);
      VariantClear(&args[1]);
      VariantClear(&none);
    }
  }
  VariantClear(&folder);
}

void CleanTemp(const TempPaths& temp) {
  DeleteFileW(W(temp.package()).c_str());
  DeleteFolder(temp.folder());
}

int InstallPackage(const UpdateJob& job, const TempPaths& temp) {
  if (job.package_kind == ".exe") {
    return CopyFileW(W(temp.package()).c_str(), W(job.program_path).c_str(), FALSE) ? 1 : 0;
  }
  int result = UnpackZip(temp.package(), temp.folder());
  if (result == kZipDone) {
    DeleteFileW(W(temp.package()).c_str());
    CopyFolderTree(temp.folder(), DirectoryPart(job.program_path), true);
    DeleteFolder(temp.folder());
  }
  return result;
}

void RunProgram(const std::string& path) {
  ShellExecuteW(nullptr, L"open", W(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

int ShowNotice(const std::string& text, UINT buttons) {
  HWND owner = nullptr;
  EnumWindows(FindOwnWindow, reinterpret_cast<LPARAM>(&owner));
  return ui::ShowMessage(owner, text, kNoticeCaption, buttons) - 1;
}

}  // namespace update
