// The web capture page end to end: Korrin's capture window with the real
// sievo, or with a program of ours that passes for it, against the loopback
// server. The records are read from the capture window's list as the user
// sees them.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "capture/capture_wire.h"
#include "capture/charsets.h"
#include "capture/copy_as.h"
#include "capture/har_reader.h"
#include "capture/har_writer.h"
#include "capture/http_message.h"
#include "core/injection.h"
#include "testsupport/driver.h"
#include "testsupport/host.h"
#include "testsupport/http_bodies.h"
#include "testsupport/korrin.h"
#include "testsupport/http_server.h"
#include "ui/clipboard.h"
#include "ui/files.h"
#include "ui/text.h"

namespace {

constexpr UINT kClientRequest = WM_APP + 1;  // tests/capture_client.cpp
const char kFormBody[] = "name=%E4%B8%AD&x=1";

// Every process of that file name, ended.
void EndAll(const wchar_t* exe) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (lstrcmpiW(entry.szExeFile, exe) != 0) continue;
    if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
      TerminateProcess(p, 0);
      WaitForSingleObject(p, 5000);
      CloseHandle(p);
    }
  }
  CloseHandle(snapshot);
}

DWORD ProcessOf(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid;
}

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EndAll(L"sievo.exe");
    const struct {
      const char* path;
      const char* body;
    } pages[] = {{"/page", "<html>page</html>"},
                 {"/form", "<html>form</html>"},
                 {"/utf8", "\xE4\xB8\xAD\xE6\x96\x87"},
                 {"/big5", "\xA4\xA4\xA4\xE5"}};
    for (const auto& p : pages) {
      drive::Resource page;
      page.body = p.body;
      server.Serve(p.path, page);
    }
  }
  void TearDown() override {
    if (korrin) korrin->End();
    EndAll(L"sievo.exe");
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
  // Our client in the browser's place: tool\sievo.exe with a window of the
  // browser's class.
  std::unique_ptr<drive::Program> StartClientAsBrowser(const std::string& site = {}) {
    EXPECT_TRUE(CopyFileW((drive::TestDir() + L"\\capture_client.exe").c_str(), (dir.path() + L"\\tool\\sievo.exe").c_str(),
                          FALSE));
    auto client =
        drive::Program::Start(dir.path(), L"tool\\sievo.exe", drive::ToWide(site.empty() ? server.Url("") : site));
    EXPECT_TRUE(client && client->WaitWindow(L"mzqrsievo"));
    return client;
  }
  // The client's request, and its arrival at the server.
  void Request(const drive::Program& client, int what) {
    const size_t before = server.Requests().size();
    PostMessageW(client.WaitWindow(L"mzqrsievo"), kClientRequest, static_cast<WPARAM>(what), 0);
    ASSERT_TRUE(drive::WaitUntil([&] { return server.Requests().size() > before; }, 15000));
  }

  HWND Control(const wchar_t* name, const wchar_t* caption = L"") const { return drive::Find(capture, name, caption); }
  void Act(const wchar_t* caption) { drive::Click(Control(L"超级按钮_抓包按钮", caption)); }
  std::wstring StartCaption() const {
    HWND first = Control(L"超级按钮_抓包按钮", L"开始");
    return first ? L"开始" : Control(L"超级按钮_抓包按钮", L"暂停") ? L"暂停" : L"?";
  }
  int Rows() const { return drive::ListCount(list); }
  std::wstring Cell(int row, int column) const { return drive::ListViewCell(list, row, column); }
  bool WaitRows(int n) const { return drive::WaitUntil([&] { return Rows() >= n; }, 15000); }
  // The first row whose data begins with the text; -1 when none does.
  int RowBeginningWith(const std::wstring& text) const {
    for (int i = 0; i < Rows(); ++i)
      if (Cell(i, 3).rfind(text, 0) == 0) return i;
    return -1;
  }
  // A request of the client that must be listed, as the marker after the
  // requests before it: the provider hands the calls of one process to the
  // capture window in order, a batch taken before the next is sent, and
  // the window lists them in the order they came.
  ::testing::AssertionResult ListedAfterTheOthers(const drive::Program& client) {
    return drive::MarkerArrived(
        "a later request, listed", [&] { Request(client, 7); }, [&] { return RowBeginningWith(L"GET /page?q=1 ") >= 0; });
  }
  // Whether the capture is open for the process, as the control block
  // Korrin shares with its provider says; false without a block.
  static bool CaptureOpenFor(DWORD pid) {
    const std::wstring name = capture::kControlName + std::to_wstring(pid);
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    if (!mapping) return false;
    const auto* block = static_cast<const capture::ControlBlock*>(
        MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(capture::ControlBlock)));
    const bool open = block && block->armed;
    if (block) UnmapViewOfFile(block);
    CloseHandle(mapping);
    return open;
  }
  std::wstring Status() const { return drive::StatusBarText(Control(L"状态条1"), 1); }
  // What the status bar says of the selected row's connection.
  std::wstring RowChannel() const { return drive::StatusBarText(Control(L"状态条1"), 3); }
  // Which programs the capture records (status part 2).
  std::wstring Programs() const { return drive::StatusBarText(Control(L"状态条1"), 2); }
  // Korrin brought in front (sievo may lie over it), then the row clicked.
  void ClickRow(int row) const {
    drive::FocusWindow(main);
    const RECT r = drive::ListViewRowRect(list, row);
    drive::ClickAt(list, r.left + 10, (r.top + r.bottom) / 2);
  }
  // Starts the capture, and sievo with it.
  HWND StartCaptureWithBrowser() {
    Act(L"开始");
    HWND box = drive::WaitMessageBox(*korrin);
    EXPECT_TRUE(box);
    if (!box) return nullptr;
    EXPECT_EQ(drive::MessageBoxText(box), L"浏览器未运行!是否立即运行?");
    drive::AnswerMessageBox(box, IDYES);
    HWND browser = nullptr;
    // Shown, and so built: its window exists before its controls do.
    EXPECT_TRUE(drive::WaitUntil(
        [&] { return (browser = FindWindowW(L"mzqrsievo", nullptr)) != nullptr && IsWindowVisible(browser); }, 15000));
    // Below Korrin's window, not over its list: a click on a row reaches the
    // row whichever window sievo's pages bring to the front meanwhile.
    const RECT korrin_window = drive::ScreenRect(main);
    SetWindowPos(browser, nullptr, korrin_window.left, korrin_window.bottom + 8, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(drive::WaitUntil([&] { return StartCaption() == L"暂停"; }));
    return browser;
  }
  static void Open(HWND browser, const std::string& address) {
    HWND box = drive::Find(browser, L"组合框1");
    ASSERT_TRUE(box);
    drive::FocusWindow(FindWindowExW(box, nullptr, L"Edit", nullptr));
    drive::SetText(box, drive::ToWide(address));
    drive::PressKey(VK_RETURN);
  }
  // An item of the record menu, opened on the data box and chosen with the
  // keyboard: `downs` presses of Down (the separators are stepped over).
  void ChooseRecordMenu(int downs) const {
    drive::RightClick(Control(L"编辑框_抓包数据"));
    for (int i = 0; i < downs; ++i) drive::PressKey(VK_DOWN);
    drive::PressKey(VK_RETURN);
  }
  // The row clicked, its data shown, then a "复制为" item: what it put on
  // the clipboard (GBK), after the notice was answered.
  std::string CopyRowAs(int row, int downs) const {
    ClickRow(row);
    EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(Control(L"编辑框_抓包数据")) == Cell(row, 3); }));
    ChooseRecordMenu(downs);
    HWND box = drive::WaitMessageBox(*korrin);
    EXPECT_TRUE(box);
    if (!box) return {};
    EXPECT_EQ(drive::MessageBoxText(box), L"已经复制到剪辑版内!");
    drive::AnswerMessageBox(box);
    return ui::ClipboardText();
  }
  // A radio button clicked by message: the click and its handler are done
  // when the message returns.
  void Choose(const wchar_t* radio) const { drive::Ask(Control(radio), BM_CLICK, 0, 0); }

  drive::KorrinSession session;
  const drive::ProgramDir& dir = session.dir();
  drive::LoopbackServer server;
  drive::Program* korrin = nullptr;
  HWND main = nullptr, capture = nullptr, list = nullptr;
};

