// Korrin's update check and logo feed end to end: a loopback server serves
// the feed page and the logos, a stand-in update.exe in the program
// directory records the command line it is started with, and the addresses
// a click would open are recorded through KORRIN_OPEN_LOG.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <map>

#include "testsupport/driver.h"
#include "testsupport/http_server.h"
#include "testsupport/korrin.h"
#include "ui/files.h"
#include "ui/handle.h"
#include "ui/text.h"

namespace {

const wchar_t kCellName[] = L"图片框_logo1";

// A 24-bit bottom-up BMP of one colour.
std::string SolidBmp(COLORREF colour, int width = 88, int height = 31) {
  const int row = (width * 3 + 3) & ~3;
  const uint32_t pixels = static_cast<uint32_t>(row * height);
  std::string bmp(54 + pixels, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<uint32_t>(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  bmp[26] = 1;
  bmp[28] = 24;
  put32(34, pixels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      size_t at = 54 + static_cast<size_t>(y * row + x * 3);
      bmp[at] = static_cast<char>(GetBValue(colour));
      bmp[at + 1] = static_cast<char>(GetGValue(colour));
      bmp[at + 2] = static_cast<char>(GetRValue(colour));
    }
  }
  return bmp;
}

bool Near(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) < 8 && std::abs(GetGValue(a) - GetGValue(b)) < 8 &&
         std::abs(GetBValue(a) - GetBValue(b)) < 8;
}

std::wstring ReplaceSpaces(std::wstring text) {
  for (size_t at = text.find(L' '); at != std::wstring::npos; at = text.find(L' ', at + 3)) text.replace(at, 1, L"<?>");
  return text;
}

std::string ReadAll(const std::wstring& path) {
  const ui::Bytes bytes = ui::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class UpdateCheckTest : public ::testing::Test {
 protected:
  // A program directory whose Start.ini names the feed page and whose
  // update.exe is the stand-in; its folder name holds a space.
  void MakeDir(const std::string& feed_address) {
    const std::string ini = "[皮肤]\r\n目录=\\set\\skin.ini\r\n[更新]\r\n地址=" + feed_address + "\r\n";
    // The question comes when the feed answers, over the shown window: the
    // session waits for nothing, so a test sees the start as it happens.
    session_ = std::make_unique<drive::KorrinSession>(
        drive::KorrinOptions().WithStartIni(&ini).InFolderNamed(L"korrin test").WaitingFor(
            drive::KorrinOptions::Wait::kStarted));
    session_->options().environment = {L"KORRIN_OPEN_LOG=" + OpenLog()};
    ASSERT_NE(Dir().find(L' '), std::wstring::npos);
    ASSERT_TRUE(CopyFileW((drive::TestDir() + L"\\updater_command_standin.exe").c_str(),
                          (Dir() + L"\\update.exe").c_str(), FALSE));
  }
  void MakeDir() { MakeDir(server_.Url("/feed")); }

  // Serves the feed page with the article's fields.
  void Publish(const std::string& fields) {
    drive::Resource page;
    page.body = "<html><body><div>文章开始" + fields + "文章结束</div></body></html>";
    server_.Serve("/feed", page);
  }

  void StartKorrin() {
    ASSERT_TRUE(session_->Start());
    korrin_ = &session_->program();
  }
  // Waits for the main window; true when no message box showed before it.
  bool MainWindowWithoutQuestion() {
    bool asked = false;
    EXPECT_TRUE(drive::WaitUntil([&] {
      for (HWND w : korrin_->Windows()) {
        if (!IsWindowVisible(w)) continue;
        if (drive::ClassOf(w) == L"#32770") asked = true;
        if (drive::Text(w) == L"Korrin") main_ = w;
      }
      return main_ != nullptr;
    }, 30000));
    return !asked;
  }
  bool MainWindowShown() const {
    for (HWND w : korrin_->Windows())
      if (IsWindowVisible(w) && drive::Text(w) == L"Korrin") return true;
    return false;
  }
  std::wstring StatusLine() const { return drive::Text(drive::Find(main_, L"标签_状态条")); }
  // Waits until the status line reads so. It is written once the feed page
  // is handled, after any question it would ask has been answered and
  // acted on: once it reads, a question would have been asked.
  ::testing::AssertionResult StatusLineReads(const std::wstring& expected) const {
    if (drive::WaitUntil([&] { return StatusLine() == expected; }, 30000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the status line reads " << ui::Gbk(StatusLine());
  }

  const std::wstring& Dir() const { return session_->dir().path(); }
  std::wstring OpenLog() const { return Dir() + L"\\open.log"; }
  std::wstring CommandLineFile() const { return Dir() + L"\\command_line.txt"; }
  // Whether the update.exe of the program directory was started: it runs
  // (its file not written yet) or has written its file.
  bool UpdaterStarted() const {
    if (Exists(CommandLineFile())) return true;
    ui::FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry))
      if (lstrcmpiW(entry.szExeFile, L"update.exe") == 0) return true;
    return false;
  }
  std::wstring CommandLine() const {
    const std::string bytes = ReadAll(CommandLineFile());
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  }

  int Requests(const std::string& path) const {
    int n = 0;
    for (const auto& r : server_.Requests())
      if (r.rfind("GET " + path + " ", 0) == 0 || r.rfind("GET " + path + "?", 0) == 0) ++n;
    return n;
  }

  drive::LoopbackServer server_;
  std::unique_ptr<drive::KorrinSession> session_;
  drive::Program* korrin_ = nullptr;  // of the session
  HWND main_ = nullptr;
};

// ---- The update check

TEST_F(UpdateCheckTest, OwnVersionAsksNothingAndTheStatusLineTellsVersionsAndNotice) {
  MakeDir();
  Publish("公告[新版 已经发布]公告最新版本[1.08]最新版本下载地址[http://127.0.0.1:1/new.zip]下载地址");
  StartKorrin();
  EXPECT_TRUE(MainWindowWithoutQuestion());
  ASSERT_TRUE(StatusLineReads(L"最新版本：1.08  当前版本：1.08  公告：新版 已经发布"));
  EXPECT_FALSE(drive::WaitMessageBox(*korrin_, 0)) << "no question";
  EXPECT_EQ(Requests("/feed"), 1);
  EXPECT_FALSE(UpdaterStarted());
}

TEST_F(UpdateCheckTest, AnotherVersionAsksOverTheShownWindowAndNoStartsNothing) {
  MakeDir();
  Publish("最新版本[1.07]最新版本公告[请更新]公告下载地址[http://127.0.0.1:1/new.zip]下载地址");
  StartKorrin();
  HWND box = drive::WaitMessageBox(*korrin_, 30000);
  ASSERT_TRUE(box);
  EXPECT_EQ(drive::Text(box), L"Tavel提示");
  EXPECT_EQ(drive::MessageBoxText(box), L"当前版本:1.08\r\n最新版本:1.07\r\n是否更新");
  EXPECT_TRUE(drive::MessageBoxHasIcon(box));
  EXPECT_TRUE(IsWindow(GetDlgItem(box, IDYES)) && IsWindow(GetDlgItem(box, IDNO)));
  // The window was up before the question: the box belongs to it.
  EXPECT_TRUE(MainWindowShown()) << "the question comes over the shown window";
  HWND owner = GetWindow(box, GW_OWNER);
  EXPECT_TRUE(owner && IsWindowVisible(owner) && drive::Text(owner) == L"Korrin") << "the question's owner is Korrin's window";
  drive::AnswerMessageBox(box, IDNO);
  EXPECT_TRUE(MainWindowWithoutQuestion());
  // The status line is written after the answer was acted on: an updater
  // started on it would be running now, or have written its file and ended.
  ASSERT_TRUE(StatusLineReads(L"最新版本：1.07  当前版本：1.08  公告：请更新"));
  EXPECT_FALSE(UpdaterStarted()) << "no updater was started";
}

TEST_F(UpdateCheckTest, YesStartsTheUpdaterWithTheSevenFieldsFromAFolderWithASpace) {
  MakeDir();
  const std::string download = server_.Url("/files/new.zip");
  Publish("最新版本[1.09]最新版本官方[http://example.com/官方 网站]官方下载地址[" + download + "]下载地址");
  StartKorrin();
  HWND box = drive::WaitMessageBox(*korrin_, 30000);
  ASSERT_TRUE(box);
  drive::AnswerMessageBox(box, IDYES);
  const std::wstring expected = L"\"" + Dir() + L"\\update.exe\" " +
                                L"Korrin自动更新程序<#>如果更新不了,请直接到官方下载,点击进入<#>"
                                L"http://example.com/官方<?>网站<#>" +
                                ReplaceSpaces(Dir()) + L"\\Korrin.exe<#>" + drive::ToWide(download) +
                                L"<#>更新完成<#>真";
  EXPECT_TRUE(drive::WaitUntil([&] { return CommandLine() == expected; }, 15000));
  EXPECT_EQ(CommandLine(), expected);
  EXPECT_TRUE(MainWindowWithoutQuestion()) << "Korrin goes on starting";
  EXPECT_TRUE(korrin_->Running());
}

TEST_F(UpdateCheckTest, WithoutAVersionNothingIsAsked) {
  struct Case {
    const char* what;
    std::string address;  // of the feed page
    const char* fields;   // of the served article
  } const cases[] = {
      {"no address, as shipped", "", ""},
      {"nobody listens", "http://127.0.0.1:" + std::to_string(drive::ClosedLoopbackPort()) + "/feed", ""},
      {"the article lacks the version", server_.Url("/feed"), "公告[你好]公告下载地址[http://127.0.0.1:1/a.zip]下载地址"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Publish(c.fields);
    MakeDir(c.address);
    StartKorrin();
    EXPECT_TRUE(MainWindowWithoutQuestion());
    const std::wstring notice = c.fields[0] ? L"你好" : L"";
    EXPECT_TRUE(StatusLineReads(L"最新版本：  当前版本：1.08  公告：" + notice));
    EXPECT_FALSE(drive::WaitMessageBox(*korrin_, 0)) << "no question";
    EXPECT_FALSE(UpdaterStarted());
    session_->End();
    main_ = nullptr;
  }
}

// ---- The logo feed and the about page's wall

const COLORREF kAdColours[] = {RGB(220, 40, 40), RGB(40, 180, 60), RGB(40, 70, 220)};
const COLORREF kPlaceholderColour = RGB(240, 200, 30);

class LogoWallTest : public UpdateCheckTest {
 protected:
  void SetUp() override {
    for (size_t i = 0; i < 3; ++i) {
      drive::Resource logo;
      logo.body = SolidBmp(kAdColours[i]);
      server_.Serve("/logo/" + std::to_string(i + 1) + ".bmp", logo);
    }
    drive::Resource placeholder;
    placeholder.body = SolidBmp(kPlaceholderColour);
    server_.Serve("/logo/mr.bmp", placeholder);
    drive::Resource missing;
    missing.status = 404;
    missing.status_body = true;
    missing.body = "<html>not found</html>";
    server_.Serve("/logo/missing.bmp", missing);
    MakeDir();
  }

  std::string Logo(const std::string& name) const { return server_.Url("/logo/" + name); }
  // The article with the ad logos, their addresses and the placeholder.
  void PublishLogos(const std::string& logos, const std::string& addresses) {
    Publish("最新版本[1.08]最新版本广告LOGO[" + logos + "]广告LOGO广告LOGO地址[" + addresses + "]广告LOGO地址期待LOGO[" +
            Logo("mr.bmp") + "]期待LOGO期待地址[http://example.com/wait]期待地址");
  }

  // Starts Korrin and waits for the wall: the template and its twelve copies.
  void StartAndWaitForWall() {
    StartKorrin();
    ASSERT_TRUE(MainWindowWithoutQuestion());
    ASSERT_TRUE(drive::WaitUntil([&] { return drive::FindAll(main_, kCellName).size() == 13; }, 30000));
  }
  void Stop() {
    session_->End();
    main_ = nullptr;
  }

  // The visible cells, row by row, left to right.
  std::vector<HWND> Cells() const {
    std::vector<HWND> cells;
    for (HWND c : drive::FindAll(main_, kCellName))
      if (IsWindowVisible(c)) cells.push_back(c);
    std::sort(cells.begin(), cells.end(), [](HWND a, HWND b) {
      RECT ra = drive::RectInParent(a), rb = drive::RectInParent(b);
      return std::make_pair(ra.top, ra.left) < std::make_pair(rb.top, rb.left);
    });
    return cells;
  }
  void ShowAboutPage() {
    drive::Click(drive::Find(main_, L"顶部导航5"));
    ASSERT_TRUE(drive::WaitUntil([&] { return IsWindowVisible(drive::Find(main_, L"图片框_关于")) != FALSE; }));
    drive::PauseAndPing(main_);
  }
  std::wstring LogoFile(const std::wstring& name) const { return Dir() + L"\\set\\logo\\" + name; }
  std::map<std::string, int> LogoRequests() const {
    std::map<std::string, int> counts;
    for (const char* name : {"1.bmp", "2.bmp", "3.bmp", "mr.bmp"}) counts[name] = Requests(std::string("/logo/") + name);
    return counts;
  }
};

TEST_F(LogoWallTest, ThreeAdsAndNinePlaceholdersAndTheCacheFetchesOnlyWhatIsMissingOrChanged) {
  // A "|" at the end of the list adds no fourth ad.
  const std::string logos = Logo("1.bmp") + "|" + Logo("2.bmp") + "|" + Logo("3.bmp") + "|";
  PublishLogos(logos, "http://ads.example/1|http://ads.example/2|http://ads.example/3");
  StartAndWaitForWall();
  using Counts = std::map<std::string, int>;
  EXPECT_EQ(LogoRequests(), (Counts{{"1.bmp", 1}, {"2.bmp", 1}, {"3.bmp", 1}, {"mr.bmp", 1}}));
  EXPECT_EQ(ReadAll(LogoFile(L"load.txt")), logos);
  EXPECT_EQ(ReadAll(LogoFile(L"load_q.txt")), Logo("mr.bmp"));
  EXPECT_EQ(ReadAll(LogoFile(L"2.gif")), SolidBmp(kAdColours[1])) << "the bytes as downloaded";
  EXPECT_FALSE(Exists(LogoFile(L"4.gif")));

  ShowAboutPage();
  std::vector<HWND> cells = Cells();
  ASSERT_EQ(cells.size(), 12u);
  for (size_t j = 0; j < 12; ++j) {
    SCOPED_TRACE(j);
    RECT r = drive::RectInParent(cells[j]);
    EXPECT_EQ(r.left, 8 + static_cast<LONG>(j % 6) * 103);
    EXPECT_EQ(r.top, j < 6 ? 8 : 44);
    EXPECT_EQ(r.right - r.left, 88);
    EXPECT_EQ(r.bottom - r.top, 31);
    EXPECT_TRUE(Near(drive::ScreenPixel(cells[j], 44, 15), j < 3 ? kAdColours[j] : kPlaceholderColour));
  }
  EXPECT_FALSE(IsWindowVisible(drive::Find(main_, kCellName))) << "the template stays hidden";
  EXPECT_TRUE(drive::Screenshot(main_, drive::ShotPath(L"about-wall.png")));
  Stop();

  // Unchanged feed, complete cache: nothing is downloaded.
  StartAndWaitForWall();
  EXPECT_EQ(LogoRequests(), (Counts{{"1.bmp", 1}, {"2.bmp", 1}, {"3.bmp", 1}, {"mr.bmp", 1}}));
  Stop();

  // A deleted 2.gif comes again, alone.
  ASSERT_TRUE(DeleteFileW(LogoFile(L"2.gif").c_str()));
  StartAndWaitForWall();
  EXPECT_EQ(LogoRequests(), (Counts{{"1.bmp", 1}, {"2.bmp", 2}, {"3.bmp", 1}, {"mr.bmp", 1}}));
  Stop();

  // A changed list downloads every ad; the placeholder stays cached.
  PublishLogos(Logo("1.bmp?v=2") + "|" + Logo("2.bmp?v=2") + "|" + Logo("3.bmp?v=2"),
               "http://ads.example/1|http://ads.example/2|http://ads.example/3");
  StartAndWaitForWall();
  EXPECT_EQ(LogoRequests(), (Counts{{"1.bmp", 2}, {"2.bmp", 3}, {"3.bmp", 2}, {"mr.bmp", 1}}));
}

TEST_F(LogoWallTest, APressOpensTheCellsWebAddressAndNothingElse) {
  PublishLogos(Logo("1.bmp") + "|" + Logo("missing.bmp") + "|" + Logo("2.bmp") + "|" + Logo("3.bmp"),
               "http://ads.example/one|http://ads.example/two|file:///C:/windows/notepad.exe|"
               "http://bad.example/\"%20--new-window");
  StartAndWaitForWall();
  ShowAboutPage();
  std::vector<HWND> cells = Cells();
  ASSERT_EQ(cells.size(), 12u);
  EXPECT_TRUE(Near(drive::ScreenPixel(cells[1], 44, 15), kPlaceholderColour))
      << "an error page is no picture: the placeholder shows instead";
  drive::Screenshot(main_, drive::ShotPath(L"about-wall-clicks.png"));

  // The file address and the one with a quote first: nothing is recorded.
  drive::Click(cells[2]);
  drive::Click(cells[3]);
  drive::Click(cells[0]);
  ASSERT_TRUE(drive::WaitUntil([&] { return !ReadAll(OpenLog()).empty(); }));
  drive::Click(cells[1]);
  drive::Click(cells[11]);
  const std::string expected = "http://ads.example/one\r\nhttp://ads.example/two\r\nhttp://example.com/wait\r\n";
  EXPECT_TRUE(drive::WaitUntil([&] { return ReadAll(OpenLog()) == expected; })) << ReadAll(OpenLog());
  EXPECT_EQ(ReadAll(OpenLog()), expected);
}

}  // namespace
