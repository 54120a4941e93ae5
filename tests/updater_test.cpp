// update.exe end to end: started from a program-directory copy with its
// command line, against a loopback server with byte ranges, with a stand-in
// for the main program that it ends and starts again.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <set>

#include "core/update_command.h"
#include "testsupport/driver.h"
#include "testsupport/http_server.h"
#include "tests/update_fixtures.h"
#include "ui/files.h"
#include "ui/text.h"
#include "updater/install.h"
#include "updater/update_job.h"
#include "updater/update_window.h"
#include "updater/zip_archive.h"

namespace {

const wchar_t kCaption[] = L"Korrin自动更新程序";
const wchar_t kStandin[] = L"standin.exe";

std::string Noise(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (auto& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 24);
  }
  return s;
}

std::wstring NoticeText(HWND box) { return drive::Text(GetDlgItem(box, 0xFFFF)); }

class UpdaterRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Program and temporary folders whose names GBK cannot write, as a
    // user's may be (Jörg, 한글): the updater works there all the same.
    dir_ = std::make_unique<drive::ProgramDir>(nullptr, drive::kNameGbkHasNot);
    dir_->WriteFile(L"update.pub", fixture::kTestPublicKeyPem);  // the test-only key
    ASSERT_TRUE(CopyFileW((drive::TestDir() + L"\\update_standin.exe").c_str(), (Dir() + L"\\standin.exe").c_str(), FALSE));
    // The updater gets a temporary folder of its own.
    temp_folder_ = std::make_unique<drive::TempFolderForPrograms>(Dir() + L"-temp");
    temp_ = temp_folder_->path();
  }
  void TearDown() override {
    if (update_) update_->End();
    for (int i = 0; i < 5 && updater::TerminateProcessByName(kStandin); ++i) Sleep(50);
    temp_folder_.reset();
  }

  const std::wstring& Dir() const { return dir_->path(); }
  std::string File(const std::wstring& relative) const { return fixture::ReadAll(Dir() + L"\\" + relative); }
  bool InTemp(const std::wstring& name) const { return fixture::Exists(temp_ + L"\\" + name); }
  int StandinStarts() const {
    std::string log = File(L"standin.log");
    int n = 0;
    for (size_t at = log.find("started"); at != std::string::npos; at = log.find("started", at + 1)) ++n;
    return n;
  }

  void StartStandin() {
    standin_ = drive::Program::Start(Dir(), L"standin.exe");
    ASSERT_TRUE(standin_);
    ASSERT_TRUE(drive::WaitUntil([&] { return StandinStarts() == 1; }));
  }

  // The seven fields for a package at path on the server.
  std::vector<std::wstring> Fields(const std::string& path, const std::wstring& message = L"更新完成",
                                   const std::wstring& restart = L"真") const {
    return {kCaption, L"如果更新不了,请直接到官方下载,点击进入", L"http://127.0.0.1:1/home",
            Dir() + L"\\standin.exe", ui::Wide(server_.Url(path)), message, restart};
  }

  void StartUpdate(const std::vector<std::wstring>& fields) {
    update_ = drive::Program::Start(Dir(), L"update.exe", core::EncodeUpdateFields(fields));
    ASSERT_TRUE(update_);
  }

  // Serves a package and, when signed, its signature.
  void Publish(const std::string& path, const std::string& package, bool signed_package = true) {
    drive::Resource r;
    r.body = package;
    server_.Serve(path, r);
    if (signed_package) {
      drive::Resource sig;
      sig.body = fixture::SignWithTestKey(package);
      server_.Serve(path + ".sig", sig);
    }
  }

  // A visible window of the updater captioned "友情提醒", or null.
  HWND Notice() const {
    for (HWND w : update_->Windows())
      if (IsWindowVisible(w) && drive::Text(w) == L"友情提醒") return w;
    return nullptr;
  }
  HWND WaitNotice(DWORD timeout_ms = 20000) const {
    HWND box = nullptr;
    drive::WaitUntil([&] { return (box = Notice()) != nullptr; }, timeout_ms);
    return box;
  }
  // What the updater was doing, for a notice that did not come: whether it
  // runs, its windows' texts and its log so far.
  std::string UpdaterState() const {
    std::string state = update_->Running() ? "the updater runs; its windows:" : "the updater has ended; its windows:";
    for (HWND w : update_->Windows()) state += " [" + ui::Utf8(drive::Text(w)) + "]";
    return state + "\nits log:\n" + fixture::ReadAll(temp_ + L"\\update.log");
  }
  void Confirm(HWND box) {
    drive::Click(GetDlgItem(box, IDOK));
    if (!drive::WaitUntil([&] { return !IsWindow(box); }, 3000)) PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  // Waits for the updater to end; true when no notice showed meanwhile.
  bool EndsWithoutNotice(DWORD timeout_ms = 30000) {
    bool notice = false;
    drive::WaitUntil([&] {
      notice = notice || Notice();
      return !update_->Running();
    }, timeout_ms);
    EXPECT_FALSE(update_->Running());
    return !notice;
  }
  // A package that could not be installed is told, with where the log is,
  // and the log holds it; the notice is confirmed.
  void ExpectFailureToldWithTheLog() {
    HWND box = WaitNotice();
    ASSERT_TRUE(box) << UpdaterState();
    const std::wstring text = NoticeText(box);
    EXPECT_EQ(text.rfind(L"更新失败：", 0), 0u) << ui::Utf8(text);
    EXPECT_NE(text.find(temp_ + L"\\update.log"), std::wstring::npos) << ui::Utf8(text);
    EXPECT_NE(fixture::ReadAll(temp_ + L"\\update.log").find(ui::Utf8(L"安装失败")), std::string::npos);
    Confirm(box);
  }
  void ExpectTempClean() const {
    EXPECT_FALSE(InTemp(L"Temp.zip"));
    EXPECT_FALSE(InTemp(L"Temp.exe"));
    EXPECT_FALSE(InTemp(L"Temp"));
  }

  drive::LoopbackServer server_;
  std::unique_ptr<drive::ProgramDir> dir_;
  std::unique_ptr<drive::TempFolderForPrograms> temp_folder_;
  std::wstring temp_;
  std::unique_ptr<drive::Program> standin_, update_;
};

