// Reading a window's facts for the properties window: its styles, class,
// properties and process, from the system. Nothing here sends the window a
// message, so a hung window is read as quickly as any other.
#include "spy/window_properties.h"

#include <tlhelp32.h>
#include <winternl.h>

#include "core/injection.h"
#include "spy/message_log_wire.h"
#include "spy/spy_core.h"
#include "ui/fault.h"
#include "ui/handle.h"
#include "ui/system_functions.h"
#include "ui/text.h"

namespace spy {

namespace {

uint64_t Pointer(ULONG_PTR value) { return static_cast<uint64_t>(value); }

bool Is64BitProcess(HANDLE process) {
  BOOL ours = FALSE, theirs = FALSE;
  IsWow64Process(GetCurrentProcess(), &ours);
  const bool system_64 = sizeof(void*) == 8 || ours;
  if (!system_64) return false;
  return IsWow64Process(process, &theirs) && !theirs;
}

// The file of the module loaded at `base` in the process: 32-bit modules
// too, for a 64-bit Korrin looking at a 32-bit program.
std::string ModuleAt(DWORD process_id, uint64_t base) {
  if (!base) return {};
  ui::FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, process_id));
  if (!snapshot) return {};
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Module32FirstW(snapshot.get(), &entry); more; more = Module32NextW(snapshot.get(), &entry))
    if (Pointer(reinterpret_cast<ULONG_PTR>(entry.modBaseAddr)) == base) return ui::Gbk(entry.szExePath);
  return {};
}

ClassFacts ReadClass(HWND hwnd) {
  ClassFacts f;
  f.name = WindowClass(hwnd);
  f.atom = static_cast<uint16_t>(GetClassWord(hwnd, GCW_ATOM));
  f.styles = static_cast<uint32_t>(GetClassLongW(hwnd, GCL_STYLE));
  // In the window's own character set: in the other the system gives a
  // handle that converts, not the procedure.
  const bool unicode = IsWindowUnicode(hwnd) != FALSE;
  f.window_procedure = Pointer(static_cast<ULONG_PTR>(unicode ? GetWindowLongPtrW(hwnd, GWLP_WNDPROC)
                                                              : GetWindowLongPtrA(hwnd, GWLP_WNDPROC)));
  f.class_procedure = Pointer(unicode ? GetClassLongPtrW(hwnd, GCLP_WNDPROC) : GetClassLongPtrA(hwnd, GCLP_WNDPROC));
  f.class_extra = static_cast<int>(GetClassLongW(hwnd, GCL_CBCLSEXTRA));
  f.window_extra = static_cast<int>(GetClassLongW(hwnd, GCL_CBWNDEXTRA));
  f.icon = Pointer(GetClassLongPtrW(hwnd, GCLP_HICON));
  f.small_icon = Pointer(GetClassLongPtrW(hwnd, GCLP_HICONSM));
  f.cursor = Pointer(GetClassLongPtrW(hwnd, GCLP_HCURSOR));
  f.brush = Pointer(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND));
  f.instance = Pointer(static_cast<ULONG_PTR>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE)));
  if (!f.instance) f.instance = Pointer(GetClassLongPtrW(hwnd, GCLP_HMODULE));
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  f.module = ModuleAt(pid, f.instance);
  return f;
}

struct PropertyList {
  std::vector<WindowProperty>* out;
};

BOOL CALLBACK OnProperty(HWND, LPWSTR name, HANDLE value, ULONG_PTR data) {
  return ui::Guarded("listing a window's properties", [&] {
    auto* list = reinterpret_cast<PropertyList*>(data);
    WindowProperty p;
    if (IS_INTRESOURCE(name)) {
      p.atom = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
      wchar_t text[256] = {};
      if (UINT n = GlobalGetAtomNameW(p.atom, text, 256)) p.name = ui::Gbk(std::wstring(text, n));
    } else {
      p.name = ui::Gbk(name);
    }
    p.value = Pointer(reinterpret_cast<ULONG_PTR>(value));
    list->out->push_back(std::move(p));
    return list->out->size() < 4096;  // a list that long is not read to its end
  });
}

