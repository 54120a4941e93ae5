// Icons out of our own test programs, built from icon files with the
// resource compiler: every group comes out as the icon file it was made
// from, byte for byte (the 256-pixel PNG image included).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "testsupport/driver.h"
#include "tools/icon_extractor.h"
#include "ui/files.h"
#include "ui/text.h"

namespace {

std::wstring Here(const std::wstring& name) { return drive::TestDir() + L"\\" + name; }

std::string Read(const std::wstring& path) {
  const ui::Bytes b = ui::ReadFileBytes(path);
  return std::string(b.begin(), b.end());
}

class IconExtractorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // A folder whose name GBK cannot write: the icons go there all the same.
    folder = std::wstring(temp) + L"korrin-icons-J\u00f6rg-\ud55c\uae00-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
  }
  void TearDown() override { ui::RemoveFolderTree(folder); }
  std::wstring Target(int n) const { return folder + L"\\" + std::to_wstring(n) + L".ico"; }
  std::wstring folder;
};

TEST_F(IconExtractorTest, EveryGroupOfAProgramComesOutAsTheIconFileItWasMadeFrom) {
  const char* const sources[] = {"a.ico", "b.ico", "c.ico"};
  for (int n = 1; n <= 3; ++n) {
    ASSERT_TRUE(tools::ExtractIconGroup(Here(L"icons_three.exe"), n, Target(n))) << n;
    EXPECT_EQ(Read(Target(n)), Read(Here(ui::Wide(sources[n - 1])))) << n;
  }
  EXPECT_FALSE(tools::ExtractIconGroup(Here(L"icons_three.exe"), 4, Target(4))) << "three groups only";
  EXPECT_FALSE(tools::ExtractIconGroup(Here(L"icons_three.exe"), 0, Target(4)));
  ASSERT_TRUE(tools::ExtractIconGroup(Here(L"icons_one.exe"), 1, Target(1)));
  EXPECT_EQ(Read(Target(1)), Read(Here(L"b.ico"))) << "a group whose id is not 1";
}

TEST_F(IconExtractorTest, AnIconFileIsOneIconAndOtherFilesHaveNone) {
  ASSERT_TRUE(tools::ExtractIconGroup(Here(L"c.ico"), 1, Target(1)));
  EXPECT_EQ(Read(Target(1)), Read(Here(L"c.ico")));
  EXPECT_FALSE(tools::ExtractIconGroup(Here(L"c.ico"), 2, Target(2)));
  EXPECT_FALSE(tools::ExtractIconGroup(Here(L"arch_probe.exe"), 1, Target(3))) << "a program without icons";
  EXPECT_FALSE(tools::ExtractIconGroup(Here(L"make_icons.py"), 1, Target(3))) << "no icons in other kinds of file";
  EXPECT_FALSE(tools::ExtractIconGroup(Here(L"no-such.exe"), 1, Target(3)));
}

}  // namespace