TEST_F(UpdaterRun, ZipPackageIsInstalledOverTheProgramThenTheNoticeAndTheProgramStartsAgain) {
  CreateDirectoryW((Dir() + L"\\sub").c_str(), nullptr);
  dir_->WriteFile(L"a.txt", "old a");
  dir_->WriteFile(L"sub\\b.txt", "old b");
  std::string filler = Noise(200000, 7);  // stored, so the package is large enough for five ranges
  Publish("/files/new.zip", fixture::MakeZip({{"a.txt", "new a"},
                                             {"sub/b.txt", "new b"},
                                             {"sub/c.txt", "new c"},
                                             {"filler.bin", filler, false},
                                             {".cache/x.txt", "cache"}}));
  StartStandin();
  StartUpdate(Fields("/files/new.zip"));

  HWND window = update_->WaitWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(drive::Text(window), kCaption);
  EXPECT_EQ(drive::Text(update_->Find(L"超级链接")), L"如果更新不了,请直接到官方下载,点击进入");
  EXPECT_TRUE(update_->Find(L"进度条_下载进度"));
  EXPECT_TRUE(standin_->WaitExit(10000)) << "the main program is ended";

  HWND box = WaitNotice();
  ASSERT_TRUE(box) << UpdaterState();
  EXPECT_EQ(NoticeText(box), L"更新完成");
  EXPECT_EQ(File(L"a.txt"), "new a") << "the notice tells of an install that is done";
  std::wstring status = drive::Text(update_->Find(L"标签_状态"));
  EXPECT_EQ(status.rfind(L"正在更新：", 0), 0u) << status;
  EXPECT_NE(status.find(L"已下载：" + std::to_wstring(server_.BodyBytesSent() / 1000)), std::wstring::npos) << status;
  drive::Screenshot(window, drive::ShotPath(L"update-done.png"));
  Confirm(box);

  ASSERT_TRUE(update_->WaitExit(20000));
  EXPECT_EQ(File(L"a.txt"), "new a");
  EXPECT_EQ(File(L"sub\\b.txt"), "old b") << "a file in a subfolder is not replaced";
  EXPECT_EQ(File(L"sub\\c.txt"), "new c");
  EXPECT_EQ(File(L"filler.bin"), filler);
  EXPECT_FALSE(fixture::Exists(Dir() + L"\\.cache"));
  EXPECT_TRUE(drive::WaitUntil([&] { return StandinStarts() == 2; })) << "the program is started again";
  ExpectTempClean();

  int ranged = 0;
  for (const auto& r : server_.Requests())
    if (r.find("GET /files/new.zip ") == 0 && r.find("Range: bytes=") != std::string::npos) ++ranged;
  EXPECT_GE(ranged, 6) << "a probe and five ranges";
}

