// The capture of any program the user names, not only sievo: a program of
// ours that sends with WinHTTP or WinINet (tests/http_client.cpp), of
// Korrin's architecture and of the other, chosen by its id typed into the
// process box, by the cross-hair dragged onto its window and from "选择…";
// several at once, each row with its program; HTTPS in plain text; programs
// that cannot be entered told at once, with nothing changed; either side
// killed, the other goes on.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "capture/http_message.h"
#include "testsupport/driver.h"
#include "testsupport/http_server.h"
#include "testsupport/korrin.h"
#include "ui/text.h"

namespace {

constexpr UINT kClientRequest = WM_APP + 1;  // tests/http_client.cpp
constexpr UINT kClientCount = WM_APP + 2;
// "name=中文&x=1" in GBK, as the client posts it.
const char kGbkForm[] = "name=\xD6\xD0\xCE\xC4&x=1";

// Ends the process at once, as the task manager does.
void Kill(DWORD pid) {
  if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
    TerminateProcess(process, 9);
    CloseHandle(process);
  }
}

// Where 32-bit programs cannot run, the tests of a client of the other
// architecture are skipped (scripts/test.sh says why).
bool OtherArchitectureRuns() { return std::getenv("KORRIN_NO_OTHER_ARCH") == nullptr; }

struct Client {
  std::unique_ptr<drive::Program> program;
  HWND window = nullptr;
  DWORD pid() const { return program->pid(); }
  std::wstring name;  // its file name, as the capture names it
  // Completed requests: answered by the client's window.
  long done() const { return static_cast<long>(drive::Ask(window, kClientCount, 0, 0)); }
  void Send(int what, LPARAM n = 0) const { PostMessageW(window, kClientRequest, static_cast<WPARAM>(what), n); }
};

class CaptureProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* path : {"/page", "/form"}) {
      drive::Resource page;
      page.body = std::string("<html>") + path + "</html>";
      server.Serve(path, page);
    }
  }
  void TearDown() override {
    for (Client& c : clients)
      if (c.program) c.program->End();
    if (korrin) korrin->End();
  }

  void StartKorrin() {
    ASSERT_TRUE(session.Start(L"顶部导航2", L"窗口_web抓包"));
    korrin = &session.program();
    main = session.main();
    capture = korrin->Find(L"窗口_web抓包");
    ASSERT_TRUE(capture);
    list = Control(L"超级列表框1");
    ASSERT_TRUE(list);
  }
  // A client under a name of its own in the test's folder, for `api`
  // ("winhttp" or "wininet") against `address`; of the other architecture
  // when asked.
  Client StartClient(const std::wstring& name, const std::string& api, bool other_architecture,
                     const std::string& address = {}) {
    Client c;
    c.name = name;
    const std::wstring from =
        drive::TestDir() + (other_architecture ? L"\\http_client_other_arch.exe" : L"\\http_client.exe");
    EXPECT_TRUE(CopyFileW(from.c_str(), (dir.path() + L"\\" + name).c_str(), FALSE));
    c.program = drive::Program::Start(dir.path(), name,
                                      drive::ToWide(api + " " + (address.empty() ? server.Url("") : address)));
    EXPECT_TRUE(c.program);
    if (c.program) c.window = c.program->WaitWindow(L"KorrinHttpClient");
    EXPECT_TRUE(c.window);
    return c;
  }

  HWND Control(const wchar_t* name, const wchar_t* caption = L"") const { return drive::Find(capture, name, caption); }
  void Act(const wchar_t* caption) { drive::Click(Control(L"超级按钮_抓包按钮", caption)); }
  std::wstring StartCaption() const {
    return Control(L"超级按钮_抓包按钮", L"开始") ? L"开始" : Control(L"超级按钮_抓包按钮", L"暂停") ? L"暂停" : L"?";
  }
  std::wstring Programs() const { return drive::StatusBarText(Control(L"状态条1"), 2); }
  std::wstring RowChannel() const { return drive::StatusBarText(Control(L"状态条1"), 3); }
  int Rows() const { return drive::ListCount(list); }
  std::wstring Cell(int row, int column) const { return drive::ListViewCell(list, row, column); }
  // The rows of the list whose data begins so.
  std::vector<int> RowsStarting(const std::wstring& start) const {
    std::vector<int> rows;
    for (int i = 0; i < Rows(); ++i)
      if (Cell(i, 3).rfind(start, 0) == 0) rows.push_back(i);
    return rows;
  }
  bool WaitRowStarting(const std::wstring& start, DWORD timeout_ms = 15000) const {
    return drive::WaitUntil([&] { return !RowsStarting(start).empty(); }, timeout_ms);
  }
  // The id typed into the process box as a user types it.
  void TypeProcessId(DWORD pid) {
    HWND box = Control(L"编辑框_浏览器进程id");
    drive::FocusWindow(box);
    drive::SetText(box, L"");
    drive::TypeText(std::to_wstring(pid));
  }
  // Started on the client chosen, and told it captures it.
  void ExpectCapturing(const Client& c) {
    ASSERT_TRUE(drive::WaitUntil([&] { return StartCaption() == L"暂停"; }, 20000)) << "the capture never began";
    EXPECT_TRUE(drive::WaitUntil(
        [&] { return Programs().find(c.name + L" (" + std::to_wstring(c.pid()) + L")") != std::wstring::npos; }))
        << "the status says " << ui::Utf8(Programs());
    EXPECT_FALSE(FindWindowW(L"mzqrsievo", nullptr)) << "sievo was started";
    EXPECT_FALSE(drive::WaitMessageBox(*korrin, 0)) << "a question was asked";
  }
  // A GET and a GBK POST of the client are listed as it sent them, its
  // rows naming it in "进程".
  void ExpectItsRequestsListed(const Client& c) {
    const long before = c.done();
    c.Send(1);
    c.Send(2);
    ASSERT_TRUE(drive::WaitUntil([&] { return c.done() >= before + 2; }, 20000)) << "the client's requests did not end";
    ASSERT_TRUE(WaitRowStarting(L"GET /page")) << "the GET was not listed";
    ASSERT_TRUE(WaitRowStarting(L"POST /form")) << "the POST was not listed";
    const int post = RowsStarting(L"POST /form").front();
    EXPECT_EQ(Cell(post, 4), c.name + L" (" + std::to_wstring(c.pid()) + L")");
    // The GBK body as it went, shown as GBK text: in the request's row, or
    // in a row of its own where the program sent it apart (WinHTTP does).
    EXPECT_TRUE(drive::WaitUntil([&] {
      for (int i = post; i < Rows(); ++i)
        if (Cell(i, 3).find(L"name=中文&x=1") != std::wstring::npos) return true;
      return false;
    })) << ui::Utf8(Cell(post, 3));
  }

  drive::KorrinSession session;
  const drive::ProgramDir& dir = session.dir();
  drive::LoopbackServer server;
  drive::Program* korrin = nullptr;
  HWND main = nullptr, capture = nullptr, list = nullptr;
  std::vector<Client> clients;
};

// Typed into the box: a WinHTTP program of Korrin's own architecture.
TEST_F(CaptureProgramTest, AProgramWhoseIdIsTypedIsCapturedAndSievoIsNotOffered) {
  clients.push_back(StartClient(L"winhttp_client.exe", "winhttp", false));
  StartKorrin();
  TypeProcessId(clients[0].pid());
  Act(L"开始");
  ExpectCapturing(clients[0]);
  ExpectItsRequestsListed(clients[0]);
  drive::Screenshot(main, drive::ShotPath(L"capture-any-program.png"));
}

