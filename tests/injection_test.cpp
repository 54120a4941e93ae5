// Putting a library of ours into another process: the architecture read
// from a file's header, the answers for a process of this architecture, of
// the other one, and one this process may not touch; and the block and event
// shared with such a process, made for it.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

#include <utility>

#include "core/injection.h"
#include "core/shared_block.h"
#include "spy/message_log_wire.h"
#include "testsupport/driver.h"
#include "ui/files.h"
#include "ui/handle.h"

namespace {

ui::Bytes Pe(WORD machine, uint32_t at = 0x80) {
  ui::Bytes file(at + 24, 0);
  file[0] = 'M';
  file[1] = 'Z';
  file[0x3C] = static_cast<uint8_t>(at);
  file[0x3D] = static_cast<uint8_t>(at >> 8);
  file[at] = 'P';
  file[at + 1] = 'E';
  file[at + 4] = static_cast<uint8_t>(machine);
  file[at + 5] = static_cast<uint8_t>(machine >> 8);
  return file;
}

// The message log's library of this build's architecture, as staged.
std::wstring OwnLibrary() { return drive::StageDir() + L"\\" + spy::kOwnLogLibrary; }
// The same library of another build, whose functions lie elsewhere.
std::wstring MovedLibrary() { return drive::TestDir() + L"\\moved\\" + spy::kOwnLogLibrary; }

TEST(Injection, TheMachineComesFromThePeHeader) {
  EXPECT_EQ(core::PeMachine(Pe(IMAGE_FILE_MACHINE_AMD64)), IMAGE_FILE_MACHINE_AMD64);
  EXPECT_EQ(core::PeMachine(Pe(IMAGE_FILE_MACHINE_I386, 0x100)), IMAGE_FILE_MACHINE_I386);
  ui::Bytes no_mz = Pe(IMAGE_FILE_MACHINE_I386);
  no_mz[0] = 'N';
  ui::Bytes header_outside = Pe(IMAGE_FILE_MACHINE_I386);
  header_outside[0x3C] = 0xFF;
  header_outside[0x3F] = 0x7F;
  ui::Bytes no_pe = Pe(IMAGE_FILE_MACHINE_I386);
  no_pe[0x81] = 'X';
  ui::Bytes cut = Pe(IMAGE_FILE_MACHINE_I386);
  cut.resize(0x83);
  for (const ui::Bytes& bad : {ui::Bytes{}, ui::Bytes{'M', 'Z'}, no_mz, header_outside, no_pe, cut})
    EXPECT_EQ(core::PeMachine(bad), 0);
  EXPECT_EQ(core::PeMachine(ui::ReadFileBytes(OwnLibrary())), core::OwnMachine());
}

// The offset of an export, read from the file, is where the loader puts it;
// names that are not exported, and files that are no library, give 0.
TEST(Injection, AnExportIsFoundInTheLibraryFile) {
  const ui::Bytes file = ui::ReadFileBytes(OwnLibrary());
  const uint32_t offset = core::ExportOffset(file, spy::kReadProceduresExport);
  ASSERT_NE(offset, 0u);
  HMODULE image = LoadLibraryExW(OwnLibrary().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_TRUE(image);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(image) + offset,
            reinterpret_cast<uintptr_t>(reinterpret_cast<void*>(GetProcAddress(image, spy::kReadProceduresExport))));
  FreeLibrary(image);
  for (const char* absent : {"KorrinReadProcedure", "KorrinReadProceduresX", "", "DllMain"})
    EXPECT_EQ(core::ExportOffset(file, absent), 0u) << absent;
  const ui::Bytes head(file.begin(), file.begin() + 1024);
  for (const ui::Bytes& bad : {ui::Bytes{}, Pe(core::OwnMachine()), head})
    EXPECT_EQ(core::ExportOffset(bad, spy::kReadProceduresExport), 0u);
}

// The export as a process has it loaded: found from the headers and the
// export directory at the image's base, where the loader put it; the
// image's build told by what its headers say, as the file's are.
TEST(Injection, AnExportIsFoundInTheImageAProcessHasLoaded) {
  HMODULE image = LoadLibraryExW(OwnLibrary().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_TRUE(image);
  core::ImageIdentity loaded;
  uint32_t offset = 0;
  ASSERT_TRUE(core::LoadedImageExport(GetCurrentProcess(), image, spy::kReadProceduresExport, &loaded, &offset));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(image) + offset,
            reinterpret_cast<uintptr_t>(reinterpret_cast<void*>(GetProcAddress(image, spy::kReadProceduresExport))));
  uint32_t none = 1;
  ASSERT_TRUE(core::LoadedImageExport(GetCurrentProcess(), image, "KorrinReadProcedure", &loaded, &none));
  EXPECT_EQ(none, 0u);
  const core::ImageIdentity shipped = core::FileImageIdentity(ui::ReadFileBytes(OwnLibrary()));
  EXPECT_TRUE(shipped.known());
  EXPECT_TRUE(loaded == shipped);
  FreeLibrary(image);

  const ui::Bytes moved = ui::ReadFileBytes(MovedLibrary());
  EXPECT_TRUE(core::FileImageIdentity(moved) != shipped) << "another build";
  EXPECT_GE(core::ExportOffset(moved, spy::kReadProceduresExport), offset + 1024 * 1024) << "its export elsewhere";
  for (const ui::Bytes& bad : {ui::Bytes{}, Pe(core::OwnMachine()), ui::Bytes(moved.begin(), moved.begin() + 200)})
    EXPECT_FALSE(core::FileImageIdentity(bad).known());
}

// A program that loaded the library and then had its file replaced by
// another build (an update): the build it holds is not called, and it runs
// on. The offset read from the new file, added to where the old build
// lies, ran into the middle of something else, and the program died.
TEST(Injection, AnEarlierBuildTheProgramHoldsIsNotCalled) {
  auto target = drive::Program::Start(drive::TestDir(), L"spy_target.exe");
  ASSERT_TRUE(target);
  HWND window = target->WaitWindow(L"KorrinSpyTarget");
  ASSERT_TRUE(window);
  drive::ProgramDir folder;
  const std::wstring library = folder.path() + L"\\" + spy::kOwnLogLibrary;
  spy::ProcedureQuery query;
  query.window = static_cast<uint64_t>(reinterpret_cast<intptr_t>(window));
  ASSERT_EQ(static_cast<int>(core::CallLibraryExport(target->pid(), library, spy::kReadProceduresExport, &query,
                                                     sizeof(query), 10000)),
            static_cast<int>(core::ExportCall::kDone));
  EXPECT_NE(query.window_procedure, 0u);
  ASSERT_TRUE(MoveFileExW(library.c_str(), (library + L".old").c_str(), 0));
  ASSERT_TRUE(CopyFileW(MovedLibrary().c_str(), library.c_str(), FALSE));
  spy::ProcedureQuery again;
  again.window = query.window;
  EXPECT_EQ(static_cast<int>(core::CallLibraryExport(target->pid(), library, spy::kReadProceduresExport, &again,
                                                     sizeof(again), 10000)),
            static_cast<int>(core::ExportCall::kEarlierBuild));
  EXPECT_EQ(again.window_procedure, 0u) << "the question as it was";
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer));
  EXPECT_TRUE(target->Running());
}