// A file of the program that another program holds open without sharing:
// nothing is installed, every old file stays as it was, the user is told
// which file and where the log is, and the old program starts again.
TEST_F(UpdaterRun, AFileHeldByAnotherProgramInstallsNothingAndSaysWhich) {
  CreateDirectoryW((Dir() + L"\\sub").c_str(), nullptr);
  dir_->WriteFile(L"a.txt", "old a");
  dir_->WriteFile(L"b.dll", "old b");
  dir_->WriteFile(L"sub\\c.txt", "old c");
  Publish("/new.zip", fixture::MakeZip({{"a.txt", "new a"}, {"b.dll", "new b"}, {"d.txt", "new d"}, {"sub/e.txt", "new e"}}));
  ASSERT_TRUE(CopyFileW((drive::TestDir() + L"\\update_standin.exe").c_str(), (Dir() + L"\\holder.exe").c_str(), FALSE));
  // A copy of the stand-in, under another name: its start is noted too.
  auto holder = drive::Program::Start(Dir(), L"holder.exe", L"\"" + Dir() + L"\\b.dll\"");
  ASSERT_TRUE(holder);
  ASSERT_TRUE(drive::WaitUntil([&] { return StandinStarts() == 1; }));
  standin_ = drive::Program::Start(Dir(), L"standin.exe");
  ASSERT_TRUE(standin_);
  ASSERT_TRUE(drive::WaitUntil([&] { return StandinStarts() == 2; }));
  StartUpdate(Fields("/new.zip"));
  HWND box = WaitNotice();
  ASSERT_TRUE(box) << UpdaterState();
  const std::wstring text = NoticeText(box);
  EXPECT_EQ(text.rfind(L"更新失败：", 0), 0u) << ui::Utf8(text);
  EXPECT_NE(text.find(Dir() + L"\\b.dll"), std::wstring::npos) << "it names the file: " << ui::Utf8(text);
  EXPECT_NE(text.find(temp_ + L"\\update.log"), std::wstring::npos) << "it says where the log is";
  EXPECT_EQ(text.find(L"更新完成"), std::wstring::npos);
  Confirm(box);
  ASSERT_TRUE(update_->WaitExit(20000));
  EXPECT_EQ(File(L"a.txt"), "old a");
  EXPECT_EQ(File(L"sub\\c.txt"), "old c");
  EXPECT_FALSE(fixture::Exists(Dir() + L"\\d.txt"));
  EXPECT_FALSE(fixture::Exists(Dir() + L"\\sub\\e.txt"));
  holder->End();
  EXPECT_EQ(File(L"b.dll"), "old b");
  const std::string log = fixture::ReadAll(temp_ + L"\\update.log");
  EXPECT_NE(log.find(ui::Utf8(Dir() + L"\\b.dll")), std::string::npos) << log;
  EXPECT_TRUE(drive::WaitUntil([&] { return StandinStarts() == 3; })) << "the old program starts again";
  ExpectTempClean();
}

