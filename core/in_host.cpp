#include "core/in_host.h"

#if defined(_MSC_VER)
#include <cstring>
#endif

// The guarded copy: rep movsb, the one instruction that may fault, at a
// label of its own, and a way out that answers 0, where the handler sends
// a fault of that instruction. Only scratch registers hold what it keeps,
// and the stack pointer never moves: a leaf with nothing to unwind.
#if defined(__GNUC__)
#define KORRIN_ASM_NAME2(prefix, name) #prefix #name
#define KORRIN_ASM_NAME1(prefix, name) KORRIN_ASM_NAME2(prefix, name)
#define KORRIN_ASM_NAME(name) KORRIN_ASM_NAME1(__USER_LABEL_PREFIX__, name)
extern "C" int korrin_guarded_copy(void* to, const void* from, size_t size);
extern "C" void korrin_guarded_copy_fault();
extern "C" void korrin_guarded_copy_failed();
#if defined(__x86_64__)
asm(".text\n"
    ".p2align 4\n"
    ".globl " KORRIN_ASM_NAME(korrin_guarded_copy) "\n"
    KORRIN_ASM_NAME(korrin_guarded_copy) ":\n"
    "  movq %rdi, %r9\n"
    "  movq %rsi, %r10\n"
    "  movq %rcx, %rdi\n"
    "  movq %rdx, %rsi\n"
    "  movq %r8, %rcx\n"
    ".globl " KORRIN_ASM_NAME(korrin_guarded_copy_fault) "\n"
    KORRIN_ASM_NAME(korrin_guarded_copy_fault) ":\n"
    "  rep movsb\n"
    "  movq %r9, %rdi\n"
    "  movq %r10, %rsi\n"
    "  movl $1, %eax\n"
    "  ret\n"
    ".globl " KORRIN_ASM_NAME(korrin_guarded_copy_failed) "\n"
    KORRIN_ASM_NAME(korrin_guarded_copy_failed) ":\n"
    "  movq %r9, %rdi\n"
    "  movq %r10, %rsi\n"
    "  xorl %eax, %eax\n"
    "  ret\n");
#elif defined(__i386__)
asm(".text\n"
    ".p2align 4\n"
    ".globl " KORRIN_ASM_NAME(korrin_guarded_copy) "\n"
    KORRIN_ASM_NAME(korrin_guarded_copy) ":\n"
    "  movl %edi, %eax\n"
    "  movl %esi, %edx\n"
    "  movl 4(%esp), %edi\n"
    "  movl 8(%esp), %esi\n"
    "  movl 12(%esp), %ecx\n"
    ".globl " KORRIN_ASM_NAME(korrin_guarded_copy_fault) "\n"
    KORRIN_ASM_NAME(korrin_guarded_copy_fault) ":\n"
    "  rep movsb\n"
    "  movl %eax, %edi\n"
    "  movl %edx, %esi\n"
    "  movl $1, %eax\n"
    "  ret\n"
    ".globl " KORRIN_ASM_NAME(korrin_guarded_copy_failed) "\n"
    KORRIN_ASM_NAME(korrin_guarded_copy_failed) ":\n"
    "  movl %eax, %edi\n"
    "  movl %edx, %esi\n"
    "  xorl %eax, %eax\n"
    "  ret\n");
#else
#error "the guarded copy is written for x86 and x86-64"
#endif
#endif

namespace core {

namespace {

volatile LONG g_guard_installed = 0;

#if defined(__GNUC__)
LONG CALLBACK OnGuardedCopyFault(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD* record = exception->ExceptionRecord;
  const DWORD code = record->ExceptionCode;
  if ((code != EXCEPTION_ACCESS_VIOLATION && code != EXCEPTION_IN_PAGE_ERROR && code != STATUS_GUARD_PAGE_VIOLATION) ||
      record->ExceptionAddress != reinterpret_cast<void*>(&korrin_guarded_copy_fault))
    return EXCEPTION_CONTINUE_SEARCH;
#if defined(__x86_64__)
  exception->ContextRecord->Rip = reinterpret_cast<DWORD64>(&korrin_guarded_copy_failed);
#else
  exception->ContextRecord->Eip = reinterpret_cast<DWORD>(&korrin_guarded_copy_failed);
#endif
  return EXCEPTION_CONTINUE_EXECUTION;
}
#endif

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// Whether every page of the range is committed and may be read without a
// fault or using up a guard page.
bool Readable(const void* from, size_t size) {
  uintptr_t at = reinterpret_cast<uintptr_t>(from);
  const uintptr_t end = at + size;
  if (end < at) return false;
  while (at < end) {
    MEMORY_BASIC_INFORMATION region;
    if (!VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof(region))) return false;
    if (region.State != MEM_COMMIT || (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) ||
        !(region.Protect & kReadable))
      return false;
    const uintptr_t next = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
    if (next <= at) return false;
    at = next;
  }
  return true;
}

}  // namespace

bool InstallReadGuard() noexcept {
#if defined(__GNUC__)
  if (g_guard_installed) return true;
  if (!AddVectoredExceptionHandler(1, OnGuardedCopyFault)) return false;
  InterlockedExchange(&g_guard_installed, 1);
#else
  InterlockedExchange(&g_guard_installed, 1);  // __try serves instead
#endif
  return true;
}

bool GuardedCopy(void* to, const void* from, size_t size) noexcept {
  if (size == 0) return true;
  if (!g_guard_installed || !to || !from) return false;
#if defined(__GNUC__)
  return korrin_guarded_copy(to, from, size) != 0;
#else
  __try {
    std::memcpy(to, from, size);
  } __except (EXCEPTION_EXECUTE_HANDLER) {
    return false;
  }
  return true;
#endif
}

bool GuardedRead(void* to, const void* from, size_t size) noexcept {
  if (size == 0) return true;
  if (!g_guard_installed || !to || !from) return false;
  const DWORD error = GetLastError();
  const bool read = Readable(from, size) && GuardedCopy(to, from, size);
  SetLastError(error);
  return read;
}

void* MapPeerBlock(const wchar_t* name, size_t size, bool create, HANDLE* mapping) noexcept {
  *mapping = nullptr;
  HANDLE opened = OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name);
  if (!opened && create)
    opened = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size), name);
  if (!opened) return nullptr;
  void* view = MapViewOfFile(opened, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, size);
  if (!view) {
    CloseHandle(opened);
    return nullptr;
  }
  *mapping = opened;
  return view;
}

bool SendBatch(HWND receiver, uint32_t kind, const std::vector<uint8_t>& bytes, DWORD timeout_ms) noexcept {
  COPYDATASTRUCT message{kind, static_cast<DWORD>(bytes.size()),
                         const_cast<void*>(static_cast<const void*>(bytes.data()))};
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(receiver, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&message),
                             SMTO_NORMAL | SMTO_ABORTIFHUNG, timeout_ms, &answer) != 0;
}

}  // namespace core