TEST_F(CaptureTest, StartAsksToRunTheBrowserAndRecordsWhatItSends) {
  StartKorrin();
  EXPECT_EQ(Status(), L"抓包状态【关闭】");
  HWND browser = StartCaptureWithBrowser();
  ASSERT_TRUE(browser);
  EXPECT_EQ(drive::Text(Control(L"编辑框_浏览器进程id")), std::to_wstring(ProcessOf(browser)));

  // An address typed into sievo: the request as the server received it.
  Open(browser, server.Url("/page"));
  ASSERT_TRUE(drive::WaitUntil([&] { return !server.Requests().empty(); }, 15000));
  ASSERT_TRUE(WaitRows(1));
  const std::string request = server.Requests().front();
  EXPECT_EQ(Cell(0, 0), L"0");
  EXPECT_EQ(Cell(0, 1), L"Send");
  EXPECT_EQ(Cell(0, 2), L"GET ");
  EXPECT_EQ(Cell(0, 3), drive::ToWide(request));
  ClickRow(0);
  EXPECT_EQ(RowChannel(), L"") << "a plain HTTP row";

  // Korrin goes; the browser, hooked as it is, goes on loading pages.
  korrin->End();
  const size_t before = server.Requests().size();
  Open(browser, server.Url("/form"));
  EXPECT_TRUE(drive::WaitUntil([&] { return server.Requests().size() > before; }, 15000));
}

TEST_F(CaptureTest, ResponsesAreRecordedAsRecvWhenAsked) {
  auto client = StartClientAsBrowser();
  StartKorrin();
  drive::Click(Control(L"选择框_抓取返回数据"));
  Act(L"开始");
  ASSERT_TRUE(drive::WaitUntil([&] { return StartCaption() == L"暂停"; }));
  EXPECT_EQ(drive::Text(Control(L"编辑框_浏览器进程id")), std::to_wstring(client->pid()));
  Request(*client, 2);
  ASSERT_TRUE(WaitRows(2));
  EXPECT_EQ(Cell(0, 1), L"Send");
  EXPECT_EQ(Cell(1, 1), L"Recv");
  EXPECT_EQ(Cell(1, 2), L"HTTP");
  EXPECT_EQ(Cell(1, 3).rfind(L"HTTP/1.1 200 OK\r\n", 0), 0u) << "the block that begins the response";
  const RECT row = drive::ListViewRowRect(list, 1);
  drive::ClickAt(list, row.left + 10, (row.top + row.bottom) / 2);
  drive::Screenshot(main, drive::ShotPath(L"capture-page.png"));
}

// The browser's threads take and give back the heap's lock all the time
// while the capture goes in: holding them to write the hooks allocates
// nothing, so it never waits on a lock a held thread has; the browser
// answers and its traffic is captured.
TEST_F(CaptureTest, ABrowserBusyWithItsHeapsIsHookedWithoutFreezing) {
  auto client = StartClientAsBrowser();
  HWND window = client->WaitWindow(L"mzqrsievo");
  PostMessageW(window, kClientRequest, 4, 0);
  StartKorrin();
  Act(L"开始");
  ASSERT_TRUE(drive::WaitUntil([&] { return StartCaption() == L"暂停"; }, 15000)) << "the provider's word came";
  DWORD_PTR ignored = 0;
  EXPECT_TRUE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored)) << "the browser answers";
  Request(*client, 1);
  ASSERT_TRUE(WaitRows(1));
  EXPECT_EQ(Cell(0, 2), L"POST");
  EXPECT_TRUE(client->Running());
}

TEST_F(CaptureTest, StopPauseStartClearAndOtherProgramsFollowTheStateTable) {
  auto client = StartClientAsBrowser();
  // The same program under another name is some other program.
  ASSERT_TRUE(CopyFileW((drive::TestDir() + L"\\capture_client.exe").c_str(), (dir.path() + L"\\other.exe").c_str(), FALSE));
  auto other = drive::Program::Start(dir.path(), L"other.exe", drive::ToWide(server.Url("")));
  ASSERT_TRUE(other);
  StartKorrin();
  Act(L"开始");
  ASSERT_TRUE(drive::WaitUntil([&] { return StartCaption() == L"暂停"; }));
  Request(*client, 2);
  ASSERT_TRUE(WaitRows(1));
  // Another program's requests are never listed: it is never given the
  // provider, the only way its calls could come to Korrin.
  const size_t before_other = server.Requests().size();
  for (HWND w : other->Windows()) PostMessageW(w, kClientRequest, 2, 0);
  ASSERT_TRUE(drive::WaitUntil([&] { return server.Requests().size() > before_other; }, 15000));
  EXPECT_FALSE(core::HasModule(other->pid(), dir.path() + L"\\" + capture::kProviderName));
  EXPECT_FALSE(CaptureOpenFor(other->pid())) << "no capture block for it";
  Request(*client, 2);
  ASSERT_TRUE(WaitRows(2));
  EXPECT_EQ(Rows(), 2);

  // 清空 while capturing: the list empties and records keep coming.
  Act(L"清空");
  EXPECT_EQ(Rows(), 0);
  Request(*client, 2);
  ASSERT_TRUE(WaitRows(1));
  EXPECT_EQ(Cell(0, 0), L"0");

  // 停止 closes the capture: nothing is recorded; the caption still says
  // 暂停, and a click on it only pauses; the next one starts again. What
  // came while it was stopped would be listed before the first request
  // after the start.
  ASSERT_TRUE(CaptureOpenFor(client->pid()));
  Act(L"停止");
  ASSERT_TRUE(drive::WaitUntil([&] { return !CaptureOpenFor(client->pid()); })) << "the provider is told";
  Request(*client, 2);
  EXPECT_EQ(StartCaption(), L"暂停");
  Act(L"暂停");
  ASSERT_TRUE(drive::WaitUntil([&] { return StartCaption() == L"开始"; }));
  Request(*client, 2);
  Act(L"开始");
  ASSERT_TRUE(drive::WaitUntil([&] { return StartCaption() == L"暂停"; }));
  ASSERT_TRUE(ListedAfterTheOthers(*client));
  EXPECT_EQ(Rows(), 2) << "nothing of the stopped capture";
  EXPECT_EQ(RowBeginningWith(L"GET /page?q=1 "), 1);
  EXPECT_EQ(Status(), L"抓包状态【关闭】") << "the action bar never writes the status";
}