// The signature check and the install run off the window's thread: while
// the signature's server holds its answer, the window answers at once.
TEST_F(UpdaterRun, TheWindowAnswersWhileThePackageIsVerifiedAndInstalled) {
  dir_->WriteFile(L"a.txt", "old a");
  Publish("/slow.zip", fixture::MakeZip({{"a.txt", "new a"}}));
  server_.Hold("/slow.zip.sig", true);
  StartStandin();
  StartUpdate(Fields("/slow.zip", L"不提示"));
  HWND window = update_->WaitWindow();
  ASSERT_TRUE(window);
  const auto asked_for_signature = [&] {
    for (const auto& r : server_.Requests())
      if (r.rfind("GET /slow.zip.sig ", 0) == 0) return true;
    return false;
  };
  ASSERT_TRUE(drive::WaitUntil(asked_for_signature, 20000));
  // The signature is asked for and held: the window answers meanwhile.
  for (int i = 0; i < 5; ++i) {
    DWORD_PTR ignored = 0;
    EXPECT_TRUE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored)) << i;
  }
  EXPECT_EQ(File(L"a.txt"), "old a") << "nothing is installed before the signature is checked";
  // Sent as the close box sends it: the window has decided when the
  // message returns.
  drive::Ask(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(window)) << "the window stays while the package is verified and installed";
  server_.Hold("/slow.zip.sig", false);
  EXPECT_TRUE(EndsWithoutNotice());
  EXPECT_EQ(File(L"a.txt"), "new a");
  EXPECT_TRUE(drive::WaitUntil([&] { return StandinStarts() == 2; }));
  ExpectTempClean();
}

TEST_F(UpdaterRun, ExePackageReplacesTheProgramWithoutANotice) {
  std::string package = File(L"standin.exe") + "new build marker";
  Publish("/get.php?file=new.exe&v=2", package);
  StartStandin();
  StartUpdate(Fields("/get.php?file=new.exe&v=2", L"不提示"));
  EXPECT_TRUE(EndsWithoutNotice());
  EXPECT_EQ(File(L"standin.exe"), package);
  EXPECT_TRUE(drive::WaitUntil([&] { return StandinStarts() == 2; }));
  ExpectTempClean();
}

TEST_F(UpdaterRun, AnyRestartTextButTrueLeavesTheProgramStopped) {
  dir_->WriteFile(L"a.txt", "old a");
  Publish("/new.zip", fixture::MakeZip({{"a.txt", "new a"}}));
  StartStandin();
  StartUpdate(Fields("/new.zip", L"不提示", L"假"));
  EXPECT_TRUE(EndsWithoutNotice());
  EXPECT_EQ(File(L"a.txt"), "new a");
  // The updater starts the program, if it does, before it ends: ended, it
  // would have left it running.
  EXPECT_FALSE(updater::ProcessIdByName(kStandin));
  EXPECT_EQ(StandinStarts(), 1);
  ExpectTempClean();
}

TEST_F(UpdaterRun, AnUnverifiedPackageIsNotInstalledAndTheOldProgramStartsAgain) {
  std::string package = fixture::MakeZip({{"a.txt", "evil a"}});
  struct Case {
    const char* what;
    std::string signature;  // empty: none on the server
  } cases[] = {
      {"unsigned", ""},
      {"signed by no one we know", fixture::SignWithTestKey("another package")},
      {"not a signature", "<html>not found</html>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir_->WriteFile(L"a.txt", "old a");
    DeleteFileW((Dir() + L"\\standin.log").c_str());
    std::string path = std::string("/") + std::to_string(&c - cases) + ".zip";
    Publish(path, package, false);
    if (!c.signature.empty()) {
      drive::Resource sig;
      sig.body = c.signature;
      server_.Serve(path + ".sig", sig);
    }
    StartStandin();
    StartUpdate(Fields(path, L"不提示"));
    HWND box = WaitNotice();
    ASSERT_TRUE(box) << UpdaterState();
    EXPECT_NE(NoticeText(box).find(L"签名验证"), std::wstring::npos) << "the notice says why";
    Confirm(box);
    ASSERT_TRUE(update_->WaitExit(10000));
    EXPECT_EQ(File(L"a.txt"), "old a");
    EXPECT_TRUE(drive::WaitUntil([&] { return StandinStarts() == 2; })) << "the old program is started again";
    ExpectTempClean();
    updater::TerminateProcessByName(kStandin);
  }
}

TEST_F(UpdaterRun, AZipThatClimbsOutOfItsFolderIsRefusedWholeAndTold) {
  dir_->WriteFile(L"a.txt", "old a");
  Publish("/new.zip", fixture::MakeZip({{"a.txt", "new a"}, {"..\\evil.txt", "evil"}}));
  StartStandin();
  StartUpdate(Fields("/new.zip", L"不提示"));
  ExpectFailureToldWithTheLog();
  EXPECT_TRUE(update_->WaitExit(10000));
  EXPECT_EQ(File(L"a.txt"), "old a");
  EXPECT_FALSE(InTemp(L"evil.txt"));
  EXPECT_FALSE(fixture::Exists(Dir() + L"\\evil.txt"));
  EXPECT_TRUE(drive::WaitUntil([&] { return StandinStarts() == 2; })) << "the program still starts again";
  ExpectTempClean();
}

// A little-endian field of a zip archive set to another value.
void Patch(std::string* zip, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) (*zip)[at + i] = static_cast<char>(value >> (8 * i));
}
// Where the n-th central directory record, or the end record, begins.
size_t DirectoryRecord(const std::string& zip, int n) {
  size_t at = zip.find(std::string("PK\x01\x02", 4));
  while (n-- > 0) at = zip.find(std::string("PK\x01\x02", 4), at + 4);
  return at;
}
size_t EndRecord(const std::string& zip) { return zip.rfind(std::string("PK\x05\x06", 4)); }

