// Korrin while the network is slow or silent, against loopback servers that
// accept and never answer, or answer late: its window shows and keeps
// answering, a request shows that it is under way and does not start twice,
// its answer shows when it comes, and closing Korrin during a request or a
// large batch of capture records ends it at once and cleanly.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "testsupport/driver.h"
#include "testsupport/korrin.h"
#include "testsupport/http_server.h"
#include "testsupport/probe.h"
#include "ui/text.h"

namespace {

// A window thread that waited for a silent server would not answer for ten
// seconds (the fetcher gives up then); a busy machine delays an answer by
// far less than this. How fast it answers is the benchmark's business
// (bench/responsiveness_bench).
constexpr double kBlockedMs = 2000;

constexpr UINT kClientRequest = WM_APP + 1;  // tests/capture_client.cpp
constexpr WPARAM kClientBurst = 3;

class SlowNetwork : public ::testing::Test {
 protected:
  void TearDown() override {
    if (korrin) korrin->End();
    if (client) client->End();
  }

  // Korrin from a program directory with this Start.ini; its main window is
  // found at once, shown or not (it takes messages before it shows).
  void Start(const std::string& start_ini) {
    session = std::make_unique<drive::KorrinSession>(
        drive::KorrinOptions().WithStartIni(&start_ini).WaitingFor(drive::KorrinOptions::Wait::kFound));
    ASSERT_TRUE(session->Start());
    korrin = &session->program();
    main = session->main();
  }
  static std::string Ini(const std::string& more = "") { return "[皮肤]\r\n目录=\\set\\skin.ini\r\n" + more; }
  bool Shown() { return drive::WaitUntil([&] { return IsWindowVisible(main) != FALSE; }, 30000); }
  HWND Control(const wchar_t* name, const wchar_t* caption = L"") const { return drive::Find(main, name, caption); }
  // Requests whose request line names the path (with a query or without).
  int RequestsFor(const std::string& path) const {
    int n = 0;
    for (const std::string& r : server.Requests()) {
      const std::string line = r.substr(0, r.find("\r\n"));
      n += line.find(" " + path + " ") != std::string::npos || line.find(" " + path + "?") != std::string::npos;
    }
    return n;
  }
  // Keeps asking the window for that long; the longest wait for an answer.
  double LongestWaitOver(DWORD ms) const {
    drive::WindowProbe probe(main);
    const ULONGLONG end = GetTickCount64() + ms;
    drive::WaitUntil([&] { return GetTickCount64() >= end; }, ms + 1000);
    EXPECT_EQ(probe.Unanswered(), 0);
    return probe.TakeLongest();
  }
  void ShowPostTester() {
    drive::Click(Control(L"顶部导航2"));
    drive::Click(Control(L"超级按钮_抓包导航", L"POST测试"));
    ASSERT_TRUE(drive::WaitUntil([&] { return IsWindowVisible(Control(L"超级按钮_按钮_post")) != FALSE; }));
  }
  // Closes Korrin with its close button; true when it ended within 2 s with exit code 0.
  bool ClosesAtOnce() {
    drive::Click(Control(L"标题栏按钮_关闭"));
    return korrin->WaitExit(2000) && korrin->ExitCode() == 0;
  }