// From "选择…": a WinINet program of the other architecture, through the
// helper of that architecture.
TEST_F(CaptureProgramTest, AProgramOfTheOtherArchitectureChosenFromTheListIsCaptured) {
  if (!OtherArchitectureRuns()) GTEST_SKIP() << std::getenv("KORRIN_NO_OTHER_ARCH");
  clients.push_back(StartClient(L"wininet_other.exe", "wininet", true));
  StartKorrin();
  drive::Click(Control(L"按钮_选择进程"));
  HWND programs = korrin->WaitControl(L"超级列表框_程序");
  ASSERT_TRUE(programs);
  const std::wstring id = std::to_wstring(clients[0].pid());
  int row = -1;
  ASSERT_TRUE(drive::WaitUntil([&] {
    for (int i = 0; i < drive::ListCount(programs) && row < 0; ++i)
      if (drive::ListViewCell(programs, i, 1) == id) row = i;
    return row >= 0;
  })) << "the list lacks the client";
  EXPECT_EQ(drive::ListViewCell(programs, row, 0), L"wininet_other.exe");
  EXPECT_EQ(drive::ListViewCell(programs, row, 2), sizeof(void*) == 8 ? L"32" : L"64");
  EXPECT_NE(drive::ListViewCell(programs, row, 3).find(L"HTTP 测试程序"), std::wstring::npos);
  drive::Screenshot(GetAncestor(programs, GA_ROOT), drive::ShotPath(L"capture-chooser.png"));
  const RECT r = drive::ListViewRowRect(programs, row);
  drive::DoubleClickAt(programs, r.left + 20, (r.top + r.bottom) / 2);
  ASSERT_TRUE(drive::WaitUntil([&] { return !IsWindow(programs); })) << "the list stays open";
  EXPECT_EQ(drive::Text(Control(L"编辑框_浏览器进程id")), id);
  Act(L"开始");
  ExpectCapturing(clients[0]);
  ExpectItsRequestsListed(clients[0]);
}

// The cross-hair dragged from beside the box onto the client's window.
TEST_F(CaptureProgramTest, TheCrossHairDraggedOntoAWindowChoosesItsProgram) {
  clients.push_back(StartClient(L"picked_client.exe", "winhttp", false));
  StartKorrin();
  const RECT picker = drive::ScreenRect(Control(L"图片框_抓包进程"));
  const RECT target = drive::ScreenRect(clients[0].window);
  drive::Drag({(picker.left + picker.right) / 2, (picker.top + picker.bottom) / 2},
              {(target.left + target.right) / 2, (target.top + target.bottom) / 2});
  ASSERT_TRUE(drive::WaitUntil(
      [&] { return drive::Text(Control(L"编辑框_浏览器进程id")) == std::to_wstring(clients[0].pid()); }))
      << "the box holds " << ui::Utf8(drive::Text(Control(L"编辑框_浏览器进程id")));
  Act(L"开始");
  ExpectCapturing(clients[0]);
  ExpectItsRequestsListed(clients[0]);
}

// HTTPS through Schannel: the request is listed in plain text, marked as
// HTTPS, and no row holds the ciphertext.
TEST_F(CaptureProgramTest, HttpsOfAProgramIsListedInPlainTextWithoutCiphertext) {
  const std::string port = drive::TlsServerPort();
  if (port.empty()) GTEST_SKIP() << "started without the loopback HTTPS server";
  clients.push_back(StartClient(L"tls_client.exe", "winhttp", false, "https://localhost:" + port));
  StartKorrin();
  TypeProcessId(clients[0].pid());
  Act(L"开始");
  ExpectCapturing(clients[0]);
  const long before = clients[0].done();
  clients[0].Send(1);
  ASSERT_TRUE(drive::WaitUntil([&] { return clients[0].done() > before; }, 20000)) << "the HTTPS request did not end";
  ASSERT_TRUE(WaitRowStarting(L"GET /page"));
  const int row = RowsStarting(L"GET /page").front();
  const RECT r = drive::ListViewRowRect(list, row);
  drive::FocusWindow(main);
  drive::ClickAt(list, r.left + 10, (r.top + r.bottom) / 2);
  EXPECT_TRUE(drive::WaitUntil([&] { return RowChannel() == L"HTTPS 明文"; })) << ui::Utf8(RowChannel());
  for (int i = 0; i < Rows(); ++i) {
    const std::wstring prefix = Cell(i, 2);
    EXPECT_TRUE(prefix.empty() || (prefix[0] != 0x16 && prefix[0] != 0x17)) << "row " << i << " is ciphertext";
  }
  EXPECT_EQ(Programs().find(L"密文"), std::wstring::npos) << ui::Utf8(Programs());
}