TEST_F(UpdaterRun, AZipWhoseDirectoryLiesInstallsNothingIsToldAndTheOldProgramStartsAgain) {
  const std::string honest = fixture::MakeZip(
      {{"a.txt", "new a"}, {"b.txt", Noise(3000, 5)}, {"c.txt", std::string(5000, 'c'), false}});
  // Each lie is in the central directory, which the package's signature
  // covers like the rest: only the unpacking can find it out.
  struct Lie {
    const char* what;
    int record;  // the entry lied about; -1 for the end record
    size_t field;
    uint32_t value;
    int width;
  } lies[] = {
      {"a deflated entry longer than its data", 1, 24, 30000, 4},
      {"a deflated entry shorter than its data", 1, 24, 100, 4},
      {"a stored entry longer than its data", 2, 20, 5200, 4},
      {"a stored entry's data past the archive", 2, 20, 0x7FFFFFF0, 4},
      {"a data offset into another entry's data", 1, 42, 40, 4},
      {"a data offset past the archive", 2, 42, 0x00FFFFF0, 4},
      {"the first entry's data offset on the second's header", 0, 42, 0, 4},  // set below
      {"a directory offset past the archive", -1, 16, 0x00FFFFF0, 4},
      {"more entries than the directory holds", -1, 10, 9, 2},
  };
  for (auto& lie : lies) {
    SCOPED_TRACE(lie.what);
    std::string zip = honest;
    if (lie.record == 0 && lie.field == 42) lie.value = static_cast<uint32_t>(zip.find(std::string("PK\x03\x04", 4), 4));
    const size_t at = lie.record < 0 ? EndRecord(zip) : DirectoryRecord(zip, lie.record);
    ASSERT_NE(at, std::string::npos);
    Patch(&zip, at + lie.field, lie.value, lie.width);
    if (lie.record < 0 && lie.field == 10) Patch(&zip, at + 8, lie.value, 2);  // this disk's count too

    dir_->WriteFile(L"a.txt", "old a");
    DeleteFileW((Dir() + L"\\b.txt").c_str());
    DeleteFileW((Dir() + L"\\c.txt").c_str());
    DeleteFileW((Dir() + L"\\standin.log").c_str());
    const std::string path = "/lie" + std::to_string(&lie - lies) + ".zip";
    Publish(path, zip);
    StartStandin();
    StartUpdate(Fields(path, L"不提示"));
    ExpectFailureToldWithTheLog();
    EXPECT_TRUE(update_->WaitExit(30000));
    EXPECT_EQ(File(L"a.txt"), "old a");
    EXPECT_FALSE(fixture::Exists(Dir() + L"\\b.txt"));
    EXPECT_FALSE(fixture::Exists(Dir() + L"\\c.txt"));
    EXPECT_TRUE(drive::WaitUntil([&] { return StandinStarts() == 2; })) << "the old program is started again";
    ExpectTempClean();
    updater::TerminateProcessByName(kStandin);
    drive::WaitUntil([&] { return !standin_->Running(); });
  }
}