  drive::LoopbackServer server;
  std::unique_ptr<drive::KorrinSession> session;
  drive::Program* korrin = nullptr;  // of the session
  std::unique_ptr<drive::Program> client;
  HWND main = nullptr;
};

TEST_F(SlowNetwork, TheWindowShowsWithoutTheFeedOfASilentServerAndKeepsAnswering) {
  server.SetSilent(true);
  Start(Ini("[更新]\r\n地址=" + server.Url("/feed") + "\r\n"));
  ASSERT_TRUE(Shown());
  EXPECT_EQ(RequestsFor("/feed"), 1) << "shown while the feed was asked for and never answered";
  const double longest = LongestWaitOver(15000);
  EXPECT_LT(longest, kBlockedMs);
  std::cout << "longest wait for an answer over 15 s: " << longest << " ms\n";
}

TEST_F(SlowNetwork, AFeedThatAnswersLateAsksItsQuestionOverTheShownWindow) {
  drive::Resource feed;
  feed.body = "文章开始最新版本[1.09]最新版本公告[新版]公告下载地址[http://127.0.0.1:1/new.zip]下载地址文章结束";
  server.Serve("/feed", feed);
  server.Hold("/feed", true);
  Start(Ini("[更新]\r\n地址=" + server.Url("/feed") + "\r\n"));
  ASSERT_TRUE(Shown());
  // No question before the feed answers: none is up while the server holds
  // it, and the first to come is the feed's (a question asked without it
  // could not name its version).
  ASSERT_TRUE(drive::WaitUntil([&] { return RequestsFor("/feed") == 1; }, 15000));
  EXPECT_EQ(drive::WaitMessageBox(*korrin, 0), nullptr) << "no question before the feed answers";
  server.Hold("/feed", false);
  HWND box = drive::WaitMessageBox(*korrin, 15000);
  ASSERT_TRUE(box);
  EXPECT_NE(drive::MessageBoxText(box).find(L"1.09"), std::wstring::npos);
  EXPECT_TRUE(IsWindowVisible(main)) << "the question comes over the shown window";
  drive::AnswerMessageBox(box, IDNO);
  EXPECT_TRUE(drive::WaitUntil([&] {
    return drive::Text(Control(L"标签_状态条")).find(L"1.09") != std::wstring::npos;
  })) << "the status line fills in when the feed arrives";
}

TEST_F(SlowNetwork, ALogoWallWhosePicturesNeverComeLeavesTheWindowAnswering) {
  drive::LoopbackServer pictures;
  pictures.SetSilent(true);
  drive::Resource feed;
  feed.body = "文章开始最新版本[1.08]最新版本广告LOGO[" + pictures.Url("/1.bmp") + "|" + pictures.Url("/2.bmp") +
              "]广告LOGO广告LOGO地址[http://127.0.0.1/1|http://127.0.0.1/2]广告LOGO地址期待LOGO[" +
              pictures.Url("/wait.bmp") + "]期待LOGO文章结束";
  server.Serve("/feed", feed);
  Start(Ini("[更新]\r\n地址=" + server.Url("/feed") + "\r\n"));
  ASSERT_TRUE(Shown());
  ASSERT_TRUE(drive::WaitUntil([&] { return !pictures.Requests().empty(); }, 15000));
  drive::Click(Control(L"顶部导航5"));
  EXPECT_LT(LongestWaitOver(8000), kBlockedMs);
  // The pictures were asked for once the feed was handled, and never come:
  // a wall built without them would have been built then, before Korrin
  // took this input.
  ASSERT_TRUE(session->InputMarkerArrived(main));
  EXPECT_EQ(drive::FindAll(main, L"图片框_logo1").size(), 1u) << "no wall before its pictures";
}

TEST_F(SlowNetwork, APostTestRunsOnceAtATimeAndItsLateAnswerShows) {
  drive::Resource answer;
  answer.body = "<html>来了</html>";
  server.Serve("/post", answer);
  server.Hold("/post", true);
  Start(Ini());
  ASSERT_TRUE(Shown());
  ShowPostTester();
  drive::SetText(Control(L"编辑框_post地址"), ui::Wide(server.Url("/post")));
  drive::SetText(Control(L"编辑框_数据"), L"a=1");
  HWND button = Control(L"超级按钮_按钮_post");
  drive::Click(button);
  ASSERT_TRUE(drive::WaitUntil([&] { return RequestsFor("/post") == 1; }, 15000));
  EXPECT_FALSE(IsWindowEnabled(button)) << "the page shows the request is under way";
  drive::Click(button);
  EXPECT_LT(LongestWaitOver(3000), kBlockedMs);
  ASSERT_TRUE(session->InputMarkerArrived(main));
  EXPECT_FALSE(IsWindowEnabled(button)) << "a second click changes nothing";
  server.Hold("/post", false);
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(Control(L"编辑框_返回文本")) == L"<html>来了</html>"; }, 15000));
  EXPECT_TRUE(IsWindowEnabled(button));
}