// A second program added while the first is captured: both listed, each
// row with its own program; then the first killed: the second goes on,
// Korrin answers; then Korrin killed: the client goes on sending.
TEST_F(CaptureProgramTest, TwoProgramsAtOnceAndEitherSideKilled) {
  const bool other = OtherArchitectureRuns();
  clients.push_back(StartClient(L"first_client.exe", "winhttp", false));
  clients.push_back(StartClient(L"second_client.exe", other ? "wininet" : "winhttp", other));
  StartKorrin();
  TypeProcessId(clients[0].pid());
  Act(L"开始");
  ExpectCapturing(clients[0]);
  // Added while capturing: typed, and Enter.
  TypeProcessId(clients[1].pid());
  drive::PressKey(VK_RETURN);
  ASSERT_TRUE(drive::WaitUntil([&] {
    return Programs().find(L"second_client.exe (" + std::to_wstring(clients[1].pid()) + L")") != std::wstring::npos;
  }, 20000)) << ui::Utf8(Programs());
  EXPECT_NE(Programs().find(L"first_client.exe"), std::wstring::npos) << "the first is still named";
  clients[0].Send(1);
  clients[1].Send(4);
  ASSERT_TRUE(WaitRowStarting(L"GET /page HTTP"));
  ASSERT_TRUE(WaitRowStarting(L"GET /page?again=1"));
  const auto program_of = [&](const std::wstring& start) { return Cell(RowsStarting(start).front(), 4); };
  EXPECT_EQ(program_of(L"GET /page HTTP"), L"first_client.exe (" + std::to_wstring(clients[0].pid()) + L")");
  EXPECT_EQ(program_of(L"GET /page?again=1"), L"second_client.exe (" + std::to_wstring(clients[1].pid()) + L")");

  // The first client killed while captured.
  Kill(clients[0].pid());
  ASSERT_TRUE(clients[0].program->WaitExit(10000));
  const int rows = Rows();
  clients[1].Send(1);
  EXPECT_TRUE(drive::WaitUntil([&] { return Rows() > rows; }, 15000)) << "the second program is no longer captured";
  DWORD_PTR ignored = 0;
  EXPECT_TRUE(SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored)) << "Korrin does not answer";

  // Korrin killed while capturing: the client goes on, its requests reach
  // the server.
  Kill(korrin->pid());
  ASSERT_TRUE(korrin->WaitExit(10000));
  korrin = nullptr;
  const long before = clients[1].done();
  const size_t served = server.Requests().size();
  for (int i = 0; i < 3; ++i) clients[1].Send(2);
  EXPECT_TRUE(drive::WaitUntil([&] { return clients[1].done() >= before + 3; }, 20000)) << "the client stopped";
  EXPECT_GE(server.Requests().size(), served + 3);
}

// What cannot be entered is told within a second, with the reason, and
// nothing changes: a program that has ended, an id that is no process.
// (Timed: it runs alone.)
TEST_F(CaptureProgramTest, AProgramThatCannotBeEnteredIsToldAndNothingChanges) {
  // A process that ends at once: the architecture probe exits with 42.
  auto ended = drive::Program::Start(L"", drive::TestDir() + L"\\arch_probe.exe");
  ASSERT_TRUE(ended);
  ASSERT_TRUE(ended->WaitExit(10000));
  const DWORD gone = ended->pid();
  ended.reset();
  StartKorrin();
  for (const DWORD pid : {gone, static_cast<DWORD>(999996)}) {
    SCOPED_TRACE(pid);
    TypeProcessId(pid);
    const ULONGLONG asked = GetTickCount64();
    Act(L"开始");
    HWND box = drive::WaitMessageBox(*korrin, 5000);
    ASSERT_TRUE(box) << "nothing was said";
    const ULONGLONG told = GetTickCount64() - asked;
    const std::wstring text = drive::MessageBoxText(box);
    EXPECT_EQ(text.rfind(L"无法抓取进程 " + std::to_wstring(pid) + L"：", 0), 0u) << ui::Utf8(text);
    EXPECT_NE(text.find(L"没有进程 ID 为"), std::wstring::npos) << ui::Utf8(text);
    EXPECT_LT(told, 1000u) << "told after " << told << " ms";
    drive::AnswerMessageBox(box);
    ASSERT_TRUE(drive::WaitUntil([&] { return !IsWindow(box); }));
    EXPECT_EQ(StartCaption(), L"开始");
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Programs(), L"");
    EXPECT_FALSE(FindWindowW(L"mzqrsievo", nullptr)) << "sievo was started";
  }
}

}  // namespace