TEST_F(UpdaterRun, ADownloadCutByTheServerResumesAndShowsItsProgress) {
  dir_->WriteFile(L"a.txt", "old a");
  std::string filler = Noise(480000, 3);
  std::string package = fixture::MakeZip({{"a.txt", "new a"}, {"filler.bin", filler, false}});
  drive::Resource slow;
  slow.body = package;
  slow.delay_ms = 400;    // 16 KB per 0.4 s and connection: some seconds in all
  slow.cut_after = 40000; // the probe and one range are cut
  slow.cut_times = 2;
  server_.Serve("/new.zip", slow);
  drive::Resource sig;
  sig.body = fixture::SignWithTestKey(package);
  server_.Serve("/new.zip.sig", sig);
  StartUpdate(Fields("/new.zip", L"不提示", L"假"));
  HWND window = update_->WaitWindow();
  ASSERT_TRUE(window);
  HWND percent = update_->Find(L"透明标签_百分比");
  HWND bar = update_->Find(L"进度条_下载进度");
  int seen = -1;
  ASSERT_TRUE(drive::WaitUntil([&] {
    std::wstring p = drive::Text(percent);
    seen = p.size() > 1 ? _wtoi(p.c_str()) : -1;
    return seen > 0 && seen < 100;
  }, 15000)) << "a percentage between the ends shows while the download runs";
  EXPECT_EQ(drive::Text(percent), std::to_wstring(seen) + L"%");
  EXPECT_GE(SendMessageW(bar, PBM_GETPOS, 0, 0), seen);
  drive::Screenshot(window, drive::ShotPath(L"update-progress.png"));
  EXPECT_TRUE(EndsWithoutNotice(60000));
  EXPECT_EQ(File(L"filler.bin"), filler);
  EXPECT_EQ(File(L"a.txt"), "new a");
}

// A download that fails says so and gives the user the stopped program
// back; the window stays, with its hyperlink, until it is closed.
TEST_F(UpdaterRun, AFailedDownloadIsToldAndTheStoppedProgramRunsAgain) {
  dir_->WriteFile(L"a.txt", "old a");
  drive::Resource missing;
  missing.status = 404;
  server_.Serve("/missing.zip", missing);
  drive::Resource broken;
  broken.body = fixture::MakeZip({{"a.txt", "new a"}, {"filler.bin", Noise(100000, 5), false}});
  broken.cut_after = 0;  // every answer breaks off before its body
  broken.cut_times = 1000;
  server_.Serve("/broken.zip", broken);
  struct Case {
    const char* what;
    std::string address;
  } const cases[] = {
      {"not found", server_.Url("/missing.zip")},
      {"refused", "http://127.0.0.1:" + std::to_string(drive::ClosedLoopbackPort()) + "/new.zip"},
      {"cut every time", server_.Url("/broken.zip")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileW((Dir() + L"\\standin.log").c_str());
    StartStandin();
    auto fields = Fields("/unused.zip");
    fields[4] = ui::Wide(c.address);
    StartUpdate(fields);
    HWND window = update_->WaitWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(standin_->WaitExit(10000)) << "the main program is ended first";
    HWND status = update_->Find(L"标签_状态");
    EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(status) == L"下载失败，请到官方网站下载"; }, 30000))
        << drive::Text(status);
    EXPECT_TRUE(drive::WaitUntil([&] { return StandinStarts() == 2; })) << "the stopped program runs again";
    ExpectTempClean();
    // A tick of either timer after the failure, handled before the checks,
    // puts no figures over it.
    for (UINT_PTR timer : {updater::kMonitorTimer, updater::kDisplayTimer})
      EXPECT_TRUE(SendMessageTimeoutW(window, WM_TIMER, timer, 0, SMTO_ABORTIFHUNG, 10000, nullptr));
    EXPECT_TRUE(update_->Running()) << "the window stays";
    EXPECT_EQ(drive::Text(status), L"下载失败，请到官方网站下载") << "no figures over the failure";
    EXPECT_EQ(drive::Text(update_->Find(L"超级链接")), L"如果更新不了,请直接到官方下载,点击进入");
    EXPECT_FALSE(Notice());
    EXPECT_EQ(File(L"a.txt"), "old a");
    if (&c == cases) {
      int asked = 0;
      for (const auto& r : server_.Requests()) asked += r.rfind("GET /missing.zip ", 0) == 0;
      EXPECT_EQ(asked, 1) << "an error answer is not asked again";
      drive::Screenshot(window, drive::ShotPath(L"update-failed.png"));
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(update_->WaitExit(10000));
    EXPECT_EQ(StandinStarts(), 2) << "closing starts nothing more";
    ExpectTempClean();
    updater::TerminateProcessByName(kStandin);
  }
}