// The export that runs inside other programs: a null block, a window that
// is gone and a handle that never was give 0 and leave the block alone;
// a live window's procedures are read.
TEST(Injection, TheProcedureReaderTakesBadQuestionsQuietly) {
  HMODULE library = LoadLibraryW(OwnLibrary().c_str());
  ASSERT_TRUE(library);
  using Reader = DWORD(WINAPI*)(void*);
  auto read = reinterpret_cast<Reader>(reinterpret_cast<void*>(GetProcAddress(library, spy::kReadProceduresExport)));
  ASSERT_TRUE(read);
  EXPECT_EQ(read(nullptr), 0u);
  HWND gone = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  for (const uint64_t window : {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(gone)), uint64_t{0x7FFF1234}}) {
    spy::ProcedureQuery query;
    query.window = window;
    EXPECT_EQ(read(&query), 0u);
    EXPECT_EQ(query.window_procedure, 0u);
    EXPECT_EQ(query.class_procedure, 0u);
  }
  HWND live = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  spy::ProcedureQuery query;
  query.window = static_cast<uint64_t>(reinterpret_cast<intptr_t>(live));
  EXPECT_EQ(read(&query), 1u);
  EXPECT_EQ(query.window_procedure, static_cast<uint64_t>(GetWindowLongPtrW(live, GWLP_WNDPROC)));
  EXPECT_NE(query.class_procedure, 0u);
  DestroyWindow(live);
}

