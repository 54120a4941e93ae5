// The platform pieces of code that runs inside other programs, in this
// process: the guarded read of a caller's memory, the queue's lock and wake
// event, the batch handed to a window, the block opened, and the inline
// hooks that go in all together or not at all.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/inline_hook.h"
#include "core/host_queue.h"
#include "core/in_host.h"
#include "ui/handle.h"

namespace {

class GuardedReadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(core::InstallReadGuard()); }
  // A region of two pages, the first with `first` protection, the second
  // with `second` (0: reserved only), filled with 'k' where readable.
  static char* Pages(DWORD first, DWORD second) {
    auto* p = static_cast<char*>(VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE, PAGE_NOACCESS));
    VirtualAlloc(p, kPage, MEM_COMMIT, PAGE_READWRITE);
    std::memset(p, 'k', kPage);
    if (second) {
      VirtualAlloc(p + kPage, kPage, MEM_COMMIT, PAGE_READWRITE);
      std::memset(p + kPage, 'k', kPage);
    }
    DWORD old = 0;
    VirtualProtect(p, kPage, first, &old);
    if (second) VirtualProtect(p + kPage, kPage, second, &old);
    return p;
  }
  static constexpr size_t kPage = 4096;
};

// Memory a caller may hand us that cannot be read as a whole: nothing
// faults, the read says so, the caller's last error is kept, and a guard
// page stays a guard page (a read through it would have used it up, and
// the thread whose stack it guards would die when it grows there).
TEST_F(GuardedReadTest, WhatCannotBeReadIsRefusedWithoutAFault) {
  char* reserved = Pages(PAGE_READWRITE, 0);
  char* no_access = Pages(PAGE_NOACCESS, PAGE_READWRITE);
  char* guarded = Pages(PAGE_READWRITE | PAGE_GUARD, PAGE_READWRITE);
  char* freed = static_cast<char*>(VirtualAlloc(nullptr, kPage, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  VirtualFree(freed, 0, MEM_RELEASE);
  const struct {
    const char* what;
    const void* from;
    size_t size;
  } cases[] = {
      {"an address in the first page of the address space", reinterpret_cast<const void*>(0x10), 16},
      {"memory given back", freed, 16},
      {"reserved, never committed", reserved + kPage, 16},
      {"a readable page running into a reserved one", reserved + kPage - 8, 16},
      {"a page that may not be read", no_access + 100, 16},
      {"a guard page", guarded + 100, 16},
      {"a range that wraps around the address space", reinterpret_cast<const void*>(~uintptr_t{0} - 7), 16},
  };
  for (const auto& c : cases) {
    char to[16] = {};
    SetLastError(4321);
    EXPECT_FALSE(core::GuardedRead(to, c.from, c.size)) << c.what;
    EXPECT_EQ(GetLastError(), 4321u) << c.what;
  }
  MEMORY_BASIC_INFORMATION region{};
  VirtualQuery(guarded, &region, sizeof(region));
  EXPECT_TRUE(region.Protect & PAGE_GUARD) << "the guard page is still one";
  for (char* p : {reserved, no_access, guarded}) VirtualFree(p, 0, MEM_RELEASE);
}

TEST_F(GuardedReadTest, ReadableMemoryIsReadWhole) {
  char* both = Pages(PAGE_READONLY, PAGE_EXECUTE_READ);
  std::vector<char> to(kPage, 0);
  EXPECT_TRUE(core::GuardedRead(to.data(), both + kPage / 2, kPage)) << "across two pages of two protections";
  EXPECT_EQ(std::string(to.begin(), to.end()), std::string(kPage, 'k'));
  uint32_t value = 0;
  const uint32_t source = 0x12345678;
  EXPECT_TRUE(core::GuardedValue(&source, &value));
  EXPECT_EQ(value, source);
  EXPECT_TRUE(core::GuardedRead(nullptr, nullptr, 0)) << "nothing to read";
  VirtualFree(both, 0, MEM_RELEASE);
}

// Memory that goes between the look at the pages and the copy faults the
// copy itself: the handler turns that fault into a failure, here with the
// copy made straight into a page that may not be read.
TEST_F(GuardedReadTest, AFaultOfTheCopyItselfIsAFailure) {
  char* no_access = Pages(PAGE_NOACCESS, PAGE_READWRITE);
  char to[64] = {};
  EXPECT_FALSE(core::GuardedCopy(to, no_access + kPage - 32, 64)) << "runs from a page it may not read";
  EXPECT_FALSE(core::GuardedCopy(to, no_access, 64));
  EXPECT_TRUE(core::GuardedCopy(to, no_access + kPage, 64));
  EXPECT_EQ(std::string(to, 64), std::string(64, 'k'));
  VirtualFree(no_access, 0, MEM_RELEASE);
}

// Many threads add while one takes: every item is either taken or counted
// as lost, and the event wakes the taker whenever items wait.
TEST(HostQueue, ItemsFromManyThreadsAreTakenOrCountedAndTheTakerIsWoken) {
  core::HostQueue<int> queue({1000, 1000 * 8});
  ASSERT_TRUE(queue.wake());
  constexpr int kThreads = 4, kEach = 5000;
  std::atomic<int> adding{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) queue.Add(i + 0, 8);
      --adding;
    });
  size_t taken = 0;
  for (;;) {
    const bool done = adding == 0;
    core::Batch<int> batch;
    while (queue.TakeBatch({100, 100 * 8}, &batch)) {
      taken += batch.items.size();
      queue.Release(&batch);
    }
    if (done) break;
    WaitForSingleObject(queue.wake(), 1000);
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(taken + queue.lost(), static_cast<size_t>(kThreads * kEach));
  EXPECT_TRUE(queue.empty());
  // The wake of an item that was taken before the taker waited may still be
  // set: an empty queue's wake is a stale one, which costs a look and no
  // more. Taken here, so that what follows starts from none.
  WaitForSingleObject(queue.wake(), 0);
  queue.Add(1, 8);
  EXPECT_EQ(WaitForSingleObject(queue.wake(), 0), WAIT_OBJECT_0) << "an item in an empty queue wakes";
  queue.Add(2, 8);
  EXPECT_EQ(WaitForSingleObject(queue.wake(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "a second one does not";
}

// A window of a thread of its own that takes WM_COPYDATA, or is held and
// takes nothing.
class CopyDataWindow {
 public:
  explicit CopyDataWindow(bool held) : go_(CreateEventW(nullptr, TRUE, held ? FALSE : TRUE, nullptr)) {
    ui::Handle ready(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    thread_ = std::thread([this, ready = ready.get()] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"KorrinTestCopyData";
      RegisterClassW(&wc);
      window_ = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                                nullptr);
      SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      SetEvent(ready);
      WaitForSingleObject(go_.get(), INFINITE);
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    });
    WaitForSingleObject(ready.get(), INFINITE);
  }
  ~CopyDataWindow() {
    SetEvent(go_.get());
    PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  HWND window() const { return window_; }
  std::string received;
  uint32_t kind = 0;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<CopyDataWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_COPYDATA && self) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      self->kind = static_cast<uint32_t>(data->dwData);
      self->received.assign(static_cast<const char*>(data->lpData), data->cbData);
      return TRUE;
    }
    if (msg == WM_CLOSE) {
      DestroyWindow(hwnd);
      PostQuitMessage(0);
      return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  ui::Handle go_;
  std::thread thread_;
  HWND window_ = nullptr;
};

TEST(SendBatch, AWindowTakesTheBatchAndAHeldOneIsNotWaitedFor) {
  const std::vector<uint8_t> bytes = {'b', 'a', 't', 0, 'c', 'h'};
  {
    CopyDataWindow taking(false);
    EXPECT_TRUE(core::SendBatch(taking.window(), 0x1234, bytes, 5000));
    EXPECT_EQ(taking.kind, 0x1234u);
    EXPECT_EQ(taking.received, std::string("bat\0ch", 6));
  }
  CopyDataWindow held(true);
  const ULONGLONG start = GetTickCount64();
  EXPECT_FALSE(core::SendBatch(held.window(), 0x1234, bytes, 300));
  EXPECT_LT(GetTickCount64() - start, 3000u);
}

// The block is mapped, Korrin's block as Korrin wrote it, and its handle
// kept by the caller (the block keeps its name while one is open); a block
// of the name too small to be the one asked for is not mapped, and leaves
// no handle open.
TEST(PeerBlock, TheBlockIsMappedAndOnlyAHandleOfAMappedOneKept) {
  const std::wstring name = L"Local\\KorrinTestBlock." + std::to_wstring(GetCurrentProcessId());
  ui::Handle korrins(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, name.c_str()));
  ASSERT_TRUE(korrins);
  auto* korrin_view = static_cast<uint32_t*>(MapViewOfFile(korrins.get(), FILE_MAP_WRITE, 0, 0, 64));
  ASSERT_TRUE(korrin_view);
  korrin_view[0] = 0xC0FFEE;
  HANDLE kept = nullptr;
  auto* view = static_cast<uint32_t*>(core::MapPeerBlock(name.c_str(), 64, false, &kept));
  ASSERT_TRUE(view);
  ASSERT_TRUE(kept);
  EXPECT_EQ(view[0], 0xC0FFEEu);
  view[1] = 7;
  EXPECT_EQ(korrin_view[1], 7u);
  UnmapViewOfFile(korrin_view);
  korrins.reset();
  ui::Handle again(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()));
  EXPECT_TRUE(again) << "Korrin's handle gone, the block keeps its name by the one kept";

  DWORD before = 0, after = 0;
  GetProcessHandleCount(GetCurrentProcess(), &before);
  HANDLE none = reinterpret_cast<HANDLE>(1);
  EXPECT_EQ(core::MapPeerBlock(name.c_str(), 4096 * 16, false, &none), nullptr) << "too small for what is asked";
  EXPECT_EQ(none, nullptr);
  const std::wstring absent = name + L".none";
  EXPECT_EQ(core::MapPeerBlock(absent.c_str(), 64, false, &none), nullptr) << "not made unless asked to";
  GetProcessHandleCount(GetCurrentProcess(), &after);
  EXPECT_EQ(after, before) << "nothing left open";
  HANDLE made_handle = nullptr;
  void* made = core::MapPeerBlock(absent.c_str(), 64, true, &made_handle);
  EXPECT_TRUE(made);
  UnmapViewOfFile(made);
  CloseHandle(made_handle);
  UnmapViewOfFile(view);
  CloseHandle(kept);
}

// Code to hook, made here: it answers 7 through instructions enough for
// any patch to replace, and a hook that answers 9 instead.
#if defined(_WIN64)
const uint8_t kSeven[] = {0xB8, 7, 0, 0, 0, 0xB8, 7, 0, 0, 0, 0xB8, 7, 0, 0, 0, 0xB8, 7, 0, 0, 0, 0xC3};
#else
const uint8_t kSeven[] = {0xB8, 7, 0, 0, 0, 0xB8, 7, 0, 0, 0, 0xC3};
#endif
int WINAPI Nine() { return 9; }
using IntFn = int(WINAPI*)();

// A group of hooks whose last function's code cannot be made writable (it
// lies in a view mapped without write access): the group fails, and the
// first function, whose patch was written before, is as it was. It kept
// its patch, and called the hook of a group said not to be in.
TEST(InlineHooks, AGroupThatCannotBeWrittenWholeLeavesEveryFunctionAsItWas) {
  auto* writable = static_cast<uint8_t*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
  ASSERT_TRUE(writable);
  std::memcpy(writable, kSeven, sizeof(kSeven));
  ui::Handle section(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_EXECUTE_READWRITE, 0, 4096, nullptr));
  ASSERT_TRUE(section);
  auto* filling = static_cast<uint8_t*>(MapViewOfFile(section.get(), FILE_MAP_WRITE, 0, 0, 4096));
  ASSERT_TRUE(filling);
  std::memcpy(filling, kSeven, sizeof(kSeven));
  auto* fixed = static_cast<uint8_t*>(MapViewOfFile(section.get(), FILE_MAP_READ | FILE_MAP_EXECUTE, 0, 0, 4096));
  ASSERT_TRUE(fixed);
  DWORD old = 0;
  ASSERT_FALSE(VirtualProtect(fixed, 16, PAGE_EXECUTE_READWRITE, &old)) << "the view's code cannot be made writable";
  const auto seven = reinterpret_cast<IntFn>(reinterpret_cast<void*>(writable));
  ASSERT_EQ(seven(), 7);
  ASSERT_EQ(reinterpret_cast<IntFn>(reinterpret_cast<void*>(fixed))(), 7);

  void* original_writable = nullptr;
  void* original_fixed = nullptr;
  const std::vector<core::InlineHook> group = {
      {writable, reinterpret_cast<void*>(&Nine), &original_writable},
      {fixed, reinterpret_cast<void*>(&Nine), &original_fixed},
  };
  EXPECT_FALSE(core::InstallInlineHooks(group));
  EXPECT_EQ(std::memcmp(writable, kSeven, sizeof(kSeven)), 0) << "its first bytes are its own";
  EXPECT_EQ(seven(), 7);
  EXPECT_EQ(original_writable, nullptr);
  EXPECT_EQ(original_fixed, nullptr);

  // The same function alone is hooked, and its trampoline runs it.
  EXPECT_TRUE(core::InstallInlineHooks({{writable, reinterpret_cast<void*>(&Nine), &original_writable}}));
  EXPECT_EQ(seven(), 9);
  ASSERT_TRUE(original_writable);
  EXPECT_EQ(reinterpret_cast<IntFn>(original_writable)(), 7);
  UnmapViewOfFile(fixed);
  UnmapViewOfFile(filling);
}

}  // namespace