TEST_F(UpdaterRun, AServerErrorIsAskedAgainAfterAPauseAndTheUpdateCompletes) {
  dir_->WriteFile(L"a.txt", "old a");
  std::string package = fixture::MakeZip({{"a.txt", "new a"}});
  drive::Resource busy;
  busy.body = package;
  busy.status = 503;
  busy.status_times = 2;
  server_.Serve("/new.zip", busy);
  drive::Resource sig;
  sig.body = fixture::SignWithTestKey(package);
  server_.Serve("/new.zip.sig", sig);
  StartStandin();
  StartUpdate(Fields("/new.zip", L"不提示"));
  EXPECT_TRUE(EndsWithoutNotice());
  EXPECT_EQ(File(L"a.txt"), "new a");
  EXPECT_TRUE(drive::WaitUntil([&] { return StandinStarts() == 2; }));
  ExpectTempClean();
}

// A program folder the updater may not change (under Program Files, for a
// user without administrator rights) is told in the status line before
// anything begins: the program goes on running, nothing is asked of the
// server and nothing changes.
TEST_F(UpdaterRun, AProgramFolderItCannotWriteIsToldAndNothingBegins) {
  const std::wstring folder = fixture::UnwritableFolder();
  ASSERT_FALSE(folder.empty()) << "no folder that refuses writes is known here";
  dir_->WriteFile(L"a.txt", "old a");
  Publish("/new.zip", fixture::MakeZip({{"a.txt", "new a"}}));
  StartStandin();
  auto fields = Fields("/new.zip");
  fields[3] = folder + L"\\standin.exe";  // the running stand-in's name, in that folder
  StartUpdate(fields);
  HWND window = update_->WaitWindow();
  ASSERT_TRUE(window);
  HWND status = update_->Find(L"标签_状态");
  const std::wstring told = L"无法写入程序目录：" + folder + L"，请以管理员身份运行或把程序放在可写的目录";
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(status) == told; }, 10000)) << ui::Utf8(drive::Text(status));
  EXPECT_TRUE(IsWindowVisible(status));
  // Wrapped at its width in the programs' font (SimSun, 12 pixels), the
  // text fits the status line whole.
  RECT client{}, wrapped{};
  GetClientRect(status, &client);
  wrapped.right = client.right;
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"宋体");
  SelectObject(dc, font);
  DrawTextW(dc, told.c_str(), static_cast<int>(told.size()), &wrapped, DT_NOPREFIX | DT_WORDBREAK | DT_CALCRECT);
  DeleteDC(dc);
  DeleteObject(font);
  EXPECT_LE(wrapped.bottom, client.bottom) << "the text needs " << wrapped.bottom << " pixels";
  EXPECT_LE(wrapped.right, client.right);
  EXPECT_FALSE(IsWindowVisible(update_->Find(L"进度条_下载进度"))) << "no bar for a download that does not come";
  EXPECT_EQ(drive::Text(update_->Find(L"超级链接")), L"如果更新不了,请直接到官方下载,点击进入");
  drive::Screenshot(window, drive::ShotPath(L"update-cannot-write.png"));
  EXPECT_TRUE(standin_->Running()) << "the program is not ended";
  EXPECT_TRUE(server_.Requests().empty()) << "nothing is downloaded";
  EXPECT_FALSE(Notice());
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(update_->WaitExit(10000));
  EXPECT_EQ(File(L"a.txt"), "old a");
  EXPECT_TRUE(standin_->Running());
  EXPECT_EQ(StandinStarts(), 1) << "nor started again";
  EXPECT_NE(fixture::ReadAll(temp_ + L"\\update.log").find(ui::Utf8(told)), std::string::npos) << "the log says it too";
}

