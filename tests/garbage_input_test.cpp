// The real programs fed garbage: update.exe with random and mangled command
// lines, Korrin with a random Start.ini, a random skin file and broken or
// missing skin pictures. Neither may crash; the updater may not download.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <random>
#include <type_traits>

#include "core/update_command.h"
#include "testsupport/driver.h"
#include "testsupport/korrin.h"
#include "testsupport/http_server.h"
#include "ui/gbk.h"
#include "ui/files.h"
#include "ui/text.h"
#include "updater/update_job.h"

namespace {

using Random = std::mt19937;

std::string RandomBytes(Random& random, size_t n) {
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(random() & 0xFF);
  return s;
}

// Random bytes among the characters a command line or an INI file is made
// of, so the parsers get past their first check now and then.
std::string Tokens(Random& random, size_t count, const std::vector<std::string>& tokens) {
  std::string s;
  for (size_t i = 0; i < count; ++i) {
    if (random() % 3 == 0) {
      s += RandomBytes(random, 1 + random() % 4);
    } else {
      s += tokens[random() % tokens.size()];
    }
  }
  return s;
}

// One of a few mangling steps applied to text.
void Mangle(Random& random, std::string* s) {
  const size_t at = s->empty() ? 0 : random() % s->size();
  switch (random() % 6) {
    case 0:  // flip a byte
      if (!s->empty()) (*s)[at] = static_cast<char>(random() & 0xFF);
      break;
    case 1:  // cut a run out
      s->erase(at, random() % 24);
      break;
    case 2:  // put random bytes in
      s->insert(at, RandomBytes(random, 1 + random() % 12));
      break;
    case 3:  // double a run
      s->insert(at, s->substr(at, random() % 32));
      break;
    case 4:  // cut the end off
      s->resize(at);
      break;
    default:  // a separator or quote more
      s->insert(at, std::vector<std::string>{"<#>", "<?>", "\"", " ", "<#", "?>"}[random() % 6]);
      break;
  }
}

// What a program started with these arguments reads back as its command
// line: the wide text the driver passes has no NULs, and bytes that are no
// GBK become replacement characters.
std::wstring AsArguments(const std::string& bytes) {
  std::wstring wide = ui::Wide(bytes);
  wide.erase(std::remove(wide.begin(), wide.end(), L'\0'), wide.end());
  return wide;
}

class UpdateCommandLines : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = std::make_unique<drive::ProgramDir>(); }

  // How the updater takes the line: only those that end it silently are run,
  // so none may reach the server.
  bool EndsSilently(const std::wstring& arguments) const {
    const std::wstring line = L"\"" + dir_->path() + L"\\update.exe\" " + arguments;
    const auto verdict = updater::ParseUpdateArguments(core::SplitArguments(line)).verdict;
    return verdict == updater::JobVerdict::WrongFieldCount || verdict == updater::JobVerdict::NotHttp;
  }

  std::unique_ptr<drive::ProgramDir> dir_;
  drive::LoopbackServer server_;
};

TEST_F(UpdateCommandLines, FiveHundredRandomAndMangledLinesEndWithoutACrashOrADownload) {
  const std::vector<std::wstring> valid = {L"Korrin自动更新程序", L"如果更新不了,请直接到官方下载,点击进入",
                                           ui::Wide(server_.Url("/home")), dir_->path() + L"\\Korrin.exe",
                                           ui::Wide(server_.Url("/new.zip")), L"更新完成", L"真"};
  const std::string encoded = ui::Gbk(core::EncodeUpdateFields(valid));
  const std::vector<std::string> tokens = {"<#>", "<?>", "\"", " ", "http://", "127.0.0.1", ".zip", ".exe",
                                           "真", "\\", "更新", "\t", "%s", "\r\n"};
  Random random(20261213);
  std::vector<std::wstring> lines;
  int skipped = 0;
  while (lines.size() < 500) {
    std::string bytes;
    switch (lines.size() % 4) {
      case 0:
        bytes = RandomBytes(random, random() % 400);
        break;
      case 1:
        bytes = Tokens(random, random() % 60, tokens);
        break;
      default:
        bytes = encoded;
        for (int steps = 1 + random() % 4; steps > 0; --steps) Mangle(random, &bytes);
        break;
    }
    std::wstring arguments = AsArguments(bytes);
    if (EndsSilently(arguments)) {
      lines.push_back(arguments);
    } else {
      ++skipped;  // still a valid job, or one that asks the user first
    }
  }
  std::cout << "[          ] " << lines.size() << " lines run, " << skipped << " left out as still valid\n";

  // One at a time: each must end by itself, cleanly, without a window.
  // (A start that failed with ERROR_INTERNAL_ERROR now and then was Wine's
  // new process finding its shared user data's page taken under address
  // randomisation; wine-run.sh runs Wine without it.)
  constexpr size_t kAtOnce = 1;
  // Wine closes a desktop a second after the last program on it lets go,
  // and a program that starts while it closes fails in its start-up
  // (user32 cannot join the desktop: exit code STATUS_DLL_INIT_FAILED).
  // Windows keeps its desktop; a window of this test keeps Wine's for the
  // run, while the updaters come and go without one.
  const std::unique_ptr<std::remove_pointer_t<HWND>, decltype(&DestroyWindow)> desktop_keeper(
      CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr),
      &DestroyWindow);
  ASSERT_TRUE(desktop_keeper);
  for (size_t first = 0; first < lines.size(); first += kAtOnce) {
    std::vector<std::unique_ptr<drive::Program>> running;
    for (size_t i = first; i < std::min(first + kAtOnce, lines.size()); ++i) {
      running.push_back(drive::Program::Start(dir_->path(), L"update.exe", lines[i]));
      ASSERT_TRUE(running.back()) << "line " << i << " did not start (error " << GetLastError()
                                  << "): " << ui::Gbk(lines[i]);
    }
    for (size_t i = 0; i < running.size(); ++i) {
      const auto& program = running[i];
      ASSERT_TRUE(program->WaitExit(30000)) << "line " << first + i << " still runs: " << ui::Gbk(lines[first + i]);
      EXPECT_EQ(program->ExitCode(), 0u) << "line " << first + i << ": " << ui::Gbk(lines[first + i]);
    }
    ASSERT_TRUE(server_.Requests().empty()) << "a download started at lines " << first << " to " << first + kAtOnce;
  }
}