// A question of another layout (from a Korrin of another version) is not
// answered, and the block is left as it was.
TEST(Injection, TheProcedureReaderAnswersOnlyAQuestionOfItsOwnLayout) {
  HMODULE library = LoadLibraryW(OwnLibrary().c_str());
  ASSERT_TRUE(library);
  using Reader = DWORD(WINAPI*)(void*);
  auto read = reinterpret_cast<Reader>(reinterpret_cast<void*>(GetProcAddress(library, spy::kReadProceduresExport)));
  ASSERT_TRUE(read);
  HWND live = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  for (const auto& [version, size] : {std::pair<uint32_t, uint32_t>{spy::kProcedureQueryVersion - 1, 32},
                                      std::pair<uint32_t, uint32_t>{spy::kProcedureQueryVersion, 24}}) {
    spy::ProcedureQuery query;
    query.version = version;
    query.size = size;
    query.window = static_cast<uint64_t>(reinterpret_cast<intptr_t>(live));
    EXPECT_EQ(read(&query), 0u) << version << " " << size;
    EXPECT_EQ(query.window_procedure, 0u);
  }
  DestroyWindow(live);
}

// A process that may not be opened to load a library (as one of a program
// run as administrator) is told as such.
TEST(Injection, AProcessThatMayNotBeOpenedIsToldAsSuch) {
  auto closed = drive::Program::StartClosed(drive::TestDir(), L"spy_target.exe");
  ASSERT_TRUE(closed);
  EXPECT_EQ(static_cast<int>(core::LoadLibraryInto(closed->pid(), OwnLibrary())),
            static_cast<int>(core::InjectResult::kNoAccess));
}

// A target of ours whose window thread is made to load slow_attach.dll:
// started, and ended with the test.
class SlowLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target = drive::Program::Start(drive::TestDir(), L"spy_target.exe");
    ASSERT_TRUE(target);
    window = target->WaitWindow(L"KorrinSpyTarget");
    ASSERT_TRUE(window);
  }
  bool Answers() const {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored) != 0;
  }
  std::unique_ptr<drive::Program> target;
  HWND window = nullptr;
};

// The loading thread runs late when the target's loader is held (a library's
// slow start-up, or the program paused in a debugger). The wait gives up,
// but the path stays for the thread: when the loader comes free the library
// is loaded and the target goes on. Freed, the path was read from memory
// that was gone and the target died.
TEST_F(SlowLoaderTest, AWaitThatEndsFirstLeavesTheTargetWhole) {
  const std::wstring name = L"Local\\KorrinSlowAttach." + std::to_wstring(target->pid());
  ui::Handle started(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
  ASSERT_TRUE(started);
  PostMessageW(window, RegisterWindowMessageW(L"KorrinSpyTargetLoadSlow"), 2000, 0);
  ASSERT_EQ(WaitForSingleObject(started.get(), 15000), WAIT_OBJECT_0) << "the target's loader is held now";
  EXPECT_EQ(static_cast<int>(core::LoadLibraryInto(target->pid(), OwnLibrary(), 200)),
            static_cast<int>(core::InjectResult::kTimedOut));
  EXPECT_TRUE(drive::WaitUntil([&] { return core::HasModule(target->pid(), OwnLibrary()) || !target->Running(); },
                               20000));
  EXPECT_TRUE(core::HasModule(target->pid(), OwnLibrary())) << "loaded once the loader came free";
  EXPECT_TRUE(target->Running());
  EXPECT_TRUE(Answers());
}

// A library whose own start-up is slow, given less time than it takes:
// the target is alive and answering once the library is in.
TEST_F(SlowLoaderTest, ALibraryWhoseStartUpOutlastsTheWaitIsLoadedAfterwards) {
  const std::wstring slow = drive::TestDir() + L"\\slow_attach.dll";
  EXPECT_EQ(static_cast<int>(core::LoadLibraryInto(target->pid(), slow, 200)),
            static_cast<int>(core::InjectResult::kTimedOut));
  EXPECT_TRUE(drive::WaitUntil([&] { return core::HasModule(target->pid(), slow) || !target->Running(); }, 20000));
  EXPECT_TRUE(target->Running());
  EXPECT_TRUE(Answers());
}


// The integrity level of a process, as its SID's text; empty when it cannot be read.
std::wstring IntegrityOf(DWORD pid) {
  ui::Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  HANDLE raw = nullptr;
  if (!process || !OpenProcessToken(process.get(), TOKEN_QUERY, &raw)) return {};
  ui::Handle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenIntegrityLevel, nullptr, 0, &size);
  std::vector<BYTE> label(size);
  if (size == 0 || !GetTokenInformation(token.get(), TokenIntegrityLevel, label.data(), size, &size)) return {};
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_MANDATORY_LABEL*>(label.data())->Label.Sid, &text)) return {};
  std::wstring result(text);
  LocalFree(text);
  return result;
}