// The package scripts/release.sh made, with its .sig beside it, installed
// as a user's update installs it: tests/release_test.sh names it in
// KORRIN_RELEASE_PACKAGE (signed with the test-only key); without that the
// test has nothing to install and is skipped.
TEST_F(UpdaterRun, AReleasePackageInstallsOverTheProgramFolder) {
  wchar_t named[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"KORRIN_RELEASE_PACKAGE", named, MAX_PATH))
    GTEST_SKIP() << "no release package named (tests/release_test.sh names one in KORRIN_RELEASE_PACKAGE)";
  const std::string package = fixture::ReadAll(named);
  const std::string signature = fixture::ReadAll(std::wstring(named) + L".sig");
  ASSERT_FALSE(package.empty()) << ui::Utf8(named);
  ASSERT_FALSE(signature.empty()) << "the package's .sig";
  std::vector<updater::ZipEntry> entries;
  const ui::Bytes archive(package.begin(), package.end());
  ASSERT_TRUE(updater::ReadZipDirectory(archive, &entries));
  drive::Resource r, sig;
  r.body = package;
  sig.body = signature;
  server_.Serve("/Korrin.zip", r);
  server_.Serve("/Korrin.zip.sig", sig);
  const std::string unsigned_program = File(L"Korrin.exe");
  StartUpdate(Fields("/Korrin.zip", L"不提示", L"假"));
  EXPECT_TRUE(EndsWithoutNotice(60000));

  std::set<std::string> top;
  for (const auto& entry : entries) {
    if (entry.is_folder()) continue;
    SCOPED_TRACE(entry.name);
    ui::Bytes content;
    ASSERT_EQ(updater::ExtractZipEntry(archive, entry, &content), updater::kZipDone);
    const std::wstring name = ui::Wide(entry.name);
    if (name.find(L'\\') == std::wstring::npos) {
      top.insert(entry.name);
      EXPECT_EQ(File(name), std::string(content.begin(), content.end())) << "a file of the top folder is replaced";
    } else {
      // A file in a subfolder is added where none is, never replaced.
      EXPECT_TRUE(fixture::Exists(Dir() + L"\\" + name));
    }
  }
  for (const char* program : {"Korrin.exe", "update.exe", "update.pub"})
    EXPECT_EQ(top.count(program), 1u) << program << " is in the package";
  EXPECT_EQ(top.count("Start.ini"), 0u) << "an update keeps the user's settings";
  EXPECT_NE(File(L"Korrin.exe"), unsigned_program) << "the release's signed program replaced the staged one";
  ExpectTempClean();
}

TEST_F(UpdaterRun, CommandLinesItDoesNotTakeEndItSilently) {
  auto base = Fields("/new.zip");
  auto six = base;
  six.pop_back();
  auto eight = base;
  eight.push_back(L"多余");
  auto https = base;
  https[4] = L"https://127.0.0.1/new.zip";
  auto upper = base;
  upper[4] = L"HTTP://127.0.0.1/new.zip";
  StartStandin();
  for (const auto& fields : {six, eight, https, upper}) {
    StartUpdate(fields);
    bool shown = false;
    drive::WaitUntil([&] {
      for (HWND w : update_->Windows()) shown = shown || IsWindowVisible(w);
      return !update_->Running();
    }, 10000);
    EXPECT_FALSE(update_->Running());
    EXPECT_FALSE(shown) << "no window, no message";
    EXPECT_TRUE(standin_->Running()) << "the main program is left alone";
  }
  // An address that names no package kind gets the notice, then the end.
  auto unknown = base;
  unknown[4] = ui::Wide(server_.Url("/download"));
  StartUpdate(unknown);
  HWND box = WaitNotice(10000);
  ASSERT_TRUE(box);
  EXPECT_EQ(NoticeText(box), L"对不起,本程序只支持zip和exe格式的下载文件");
  Confirm(box);
  EXPECT_TRUE(update_->WaitExit(10000));
  EXPECT_TRUE(standin_->Running());
}

}  // namespace