// A stop rule pauses the capture at its record, and the status says so in
// the step that decides it: once it does, every record before is listed,
// and the one that paused is listed or not as the rule says.
struct StopRuleCase {
  const wchar_t* radio;
  const wchar_t* limit;
  std::vector<int> requests;  // of the client, in order (1 a POST, 2 a GET)
  int rows;                   // listed when the status says 暂停
  int post_row;               // the POST's row; -1: none
};

class StopRuleTest : public CaptureTest {
 protected:
  void PausesAtTheRightRecord(const StopRuleCase& c) {
    auto client = StartClientAsBrowser();
    StartKorrin();
    Choose(c.radio);
    drive::SetText(Control(L"编辑框_最多多少条"), c.limit);
    Act(L"开始");
    ASSERT_TRUE(drive::WaitUntil([&] { return StartCaption() == L"暂停"; }));
    for (int what : c.requests) Request(*client, what);
    ASSERT_TRUE(drive::MarkerArrived("the pause in the status", {}, [&] { return Status() == L"抓包状态【暂停】"; }));
    EXPECT_EQ(Rows(), c.rows);
    if (c.post_row >= 0) {
      EXPECT_EQ(Cell(c.post_row, 2), L"POST");
    }
  }
};

TEST_F(StopRuleTest, TheLimitPausesAtTheSendAfterItWithoutListingIt) {
  PausesAtTheRightRecord({L"单选框_拦截到n", L"2", {2, 2, 2}, 2, -1});
}

// The POST and the five sends after it, then a pause; the limit of 30 is
// far off, and the send after the pause is left out.
TEST_F(StopRuleTest, ThePostRulePausesAtTheFifthSendAfterThePost) {
  PausesAtTheRightRecord({L"单选框_拦截到POST自动停止", L"30", {2, 1, 2, 2, 2, 2, 2, 2}, 7, 1});
}

TEST_F(CaptureTest, ACapturedPostIsReplayedByThePostTester) {
  auto client = StartClientAsBrowser();
  StartKorrin();
  Act(L"开始");
  ASSERT_TRUE(drive::WaitUntil([&] { return StartCaption() == L"暂停"; }));
  Request(*client, 1);
  ASSERT_TRUE(WaitRows(1));
  ASSERT_EQ(Cell(0, 2), L"POST");
  const RECT row = drive::ListViewRowRect(list, 0);
  drive::ClickAt(list, row.left + 10, (row.top + row.bottom) / 2);  // the row's data into the data box
  HWND data = Control(L"编辑框_抓包数据");
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(data) == Cell(0, 3); }));

  // The record menu on the data box: its first item is "post测试".
  drive::RightClick(data);
  drive::PressKey(VK_DOWN);
  drive::PressKey(VK_RETURN);
  const std::wstring address = drive::ToWide("127.0.0.1:" + std::to_string(server.port()) + "/form");
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(Control(L"编辑框_post地址")) == address; }))
      << ui::Gbk(drive::Text(Control(L"编辑框_post地址")));
  EXPECT_EQ(drive::ComboSelection(Control(L"组合框_网页提交方式")), 0) << "POST";
  EXPECT_EQ(drive::Text(Control(L"编辑框_数据")), drive::ToWide(kFormBody));
  drive::Screenshot(main, drive::ShotPath(L"capture-post.png"));

  const size_t before = server.Requests().size();
  drive::Ask(Control(L"超级按钮_按钮_post"), BM_CLICK, 0, 0);
  ASSERT_TRUE(drive::WaitUntil([&] { return server.Requests().size() > before; }, 15000));
  const std::string replay = server.Requests().back();
  EXPECT_EQ(replay.rfind("POST /form HTTP/1.1\r\n", 0), 0u) << replay;
  EXPECT_EQ(replay.substr(replay.size() - (sizeof(kFormBody) - 1)), kFormBody);
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(Control(L"编辑框_返回文本")) == L"<html>form</html>"; }));

  // Answers in UTF-8 and Big5, read as such.
  drive::SelectComboItem(Control(L"组合框_网页提交方式"), 1);
  const struct {
    const char* path;
    const wchar_t* radio;
  } answers[] = {{"/utf8", L"单选框_UTF8"}, {"/big5", L"单选框_BLG5"}};
  for (const auto& a : answers) {
    drive::SetText(Control(L"编辑框_post地址"), drive::ToWide("127.0.0.1:" + std::to_string(server.port()) + a.path));
    Choose(a.radio);
    drive::SetText(Control(L"编辑框_返回文本"), L"");
    drive::Ask(Control(L"超级按钮_按钮_post"), BM_CLICK, 0, 0);
    EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(Control(L"编辑框_返回文本")) == L"中文"; }, 15000)) << a.path;
  }
}

// HTTPS, from the loopback TLS server of testsupport/with_tls_server.sh:
// sievo's request and the server's answer are listed as the plain text the
// browser protected and unprotected, and marked as HTTPS when selected; no
// row holds the ciphertext that went over the socket.
TEST_F(CaptureTest, HttpsIsListedAsPlainTextAndMarked) {
  const std::string port = drive::TlsServerPort();
  ASSERT_FALSE(port.empty()) << "run under testsupport/with_tls_server.sh";
  StartKorrin();
  drive::Click(Control(L"选择框_抓取返回数据"));
  HWND browser = StartCaptureWithBrowser();
  ASSERT_TRUE(browser);
  Open(browser, "https://localhost:" + port + "/page?secure=1");
  ASSERT_TRUE(drive::WaitUntil([] { return !drive::TlsServerRequests().empty(); }, 15000));
  const auto has_response = [&] {
    for (int i = 0; i < Rows(); ++i)
      if (Cell(i, 1) == L"Recv" && Cell(i, 3).rfind(L"HTTP/1.", 0) == 0) return true;
    return false;
  };
  // The request went out as ciphertext and the response came in so before
  // it was unprotected: once the plain response is listed, rows of the
  // ciphertext would be too.
  ASSERT_TRUE(drive::WaitUntil(has_response, 15000));

  int request = -1, response = -1;
  for (int i = 0; i < Rows(); ++i) {
    const std::wstring data = Cell(i, 3);
    EXPECT_FALSE(data.empty() || data[0] < L' ') << "row " << i << " holds ciphertext";
    if (request < 0 && Cell(i, 1) == L"Send" && Cell(i, 2) == L"GET ") request = i;
    if (response < 0 && Cell(i, 1) == L"Recv" && Cell(i, 2) == L"HTTP") response = i;
  }
  ASSERT_GE(request, 0);
  ASSERT_GE(response, 0);
  const std::wstring text = Cell(request, 3);
  EXPECT_EQ(text.rfind(L"GET /page?secure=1 HTTP/1.1\r\n", 0), 0u) << text;
  EXPECT_NE(text.find(drive::ToWide("\r\nHost: localhost:" + port + "\r\n")), std::wstring::npos);
  EXPECT_EQ(text.substr(text.size() - 4), L"\r\n\r\n") << "the whole request";

  ClickRow(request);
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(Control(L"编辑框_抓包数据")) == text; }));
  EXPECT_EQ(RowChannel(), L"HTTPS 明文");
  drive::Screenshot(main, drive::ShotPath(L"capture-https.png"));
}