// The command line from the process's parameters block, which its PEB
// points to: read for a process of our width, and by a 64-bit Korrin for a
// 32-bit one too (its 32-bit PEB).
bool ReadCommandLine(HANDLE process, std::string* out) {
  const auto query = ui::system::NtQueryInformationProcess.get();
  if (!query) return false;
  BOOL ours = FALSE, theirs = FALSE;
  IsWow64Process(GetCurrentProcess(), &ours);
  IsWow64Process(process, &theirs);
  uint64_t peb = 0;
  bool narrow = sizeof(void*) == 4;
  if (sizeof(void*) == 8 && theirs) {
    ULONG_PTR peb32 = 0;
    if (query(process, 26 /* ProcessWow64Information */, &peb32, sizeof(peb32), nullptr) != 0 || !peb32) return false;
    peb = peb32;
    narrow = true;
  } else if (ours != theirs) {
    return false;  // a 64-bit process seen from a 32-bit Korrin
  } else {
    PROCESS_BASIC_INFORMATION basic{};
    if (query(process, 0 /* ProcessBasicInformation */, &basic, sizeof(basic), nullptr) != 0) return false;
    peb = Pointer(reinterpret_cast<ULONG_PTR>(basic.PebBaseAddress));
  }
  auto read = [&](uint64_t at, void* to, size_t size) {
    SIZE_T got = 0;
    return at &&
           ReadProcessMemory(process, reinterpret_cast<const void*>(static_cast<uintptr_t>(at)), to, size, &got) &&
           got == size;
  };
  auto read_pointer = [&](uint64_t at, uint64_t* value) {
    if (narrow) {
      uint32_t v = 0;
      if (!read(at, &v, sizeof(v))) return false;
      *value = v;
      return true;
    }
    return read(at, value, sizeof(*value));
  };
  uint64_t parameters = 0, buffer = 0;
  uint16_t length = 0;
  // PEB.ProcessParameters, then its CommandLine (a UNICODE_STRING).
  const uint64_t string_at = narrow ? 0x40 : 0x70;
  if (!read_pointer(peb + (narrow ? 0x10 : 0x20), &parameters) || !read(parameters + string_at, &length, 2) ||
      !read_pointer(parameters + string_at + (narrow ? 4 : 8), &buffer))
    return false;
  std::wstring text(length / sizeof(wchar_t), L'\0');
  if (!text.empty() && !read(buffer, text.data(), text.size() * sizeof(wchar_t))) return false;
  *out = ui::Gbk(text);
  return true;
}

bool ReadIntegrity(HANDLE process, uint32_t* rid) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return false;
  ui::Handle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenIntegrityLevel, nullptr, 0, &size);
  if (!size) return false;
  std::vector<BYTE> buffer(size);
  if (!GetTokenInformation(token.get(), TokenIntegrityLevel, buffer.data(), size, &size)) return false;
  PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
  if (!IsValidSid(sid) || *GetSidSubAuthorityCount(sid) == 0) return false;
  *rid = *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1u);
  return true;
}

// Functions of Windows 8.1 and 10, looked up: Windows 7 has none of them.
int ReadAwareness(HWND hwnd, HANDLE process) {
  const auto window_context = ui::system::GetWindowDpiAwarenessContext.get();
  const auto from_context = ui::system::GetAwarenessFromDpiAwarenessContext.get();
  if (window_context && from_context) {
    if (HANDLE context = window_context(hwnd)) {
      const int awareness = from_context(context);
      if (awareness >= 0) return awareness;
    }
  }
  const auto process_awareness = ui::system::GetProcessDpiAwareness.get();
  int awareness = -1;
  if (process && process_awareness && SUCCEEDED(process_awareness(process, &awareness))) return awareness;
  return -1;
}

struct ThreadWindows {
  std::vector<ThreadWindow>* out;
};

BOOL CALLBACK OnThreadWindow(HWND hwnd, LPARAM data) {
  auto* list = reinterpret_cast<ThreadWindows*>(data);
  list->out->push_back({Pointer(reinterpret_cast<ULONG_PTR>(hwnd)), WindowClass(hwnd), WindowTitle(hwnd)});
  return list->out->size() < 1000;
}

}  // namespace

WindowFacts ReadWindowFacts(HWND hwnd, const std::wstring& program_directory) {
  WindowFacts facts;
  if (!IsWindow(hwnd)) return facts;
  facts.exists = true;
  facts.style = static_cast<uint32_t>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  facts.ex_style = static_cast<uint32_t>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));

  ProcessFacts& p = facts.process;
  DWORD pid = 0;
  p.thread_id = GetWindowThreadProcessId(hwnd, &pid);
  p.process_id = pid;
  ui::Handle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
  if (!process) process.reset(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  p.path = ProcessImagePath(pid);
  if (process) {
    facts.wide_pointers = Is64BitProcess(process.get());
    p.bits = facts.wide_pointers ? 64 : 32;
    p.command_line_read = ReadCommandLine(process.get(), &p.command_line);
    p.integrity_read = ReadIntegrity(process.get(), &p.integrity);
  }
  p.awareness = ReadAwareness(hwnd, process.get());
  if (const auto dpi = ui::system::GetDpiForWindow.get()) p.window_dpi = dpi(hwnd);
  ThreadWindows windows{&p.thread_windows};
  EnumThreadWindows(p.thread_id, OnThreadWindow, reinterpret_cast<LPARAM>(&windows));

  facts.window_class = ReadClass(hwnd);
  ClassFacts& c = facts.window_class;
  if (!c.window_procedure && !program_directory.empty() && !core::OtherArchitecture(pid)) {
    ProcedureQuery query;
    query.window = static_cast<uint64_t>(reinterpret_cast<intptr_t>(hwnd));
    const core::ExportCall call = core::CallLibraryExport(pid, program_directory + L"\\" + kOwnLogLibrary,
                                                          kReadProceduresExport, &query, sizeof(query), 3000);
    if (call == core::ExportCall::kDone) {
      c.window_procedure = query.window_procedure;
      c.class_procedure = query.class_procedure;
      c.procedures_from_inside = true;
    }
    c.earlier_library = call == core::ExportCall::kEarlierBuild;
  }
  PropertyList properties{&facts.properties};
  EnumPropsExW(hwnd, OnProperty, reinterpret_cast<LPARAM>(&properties));
  return facts;
}

}  // namespace spy