TEST_F(SlowNetwork, PinyinAndTranslationRunOnceAtATimeAndTheirLateAnswersShow) {
  drive::Resource pinyin;
  pinyin.body = "[[[\"a\",\"b\",\"ni hao\"";
  server.Serve("/translate_a/t", pinyin);
  drive::Resource translation;
  translation.body = "<tgt><![CDATA[hello]]></tgt></s></p>";
  server.Serve("/translate", translation);
  server.Hold("/translate_a/t", true);
  server.Hold("/translate", true);
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  Start(Ini("[翻译]\r\nGoogle地址=" + base + "\r\n有道地址=" + base + "\r\n"));
  ASSERT_TRUE(Shown());
  drive::Click(Control(L"顶部导航3"));
  HWND source = Control(L"编辑框_欲翻译"), result = Control(L"编辑框_翻译结果");
  ASSERT_TRUE(drive::WaitUntil([&] { return IsWindowVisible(source) != FALSE; }));
  drive::SetText(source, L"你好");

  // A toolbar button's menu, and its item at that position, with the keyboard.
  const auto choose = [&](const wchar_t* button, int position) {
    drive::Click(Control(L"超级按钮_常用_翻译", button));
    ASSERT_TRUE(drive::WaitUntil([] {
      HWND menu = FindWindowW(L"#32768", nullptr);
      return menu && IsWindowVisible(menu);
    }));
    for (int i = 0; i < position; ++i) drive::PressKey(VK_DOWN);
    drive::PressKey(VK_RETURN);
  };
  struct Case {
    const wchar_t* button;
    int item;
    const char* path;
    const wchar_t* answer;
  } cases[] = {{L"编码", 3, "/translate_a/t", L"ni hao\r\n"}, {L"翻译语言", 1, "/translate", L"hello"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ui::Gbk(c.button));
    choose(c.button, c.item);
    ASSERT_TRUE(drive::WaitUntil([&] { return RequestsFor(c.path) == 1; }, 15000));
    HWND button = Control(L"超级按钮_常用_翻译", c.button);
    EXPECT_FALSE(IsWindowEnabled(button)) << "the page shows the request is under way";
    drive::Click(button);
    EXPECT_LT(LongestWaitOver(3000), kBlockedMs);
    ASSERT_TRUE(session->InputMarkerArrived(main));
    EXPECT_FALSE(IsWindowEnabled(button)) << "a second click changes nothing";
    server.Hold(c.path, false);
    EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(result) == c.answer; }, 15000)) << ui::Gbk(drive::Text(result));
    EXPECT_TRUE(IsWindowEnabled(button));
  }
}

TEST_F(SlowNetwork, ClosingDuringARequestEndsKorrinAtOnce) {
  server.SetSilent(true);
  Start(Ini());
  ASSERT_TRUE(Shown());
  ShowPostTester();
  drive::SetText(Control(L"编辑框_post地址"), ui::Wide(server.Url("/post")));
  drive::Click(Control(L"超级按钮_按钮_post"));
  ASSERT_TRUE(drive::WaitUntil([&] { return RequestsFor("/post") == 1; }, 15000));
  EXPECT_TRUE(ClosesAtOnce());
}

TEST_F(SlowNetwork, ClosingWhileCaptureRecordsAreWorkedThroughEndsKorrinAtOnce) {
  Start(Ini());
  ASSERT_TRUE(Shown());
  // Our client in the browser's place, sending a burst of calls.
  ASSERT_TRUE(CopyFileW((drive::TestDir() + L"\\capture_client.exe").c_str(),
                        (session->dir().path() + L"\\tool\\sievo.exe").c_str(), FALSE));
  client = drive::Program::Start(session->dir().path(), L"tool\\sievo.exe", ui::Wide(server.Url("")));
  ASSERT_TRUE(client);
  HWND client_window = client->WaitWindow(L"mzqrsievo");
  ASSERT_TRUE(client_window);
  drive::Click(Control(L"顶部导航2"));
  drive::Click(Control(L"超级按钮_抓包按钮", L"开始"));
  ASSERT_TRUE(drive::WaitUntil([&] { return Control(L"超级按钮_抓包按钮", L"暂停") != nullptr; }));
  HWND list = Control(L"超级列表框1");
  PostMessageW(client_window, kClientRequest, kClientBurst, 0);
  ASSERT_TRUE(drive::WaitUntil([&] { return drive::ListCount(list) > 200; }, 30000));
  EXPECT_TRUE(ClosesAtOnce()) << drive::ListCount(list) << " records listed";
}

}  // namespace