// Korrin started over a program directory made broken in one way.
struct BrokenDir {
  const char* what;
  void (*make)(const drive::ProgramDir& dir, Random& random);
};

const char* const kSkinPictures[] = {"button_normal.bmp", "button_hot.bmp", "button_pressed.bmp",
                                     "toolbar.bmp",       "tool_settings.bmp", "border.bmp",
                                     "status_bar.bmp"};

// No address keys: a random page or feed address could send a request out.
const std::vector<std::string> kIniTokens = {"[", "]", "=", "\r\n", "\n", ";", "皮肤", "目录", "\\set\\skin.ini",
                                             "窗口探测", "类型", "..\\", "\\", "[皮肤]\r\n",
                                             "[皮肤目录]\r\n", "[按钮]\r\n", "正常", "状态条", "-1", "99999999999"};

const BrokenDir kBrokenDirs[] = {
    {"Start.ini of random bytes",
     [](const drive::ProgramDir& dir, Random& random) { dir.WriteFile(L"Start.ini", RandomBytes(random, 4096)); }},
    {"Start.ini of random INI pieces",
     [](const drive::ProgramDir& dir, Random& random) {
       dir.WriteFile(L"Start.ini", Tokens(random, 400, kIniTokens));
     }},
    {"Start.ini naming the skin file's folder",
     [](const drive::ProgramDir& dir, Random&) { dir.WriteFile(L"Start.ini", "[皮肤]\r\n目录=\\set\r\n"); }},
    {"skin file of random bytes",
     [](const drive::ProgramDir& dir, Random& random) { dir.WriteFile(L"set\\skin.ini", RandomBytes(random, 4096)); }},
    {"skin file of random INI pieces",
     [](const drive::ProgramDir& dir, Random& random) {
       dir.WriteFile(L"set\\skin.ini", Tokens(random, 400, kIniTokens));
     }},
    {"skin pictures missing",
     [](const drive::ProgramDir& dir, Random&) {
       for (const char* name : kSkinPictures)
         DeleteFileW((dir.path() + L"\\set\\images\\" + ui::Wide(name)).c_str());
     }},
    {"skin pictures of random bytes",
     [](const drive::ProgramDir& dir, Random& random) {
       for (const char* name : kSkinPictures)
         dir.WriteFile(L"set\\images\\" + ui::Wide(name), RandomBytes(random, 1 + random() % 3000));
     }},
    {"skin pictures cut short",
     [](const drive::ProgramDir& dir, Random& random) {
       for (const char* name : kSkinPictures) {
         const std::wstring path = dir.path() + L"\\set\\images\\" + ui::Wide(name);
         ui::Bytes bytes = ui::ReadFileBytes(path);
         ASSERT_FALSE(bytes.empty());
         bytes.resize(random() % std::max<size_t>(bytes.size(), 1));
         dir.WriteFile(L"set\\images\\" + ui::Wide(name), std::string(bytes.begin(), bytes.end()));
       }
     }},
};

// The case's description as a name for tests and screenshots.
std::string CaseName(const BrokenDir& broken) {
  std::string name;
  for (const char* c = broken.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

class KorrinOverBrokenFiles : public ::testing::TestWithParam<BrokenDir> {};

TEST_P(KorrinOverBrokenFiles, StartsShowsEveryPageAndClosesCleanly) {
  Random random(7);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    drive::KorrinSession session;
    GetParam().make(session.dir(), random);
    ASSERT_TRUE(session.Start()) << "no window";
    drive::Program* korrin = &session.program();
    HWND main = session.main();
    for (const wchar_t* button : {L"顶部导航2", L"顶部导航3", L"顶部导航4", L"顶部导航5", L"顶部导航1"}) {
      HWND nav = drive::Find(main, button);
      ASSERT_TRUE(nav) << ui::Gbk(button);
      drive::MoveMouseTo(nav);
      drive::Click(nav);
      ASSERT_TRUE(drive::WaitUntil([&] { return !IsWindowEnabled(nav); })) << ui::Gbk(button);
    }
    if (round == 0) {
      const std::wstring shot = L"garbage-" + ui::Wide(CaseName(GetParam())) + L".png";
      EXPECT_TRUE(drive::Screenshot(main, drive::ShotPath(shot)));
    }
    ASSERT_TRUE(korrin->Running());
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(korrin->WaitExit(10000));
    EXPECT_EQ(korrin->ExitCode(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Garbage, KorrinOverBrokenFiles, ::testing::ValuesIn(kBrokenDirs),
                         [](const ::testing::TestParamInfo<BrokenDir>& info) { return CaseName(info.param); });

}  // namespace