// An HTTPS POST is captured as plain text and the POST tester sends it
// again to its https:// address, where the server sees it a second time.
TEST_F(CaptureTest, AnHttpsPostIsReplayedToItsHttpsAddress) {
  const std::string port = drive::TlsServerPort();
  ASSERT_FALSE(port.empty()) << "run under testsupport/with_tls_server.sh";
  auto client = StartClientAsBrowser("https://localhost:" + port);
  StartKorrin();
  Act(L"开始");
  ASSERT_TRUE(drive::WaitUntil([&] { return StartCaption() == L"暂停"; }));
  const size_t before = drive::TlsServerRequests().size();
  PostMessageW(client->WaitWindow(L"mzqrsievo"), kClientRequest, 1, 0);
  ASSERT_TRUE(drive::WaitUntil([&] { return drive::TlsServerRequests().size() > before; }, 15000));
  ASSERT_TRUE(WaitRows(1));
  ASSERT_EQ(Cell(0, 2), L"POST");
  EXPECT_EQ(Cell(0, 3).rfind(L"POST /form HTTP/1.1\r\n", 0), 0u);
  ClickRow(0);
  HWND data = Control(L"编辑框_抓包数据");
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(data) == Cell(0, 3); }));
  EXPECT_EQ(RowChannel(), L"HTTPS 明文");

  drive::RightClick(data);
  drive::PressKey(VK_DOWN);
  drive::PressKey(VK_RETURN);
  const std::wstring address = drive::ToWide("https://localhost:" + port + "/form");
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(Control(L"编辑框_post地址")) == address; }))
      << ui::Gbk(drive::Text(Control(L"编辑框_post地址")));
  EXPECT_EQ(drive::ComboSelection(Control(L"组合框_网页提交方式")), 0) << "POST";
  EXPECT_EQ(drive::Text(Control(L"编辑框_数据")), drive::ToWide(kFormBody));

  drive::Click(Control(L"超级按钮_按钮_post"));
  ASSERT_TRUE(drive::WaitUntil([&] { return drive::TlsServerRequests().size() > before + 1; }, 15000));
  const std::string replay = drive::TlsServerRequests().back();
  EXPECT_EQ(replay.rfind("POST /form HTTP/1.1\r\n", 0), 0u) << replay;
  EXPECT_EQ(replay.substr(replay.size() - (sizeof(kFormBody) - 1)), kFormBody);
  EXPECT_TRUE(
      drive::WaitUntil([&] { return drive::Text(Control(L"编辑框_返回文本")) == L"<html>secure page</html>"; }, 15000));
}

// Presses of Down that choose an item of the record menu.
enum RecordMenuDowns { kCopyCurl = 4, kCopyCurlCmd = 5, kCopyPython = 6, kCopyPowerShell = 7, kSaveHar = 8, kOpenHar = 9 };

// ---- Response bodies decoded

// A page of a few lines in the Chinese text given (its bytes in the
// page's charset), with a <meta> naming that charset when one is given.
std::string PageIn(const std::string& chinese, const std::string& meta) {
  std::string page = "<html><head>" + meta + "<title>k</title></head><body>\n";
  for (int i = 0; i < 20; ++i) page += "<p>" + chinese + " " + std::to_string(i) + "</p>\n";
  return page + "</body></html>";
}

std::wstring WideOfUtf8(const std::string& utf8) { return ui::WideFromUtf8(utf8); }

// Pages a loopback server sends gzip-compressed, chunked and in GBK, in
// UTF-8 and deflate, and in a coding not decoded here: the data box shows
// each decoded, with what was done beside it (or the bytes as they came,
// saying why), the raw bytes one click away; saved as HAR, content.text
// is each page's text and the file passes har-validator.
TEST_F(CaptureTest, CompressedPagesAreShownDecodedAndSavedAsTheirText) {
  const std::string gbk = PageIn("\xD6\xD0\xCE\xC4", "<meta charset=\"gbk\">"), utf8 = PageIn("\xE4\xB8\xAD\xE6\x96\x87", "");
  const std::string deflated = drive::ZlibDeflate(utf8);
  const struct {
    std::string head, body;
    std::wstring shown;  // the page as the data box shows it after the head
    const wchar_t* note;
  } pages[] = {
      {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n"
       "Connection: close\r\n\r\n",
       drive::Chunked(drive::Gzip(gbk), 100), drive::ToWide(gbk), L"正文：分块 gzip → GBK"},
      {"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Encoding: deflate\r\nContent-Length: " +
           std::to_string(deflated.size()) + "\r\nConnection: close\r\n\r\n",
       deflated, WideOfUtf8(utf8), L"正文：deflate → UTF-8"},
      {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Encoding: br\r\nContent-Length: 6\r\n"
       "Connection: close\r\n\r\n",
       "\x8b\x02\x80\xff\xfe\x03", L"", L"正文：br 无法解码"},
  };
  auto client = StartClientAsBrowser();
  StartKorrin();
  drive::Click(Control(L"选择框_抓取返回数据"));
  Act(L"开始");
  ASSERT_TRUE(drive::WaitUntil([&] { return StartCaption() == L"暂停"; }));
  for (size_t i = 0; i < std::size(pages); ++i) {
    server.SetResponse(pages[i].head + pages[i].body);
    Request(*client, 5);
    ASSERT_TRUE(WaitRows(static_cast<int>(2 * i + 2)));
  }
  ASSERT_TRUE(drive::WaitUntil([&] { return Rows() == 6 && Cell(5, 1) == L"Recv"; }));
  Act(L"暂停");
  HWND data = Control(L"编辑框_抓包数据"), note = Control(L"标签_解码"), decode = Control(L"选择框_解码");
  for (size_t i = 0; i < std::size(pages); ++i) {
    const int row = static_cast<int>(2 * i + 1);
    ASSERT_EQ(Cell(row, 1), L"Recv");
    ClickRow(row);
    const std::wstring shown = pages[i].shown.empty() ? Cell(row, 3) : drive::ToWide(pages[i].head) + pages[i].shown;
    EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(data) == shown && drive::Text(note) == pages[i].note; }))
        << i << ": " << ui::Gbk(drive::Text(note));
    if (i == 0) drive::Screenshot(main, drive::ShotPath(L"capture-decoded.png"));
  }
  // The bytes as they came, one click away, and decoded again.
  ClickRow(1);
  ASSERT_TRUE(drive::WaitUntil([&] { return drive::Text(note) == pages[0].note; }));
  drive::Click(decode);
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(data) == Cell(1, 3) && drive::Text(note) == L"正文：原始数据"; }));
  drive::Click(decode);
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(data) == drive::ToWide(pages[0].head + gbk); }));
  // A request row shows as it came, and says nothing of a body.
  ClickRow(0);
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(data) == Cell(0, 3) && drive::Text(note).empty(); }));

  const std::wstring path = dir.path() + L"\\decoded.har";
  ChooseRecordMenu(kSaveHar);
  HWND dialog = drive::WaitFileDialog(*korrin);
  ASSERT_TRUE(dialog);
  drive::ChooseFile(dialog, path);
  std::string har;
  ASSERT_TRUE(drive::WaitUntil([&] {
    const ui::Bytes bytes = ui::ReadFileBytes(path);
    har.assign(bytes.begin(), bytes.end());
    return nlohmann::json::accept(har);
  }));
  const nlohmann::json entries = nlohmann::json::parse(har)["log"]["entries"];
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]["response"]["content"]["text"], capture::ToUtf8(gbk, capture::kGbkPage));
  EXPECT_EQ(entries[0]["response"]["content"]["size"], gbk.size());
  EXPECT_EQ(entries[1]["response"]["content"]["text"], utf8);
  EXPECT_EQ(entries[1]["response"]["bodySize"], deflated.size());
  EXPECT_EQ(entries[2]["response"]["content"]["_notDecoded"], "br");
  std::string said;
  EXPECT_TRUE(drive::HarValidOnHost(har, "decoded.har", &said)) << said;
}