struct Label {
  bool found = false;
  DWORD mask = 0;
  std::wstring level;  // SID text
};

// The mandatory label an object carries, read back from the system.
Label LabelOf(HANDLE object) {
  Label label;
  PACL sacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(object, SE_KERNEL_OBJECT, LABEL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, &sacl,
                      &descriptor) != ERROR_SUCCESS)
    return label;
  for (DWORD i = 0; sacl && i < sacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(sacl, i, &ace) || static_cast<ACE_HEADER*>(ace)->AceType != SYSTEM_MANDATORY_LABEL_ACE_TYPE) continue;
    auto* mandatory = static_cast<SYSTEM_MANDATORY_LABEL_ACE*>(ace);
    LPWSTR text = nullptr;
    if (ConvertSidToStringSidW(&mandatory->SidStart, &text)) {
      label.level = text;
      LocalFree(text);
    }
    label.found = true;
    label.mask = mandatory->Mask;
  }
  LocalFree(descriptor);
  return label;
}

// What Korrin shares with a process it watches is made at that process's
// integrity level, and a process of a lower level may neither write it nor
// read it (the block holds the session token a batch must carry); the
// process itself, of the same user and level, opens it to read and write.
TEST(SharedBlock, IsMadeAtThePeersLevelAndClosedToLowerLevelsBothWays) {
  auto peer = drive::Program::Start(drive::TestDir(), L"spy_target.exe");
  ASSERT_TRUE(peer);
  ASSERT_TRUE(peer->WaitWindow(L"KorrinSpyTarget"));
  const std::wstring level = IntegrityOf(peer->pid());
  ASSERT_FALSE(level.empty()) << "the peer's integrity level cannot be read here";
  const std::wstring block_name = L"Local\\KorrinTestBlock." + std::to_wstring(peer->pid());
  const std::wstring event_name = L"Local\\KorrinTestEvent." + std::to_wstring(peer->pid());
  auto block = core::SharedBlock::Create(block_name, 4096, peer->pid());
  ASSERT_TRUE(block);
  ui::Handle event(core::CreatePeerEvent(event_name, peer->pid()));
  ASSERT_TRUE(event);

  struct Case {
    const char* what;
    ui::Handle object;
  } cases[] = {
      {"the block", ui::Handle(OpenFileMappingW(READ_CONTROL, FALSE, block_name.c_str()))},
      {"the event", ui::Handle(OpenEventW(READ_CONTROL, FALSE, event_name.c_str()))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.object);
    const Label label = LabelOf(c.object.get());
    ASSERT_TRUE(label.found) << "no mandatory label: the system's default security was used";
    EXPECT_EQ(label.level, level);
    EXPECT_EQ(label.mask, static_cast<DWORD>(SYSTEM_MANDATORY_LABEL_NO_WRITE_UP | SYSTEM_MANDATORY_LABEL_NO_READ_UP));
  }

  // Opened by name as the peer opens it: what one writes, the other reads.
  ui::Handle opened(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, block_name.c_str()));
  ASSERT_TRUE(opened) << GetLastError();
  void* view = MapViewOfFile(opened.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 4096);
  ASSERT_TRUE(view);
  *static_cast<volatile uint32_t*>(view) = 0x4B6F7272;
  EXPECT_EQ(*block->as<volatile uint32_t>(), 0x4B6F7272u);
  block->as<volatile uint32_t>()[1] = 0x696E;
  EXPECT_EQ(static_cast<volatile uint32_t*>(view)[1], 0x696Eu);
  UnmapViewOfFile(view);
  ui::Handle signalled(OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, event_name.c_str()));
  ASSERT_TRUE(signalled) << GetLastError();
  ASSERT_TRUE(SetEvent(signalled.get()));
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
}

}  // namespace