// ---- A curl command pasted into the POST tester

// The clipboard holds the text, as a browser's "Copy as cURL" leaves it.
void PutOnClipboard(const std::string& utf8) {
  const std::wstring wide = ui::WideFromUtf8(utf8);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
  ASSERT_TRUE(memory);
  memcpy(GlobalLock(memory), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

// What the POST tester sent against what curl sent: the method, the
// target, each header the command names with its value, and the body's
// bytes.
void ExpectAsCurlSent(const std::string& ours, const std::string& curls, const std::vector<std::string>& named,
                      const std::string& what) {
  capture::HttpRequest a, b;
  ASSERT_TRUE(capture::ParseRequest(ui::Bytes(ours.begin(), ours.end()), &a)) << what << "\n" << ours;
  ASSERT_TRUE(capture::ParseRequest(ui::Bytes(curls.begin(), curls.end()), &b)) << what << "\n" << curls;
  EXPECT_EQ(a.method, b.method) << what;
  EXPECT_EQ(a.target, b.target) << what;
  EXPECT_EQ(std::string(a.body.begin(), a.body.end()), std::string(b.body.begin(), b.body.end())) << what;
  for (const std::string& name : named) {
    EXPECT_EQ(capture::HasHeader(a.headers, name), capture::HasHeader(b.headers, name)) << what << ": " << name;
    EXPECT_EQ(capture::HeaderValue(a.headers, name), capture::HeaderValue(b.headers, name))
        << what << ": " << name << "\nours:\n" << ours << "\ncurl's:\n" << curls;
  }
}

class PasteCurlTest : public CaptureTest {
 protected:
  // The POST tester's tab, shown.
  void OpenPostTester() {
    drive::Click(Control(L"超级按钮_抓包导航", L"POST测试"));
    ASSERT_TRUE(drive::WaitUntil([&] { return IsWindowVisible(Control(L"编辑框_post地址")) != FALSE; }));
  }
  // The clipboard pasted into the address box, with Ctrl+V or with the
  // box's own menu; true once the box shows the address.
  bool Paste(const std::string& address_gbk, bool with_menu) {
    HWND address = Control(L"编辑框_post地址");
    drive::SetText(address, L"");
    if (with_menu) {
      drive::RightClick(address);
      HWND menu = nullptr;
      if (!drive::WaitUntil([&] { return (menu = FindWindowW(L"#32768", nullptr)) && IsWindowVisible(menu); })) return false;
      drive::PressKey('P');
    } else {
      drive::FocusWindow(address);
      drive::PressKey('V', {VK_CONTROL});
    }
    return drive::WaitUntil([&] { return drive::Text(address) == drive::ToWide(address_gbk); });
  }
  // The tester's request, as the server received it.
  std::string Send() {
    const size_t before = server.Requests().size();
    drive::Click(Control(L"超级按钮_按钮_post"));
    EXPECT_TRUE(drive::WaitUntil([&] { return server.Requests().size() > before; }, 15000));
    return server.Requests().empty() ? std::string() : server.Requests().back();
  }
};

// A table of commands, as bash and as cmd.exe quote them: each pasted into
// the address box fills the tester, whose request the server receives as
// it receives the host's curl's for the same command.
TEST_F(PasteCurlTest, APastedCommandSendsWhatTheHostsCurlSends) {
  const std::string site = server.Url("");
  const std::string json = "{\"name\":\"\xE4\xB8\xAD\xE6\x96\x87\",\"n\":1}";
  const struct {
    const char* what;
    std::string bash;  // run with the host's curl; pasted unless `cmd` is given
    std::string cmd;   // the same command as "Copy as cURL (cmd)" writes it
    std::vector<std::string> named;
  } cases[] = {
      {"a JSON body with Chinese", "curl '" + site + "/api' -H 'Content-Type: application/json' --data-raw '" + json + "'",
       "", {"Content-Type"}},
      {"the JSON body, for cmd.exe",
       "curl '" + site + "/api' -H 'Content-Type: application/json' --data-raw '" + json + "' --compressed",
       "curl ^\"" + site + "/api^\" ^\r\n  -H ^\"Content-Type: application/json^\" ^\r\n  --data-raw "
       "^\"^{^\\^\"name^\\^\":^\\^\"\xE4\xB8\xAD\xE6\x96\x87^\\^\",^\\^\"n^\\^\":1^}^\" ^\r\n  --compressed",
       {"Content-Type"}},
      {"a form body", "curl " + site + "/form2 -d 'a=1&b=x+y' -d c=3 -H 'Accept: text/html'", "", {"Content-Type", "Accept"}},
      {"a form body, for cmd.exe", "curl '" + site + "/form3' -H 'Accept: */*' --data-raw 'a=1&b=2'",
       "curl ^\"" + site + "/form3^\" ^\r\n  -H ^\"Accept: */*^\" ^\r\n  --data-raw ^\"a=1^&b=2^\"", {"Accept", "Content-Type"}},
      {"a user and password", "curl -u 'korrin:p@ss w' '" + site + "/auth'", "", {"Authorization"}},
      {"cookies, agent, referer",
       "curl -b 'sid=abc; lang=zh' -b more=1 -A 'Korrin-Test/1.0' -e '" + site + "/from' '" + site + "/c'", "",
       {"Cookie", "User-Agent", "Referer"}},
      {"-G with --data-urlencode",
       "curl -G '" + site + "/search?p=1' --data-urlencode 'q=\xE4\xB8\xAD \xE6\x96\x87' --data-urlencode 'r=a&b=c' -d page=2",
       "", {}},
      {"bytes as $'\\x..'",
       "curl '" + site + "/bin' -X PUT -H $'X-Raw: \\xd6\\xd0' -H 'Content-Type: application/octet-stream' "
       "--data-binary $'\\x01\\xff\\xfe\\r\\n{}'",
       "", {"X-Raw", "Content-Type"}},
      {"HEAD", "curl --head '" + site + "/h'", "", {}},
      {"PATCH with --json", "curl -X PATCH --json '{\"k\":[1,2]}' '" + site + "/j'", "", {"Content-Type", "Accept"}},
      {"DELETE with a bearer", "curl -X DELETE -H 'Authorization: Bearer t0k' '" + site + "/item/7'", "",
       {"Authorization"}},
  };
  StartKorrin();
  OpenPostTester();
  // The method box offers what a command may send, the tester's two first.
  HWND method = Control(L"组合框_网页提交方式");
  const std::vector<std::wstring> methods = {L"POST", L"GET", L"PUT", L"PATCH", L"DELETE", L"HEAD", L"OPTIONS"};
  for (size_t i = 0; i < methods.size(); ++i) EXPECT_EQ(drive::ComboItem(method, static_cast<int>(i)), methods[i]);
  int n = 0;
  for (const auto& c : cases) {
    size_t before = server.Requests().size();
    std::string output;
    int status = -1;
    ASSERT_TRUE(drive::RunOnHost(c.bash + " >/dev/null", &output, &status)) << c.what;
    ASSERT_EQ(status, 0) << c.what << "\n" << c.bash << "\n" << output;
    ASSERT_TRUE(drive::WaitUntil([&] { return server.Requests().size() > before; }, 15000)) << c.what;
    const std::string curls = server.Requests().back();

    PutOnClipboard(c.cmd.empty() ? c.bash : c.cmd);
    const std::string target = curls.substr(curls.find(' ') + 1, curls.find(" HTTP/") - curls.find(' ') - 1);
    const std::string address = site + target;
    // One paste in four through the box's own menu. The address is the
    // command's, with what -G appends.
    ASSERT_TRUE(Paste(address, n++ % 4 == 3))
        << c.what << ": " << ui::Gbk(drive::Text(Control(L"编辑框_post地址")));
    EXPECT_EQ(drive::Text(Control(L"编辑框_返回文本")).rfind(L"已按粘贴的 curl 命令填好：", 0), 0u) << c.what;
    ExpectAsCurlSent(Send(), curls, c.named, c.what);
  }
}

// What the tester cannot send as curl would is left out and told; no file
// a command names is read.
TEST_F(PasteCurlTest, WhatAPastedCommandNamesOfFilesIsLeftOutAndTold) {
  const std::string site = server.Url("");
  StartKorrin();
  OpenPostTester();
  PutOnClipboard("curl '" + site + "/up' -F 'file=@C:/Windows/win.ini' -o out.html -K curl.cfg -d @secret.json \\\n"
                 "  -H 'X-Kept: 1'");
  ASSERT_TRUE(Paste(site + "/up", false));
  EXPECT_EQ(drive::Text(Control(L"编辑框_返回文本")),
            drive::ToWide("已按粘贴的 curl 命令填好：GET " + site + "/up\r\n"
                          "没有用到：-F file=@C:/Windows/win.ini、-o out.html、-K curl.cfg、-d @secret.json"));
  EXPECT_EQ(drive::Text(Control(L"编辑框_协议")), L"X-Kept: 1\r\n");
  const std::string sent = Send();
  EXPECT_EQ(sent.rfind("GET /up HTTP/1.1\r\n", 0), 0u) << sent;
  EXPECT_EQ(sent.substr(sent.find("\r\n\r\n") + 4), "") << "no file's bytes";
  drive::Screenshot(main, drive::ShotPath(L"capture-curl-left-out.png"));

  // A text that is no curl command pastes as text.
  PutOnClipboard(site + "/plain");
  ASSERT_TRUE(Paste(site + "/plain", false));
}

// ---- Copied as commands, saved and loaded as HAR files


// What a tool sent, against what the browser sent: the same method, target
// and body bytes, every header of the browser's (Host and Content-Length
// apart, which the tool writes itself) with its value, and no other header
// than those the tool adds of its own.
void ExpectSentAgain(const std::string& sent, const std::string& original, const std::vector<std::string>& tools_own,
                     const std::string& what) {
  capture::HttpRequest a, b;
  ASSERT_TRUE(capture::ParseRequest(ui::Bytes(sent.begin(), sent.end()), &a)) << what << "\n" << sent;
  ASSERT_TRUE(capture::ParseRequest(ui::Bytes(original.begin(), original.end()), &b)) << what;
  EXPECT_EQ(a.method, b.method) << what;
  EXPECT_EQ(a.target, b.target) << what;
  EXPECT_EQ(std::string(a.body.begin(), a.body.end()), std::string(b.body.begin(), b.body.end())) << what;
  const auto own = [&](const std::string& name) {
    if (capture::SameHeaderName(name, "Host") || capture::SameHeaderName(name, "Content-Length")) return true;
    for (const std::string& t : tools_own)
      if (capture::SameHeaderName(name, t)) return true;
    return false;
  };
  for (const capture::HeaderLine& h : b.headers) {
    if (capture::SameHeaderName(h.name, "Host") || capture::SameHeaderName(h.name, "Content-Length")) continue;
    EXPECT_EQ(capture::HeaderValue(a.headers, h.name), h.value) << what << ": " << h.name << "\n" << sent;
  }
  for (const capture::HeaderLine& h : a.headers)
    EXPECT_TRUE(capture::HasHeader(b.headers, h.name) || own(h.name)) << what << ": " << h.name << " added";
}

// Captured over plain HTTP or over TLS, a GET and a POST of a GBK form with
// a header holding '"', '$' and '%' are copied as curl and as Python and run
// with the host's curl and python3 against the same server, which sees the
// same requests again; the cmd.exe and PowerShell texts are the ones written
// for the captured request.
class CopyAsTest : public CaptureTest {
 protected:
  void CopiedRequestsAreSentAgain(bool tls) {
    const std::string port = tls ? drive::TlsServerPort() : std::to_string(server.port());
    ASSERT_FALSE(port.empty()) << "run under testsupport/with_tls_server.sh";
    const std::string site = (tls ? "https://localhost:" : "http://127.0.0.1:") + port;
    const auto logged = [&] { return tls ? drive::TlsServerRequests() : server.Requests(); };
    auto client = StartClientAsBrowser(site);
    StartKorrin();
    Act(L"开始");
    ASSERT_TRUE(drive::WaitUntil([&] { return StartCaption() == L"暂停"; }));
    for (int what : {7, 6}) {
      const size_t before = logged().size();
      PostMessageW(client->WaitWindow(L"mzqrsievo"), kClientRequest, static_cast<WPARAM>(what), 0);
      ASSERT_TRUE(drive::WaitUntil([&] { return logged().size() > before; }, 15000));
    }
    ASSERT_TRUE(WaitRows(2));
    const std::vector<std::string> originals = logged();
    const std::string get = originals[originals.size() - 2], post = originals.back();
    ASSERT_EQ(Cell(0, 2), L"GET ");
    ASSERT_EQ(Cell(1, 2), L"POST");

    const struct {
      int row;
      const std::string& original;
    } rows[] = {{0, get}, {1, post}};
    for (const auto& r : rows) {
      const std::string label = std::string(tls ? "https " : "http ") + (r.row ? "POST" : "GET");
      capture::HttpRequest captured;
      ASSERT_TRUE(capture::ParseRequest(ui::Bytes(r.original.begin(), r.original.end()), &captured));
      const std::string url = site + captured.target;

      const std::string curl = CopyRowAs(r.row, kCopyCurl);
      size_t before = logged().size();
      std::string output;
      int status = -1;
      ASSERT_TRUE(drive::RunOnHost(curl + " >/dev/null", &output, &status)) << curl;
      EXPECT_EQ(status, 0) << label << "\n" << curl << output;
      ASSERT_TRUE(drive::WaitUntil([&] { return logged().size() > before; }, 15000)) << curl;
      ExpectSentAgain(logged().back(), r.original, {"User-Agent", "Accept"}, "curl, " + label);

      const std::string python = CopyRowAs(r.row, kCopyPython);
      before = logged().size();
      ASSERT_TRUE(drive::RunOnHost("/usr/bin/python3 - >/dev/null <<'KORRIN_PY'\n" + python + "KORRIN_PY", &output,
                                   &status));
      EXPECT_EQ(status, 0) << label << "\n" << python << output;
      ASSERT_TRUE(drive::WaitUntil([&] { return logged().size() > before; }, 15000)) << python;
      ExpectSentAgain(logged().back(), r.original, {"User-Agent", "Accept", "Accept-Encoding", "Connection"},
                      "python, " + label);

      EXPECT_EQ(CopyRowAs(r.row, kCopyCurlCmd), capture::CopyRequestAs(capture::CopyAs::kCurlCmd, captured, url)) << label;
      EXPECT_EQ(CopyRowAs(r.row, kCopyPowerShell), capture::CopyRequestAs(capture::CopyAs::kPowerShell, captured, url))
          << label;
    }
  }
};

// "复制为 curl" and "复制为 curl (cmd)" of a captured GET and a POST of a
// GBK form, pasted into the POST tester's address box: the tester sends
// the captured request again.
TEST_F(CopyAsTest, OurCurlCommandsPastedIntoThePostTesterSendTheRequestsAgain) {
  auto client = StartClientAsBrowser();
  StartKorrin();
  Act(L"开始");
  ASSERT_TRUE(drive::WaitUntil([&] { return StartCaption() == L"暂停"; }));
  Request(*client, 7);
  Request(*client, 6);
  ASSERT_TRUE(WaitRows(2));
  Act(L"暂停");
  const std::vector<std::string> originals = server.Requests();
  ASSERT_EQ(Cell(0, 2), L"GET ");
  ASSERT_EQ(Cell(1, 2), L"POST");
  HWND address = Control(L"编辑框_post地址");
  for (int row : {0, 1}) {
    const std::string& original = originals[originals.size() - 2 + row];
    capture::HttpRequest captured;
    ASSERT_TRUE(capture::ParseRequest(ui::Bytes(original.begin(), original.end()), &captured));
    for (int downs : {kCopyCurl, kCopyCurlCmd}) {
      const std::string label = std::string(row ? "POST" : "GET") + (downs == kCopyCurl ? ", bash" : ", cmd");
      drive::Click(Control(L"超级按钮_抓包导航", L"WEB抓包"));
      ASSERT_FALSE(CopyRowAs(row, downs).empty()) << label;
      drive::Click(Control(L"超级按钮_抓包导航", L"POST测试"));
      ASSERT_TRUE(drive::WaitUntil([&] { return IsWindowVisible(address) != FALSE; }));
      drive::SetText(address, L"");
      drive::FocusWindow(address);
      drive::PressKey('V', {VK_CONTROL});
      ASSERT_TRUE(drive::WaitUntil([&] { return drive::Text(address) == drive::ToWide(server.Url(captured.target)); }))
          << label << ": " << ui::Gbk(drive::Text(address));
      const size_t before = server.Requests().size();
      drive::Click(Control(L"超级按钮_按钮_post"));
      ASSERT_TRUE(drive::WaitUntil([&] { return server.Requests().size() > before; }, 15000)) << label;
      ExpectSentAgain(server.Requests().back(), original, {}, "the POST tester, " + label);
    }
  }
}

TEST_F(CopyAsTest, ARequestCapturedOverHttpIsSentAgainByCurlAndPython) { CopiedRequestsAreSentAgain(false); }
TEST_F(CopyAsTest, ARequestCapturedOverHttpsIsSentAgainByCurlAndPython) { CopiedRequestsAreSentAgain(true); }

// The list saved as HAR passes har-validator's schema check and loads back
// as the same rows; a broken file is refused with its message and leaves
// the list as it was.
TEST_F(CaptureTest, TheListSavedAsHarLoadsBackAsTheSameRows) {
  auto client = StartClientAsBrowser();
  StartKorrin();
  drive::Click(Control(L"选择框_抓取返回数据"));
  Act(L"开始");
  ASSERT_TRUE(drive::WaitUntil([&] { return StartCaption() == L"暂停"; }));
  Request(*client, 7);
  Request(*client, 6);
  ASSERT_TRUE(WaitRows(4));
  Act(L"暂停");
  const auto rows = [&] {
    std::vector<std::wstring> cells;
    for (int i = 0; i < Rows(); ++i)
      for (int c = 0; c < 4; ++c) cells.push_back(Cell(i, c));
    return cells;
  };
  const std::vector<std::wstring> captured = rows();

  const std::wstring path = dir.path() + L"\\抓包 saved.har";
  ClickRow(0);
  ChooseRecordMenu(kSaveHar);
  HWND dialog = drive::WaitFileDialog(*korrin);
  ASSERT_TRUE(dialog);
  drive::ChooseFile(dialog, path);
  std::string har;
  capture::HarContents contents;
  std::string error;
  ASSERT_TRUE(drive::WaitUntil([&] {
    const ui::Bytes bytes = ui::ReadFileBytes(path);
    har.assign(bytes.begin(), bytes.end());
    return capture::ReadHar(har, &contents, &error);
  })) << error;
  EXPECT_EQ(contents.records.size(), captured.size() / 4);

  std::string said;
  EXPECT_TRUE(drive::HarValidOnHost(har, "capture.har", &said)) << said;

  Act(L"清空");
  ASSERT_TRUE(drive::WaitUntil([&] { return Rows() == 0; }));
  ChooseRecordMenu(kOpenHar);
  dialog = drive::WaitFileDialog(*korrin);
  ASSERT_TRUE(dialog);
  drive::ChooseFile(dialog, path);
  ASSERT_TRUE(drive::WaitUntil([&] { return Rows() == static_cast<int>(captured.size() / 4); }));
  EXPECT_EQ(rows(), captured);
  drive::Screenshot(main, drive::ShotPath(L"capture-har-loaded.png"));

  // A file cut short: the message says so and the list stays.
  const std::wstring broken = dir.path() + L"\\broken.har";
  ASSERT_TRUE(ui::WriteFileBytes(broken, ui::Bytes(har.begin(), har.begin() + har.size() / 2)));
  ChooseRecordMenu(kOpenHar);
  dialog = drive::WaitFileDialog(*korrin);
  ASSERT_TRUE(dialog);
  drive::ChooseFile(dialog, broken);
  HWND box = drive::WaitMessageBox(*korrin);
  ASSERT_TRUE(box);
  EXPECT_EQ(drive::MessageBoxText(box).rfind(L"无法打开这个 HAR 文件：第 ", 0), 0u) << drive::MessageBoxText(box).size();
  drive::AnswerMessageBox(box);
  EXPECT_EQ(rows(), captured);
}

// A file of 60,000 rows takes the list's place a slice of rows at a time:
// Korrin answers throughout, and the rows come whole and in order.
TEST_F(CaptureTest, ALargeHarFileLoadsWithoutHoldingTheWindow) {
  StartKorrin();
  std::vector<capture::CaptureRecord> records;
  for (int i = 0; i < 30000; ++i) {
    const std::string get = "GET /" + std::to_string(i) + " HTTP/1.1\r\nHost: a\r\n\r\n";
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    for (const std::string& data : {get, ok}) {
      capture::CaptureRecord r;
      r.direction = &data == &get ? "Send" : "Recv";
      r.data.assign(data.begin(), data.end());
      r.connection = 1 + static_cast<uint64_t>(i);
      r.number = static_cast<int32_t>(records.size());
      r.time_ms = 1765700000000 + i;
      records.push_back(r);
    }
  }
  const std::string har = capture::WriteHar(records, "1.08");
  const std::wstring path = dir.path() + L"\\large.har";
  ASSERT_TRUE(ui::WriteFileBytes(path, ui::Bytes(har.begin(), har.end())));
  ChooseRecordMenu(kOpenHar);
  HWND dialog = drive::WaitFileDialog(*korrin);
  ASSERT_TRUE(dialog);
  drive::ChooseFile(dialog, path);
  ULONGLONG longest = 0;
  ASSERT_TRUE(drive::WaitUntil(
      [&] {
        const ULONGLONG start = GetTickCount64();
        DWORD_PTR ignored = 0;
        EXPECT_TRUE(SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored));
        longest = std::max(longest, GetTickCount64() - start);
        return Rows() == static_cast<int>(records.size());
      },
      120000))
      << Rows() << " rows";
  EXPECT_LT(longest, 250u) << "Korrin held its window while the rows came";
  std::printf("Korrin answered within %llu ms at most while 60,000 rows came\n", static_cast<unsigned long long>(longest));
  EXPECT_EQ(Cell(0, 0), L"0");
  EXPECT_EQ(Cell(59999, 0), L"59999");
  EXPECT_EQ(Cell(59998, 3), L"GET /29999 HTTP/1.1\r\nHost: a\r\n\r\n");
}

// A browser's HAR file (its addresses turned to the loopback server's)
// loads, and its POST is sent again by the POST tester.
TEST_F(CaptureTest, ABrowsersHarLoadsAndItsPostIsSentByThePostTester) {
  const ui::Bytes fixture = ui::ReadFileBytes(drive::HostPath(drive::HostSourceDir() + "/tests/fixtures/devtools.har"));
  ASSERT_FALSE(fixture.empty());
  std::string har(fixture.begin(), fixture.end());
  const std::string here = "http://127.0.0.1:" + std::to_string(server.port());
  for (const char* site : {"https://www.example.com", "http://www.example.com"})
    for (size_t at = har.find(site); at != std::string::npos; at = har.find(site, at)) har.replace(at, strlen(site), here);
  const std::wstring path = dir.path() + L"\\devtools.har";
  ASSERT_TRUE(ui::WriteFileBytes(path, ui::Bytes(har.begin(), har.end())));
  drive::Resource login;
  login.body = "<html>welcome</html>";
  server.Serve("/login", login);

  StartKorrin();
  ChooseRecordMenu(kOpenHar);
  HWND dialog = drive::WaitFileDialog(*korrin);
  ASSERT_TRUE(dialog);
  drive::ChooseFile(dialog, path);
  HWND box = drive::WaitMessageBox(*korrin);
  ASSERT_TRUE(box) << "the data: entry is told as skipped";
  EXPECT_EQ(drive::MessageBoxText(box), L"跳过了 1 个不是 HTTP 的条目");
  drive::AnswerMessageBox(box);
  ASSERT_TRUE(drive::WaitUntil([&] { return Rows() == 4; }));
  EXPECT_EQ(Cell(2, 1), L"Send");
  EXPECT_EQ(Cell(2, 2), L"POST");

  ClickRow(2);
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(Control(L"编辑框_抓包数据")) == Cell(2, 3); }));
  ChooseRecordMenu(1);  // post测试
  const std::wstring address = drive::ToWide("127.0.0.1:" + std::to_string(server.port()) + "/login");
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(Control(L"编辑框_post地址")) == address; }))
      << ui::Gbk(drive::Text(Control(L"编辑框_post地址")));
  EXPECT_EQ(drive::Text(Control(L"编辑框_数据")), L"user=%E5%BC%A0&pass=a%26b");
  const size_t before = server.Requests().size();
  drive::Click(Control(L"超级按钮_按钮_post"));
  ASSERT_TRUE(drive::WaitUntil([&] { return server.Requests().size() > before; }, 15000));
  const std::string replay = server.Requests().back();
  EXPECT_EQ(replay.rfind("POST /login HTTP/1.1\r\n", 0), 0u) << replay;
  EXPECT_EQ(replay.substr(replay.size() - 25), "user=%E5%BC%A0&pass=a%26b");
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(Control(L"编辑框_返回文本")) == L"<html>welcome</html>"; }, 15000));
}

}  // namespace
