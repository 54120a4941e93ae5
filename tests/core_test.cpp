// Settings files, folders and the skin's path gluing.
#include <gtest/gtest.h>

#include <windows.h>

#include "core/folders.h"
#include "core/settings.h"
#include "core/skin.h"
#include "ui/files.h"
#include "ui/text.h"

namespace {

bool FolderExists(const std::wstring& path) { return ui::FolderExists(path); }

void WriteText(const std::wstring& path, const std::string& text) {
  ASSERT_TRUE(ui::WriteFileBytes(path, ui::Bytes(text.begin(), text.end()))) << ui::Utf8(path);
}

// A fresh folder in the temporary folder, removed with everything in it.
// Its name holds characters that GBK has not (ö, 한글): the programs' paths
// may hold any character.
class TempFolder {
 public:
  TempFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + L"korrin-shell-J\u00f6rg-\ud55c\uae00-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter_++);
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~TempFolder() { ui::RemoveFolderTree(path_); }
  const std::wstring& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::wstring path_;
};

TEST(Ini, ValuesAreFoundBySectionAndKey) {
  const std::string ini =
      "; comment\r\n[皮肤]\r\n目录=\\set\\skin.ini\r\n\r\n[窗口探测]\r\n 类型 = visual basic \r\nEmpty=\r\n"
      "[Other]\r\nKey=\"quoted value\"\r\n";
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"皮肤", "目录", "\\set\\skin.ini"}, {"窗口探测", "类型", "visual basic"}, {"窗口探测", "empty", ""},
      {"other", "KEY", "quoted value"},     {"皮肤", "类型", ""},                {"没有", "目录", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(core::IniValue(ini, c.section, c.key), c.value) << c.section << "/" << c.key;
  EXPECT_EQ(core::IniValue("", "皮肤", "目录"), "");
}

TEST(Ini, WritingReplacesAddsToTheSectionOrAppendsIt) {
  std::string ini = "[窗口探测]\r\n类型=易语言\r\n\r\n[皮肤]\r\n目录=\\set\\skin.ini\r\n";
  std::string replaced = core::IniWithValue(ini, "窗口探测", "类型", "visual basic");
  EXPECT_EQ(replaced, "[窗口探测]\r\n类型=visual basic\r\n\r\n[皮肤]\r\n目录=\\set\\skin.ini\r\n");
  std::string added = core::IniWithValue(ini, "皮肤", "颜色", "蓝");
  EXPECT_EQ(core::IniValue(added, "皮肤", "颜色"), "蓝");
  EXPECT_EQ(core::IniValue(added, "皮肤", "目录"), "\\set\\skin.ini");
  std::string appended = core::IniWithValue(ini, "新", "键", "值");
  EXPECT_EQ(core::IniValue(appended, "新", "键"), "值");
  EXPECT_EQ(core::IniWithValue("", "窗口探测", "类型", "易语言"), "[窗口探测]\r\n类型=易语言\r\n");
}

TEST(Ini, FilesMissingReadAsEmptyAndWrittenFilesReadBack) {
  TempFolder dir;
  EXPECT_EQ(core::ReadIniValue(dir.path() + L"\\没有.ini", "皮肤", "目录"), "");
  ASSERT_TRUE(core::WriteIniValue(dir.path() + L"\\Start.ini", "窗口探测", "类型", "visual basic"));
  EXPECT_EQ(core::ReadIniValue(dir.path() + L"\\Start.ini", "窗口探测", "类型"), "visual basic");
}

TEST(EnsureFolder, ReturnsWhetherTheFolderExistedWasMadeOrFailed) {
  TempFolder dir;
  const std::wstring base = dir.path();
  EXPECT_EQ(core::EnsureFolder(base), 0) << "existing";
  EXPECT_EQ(core::EnsureFolder(base + L"\\"), 0) << "existing, trailing backslash";
  EXPECT_EQ(core::EnsureFolder(base + L"\\a\\b\\c"), 1) << "nested new";
  EXPECT_TRUE(FolderExists(base + L"\\a\\b\\c"));
  EXPECT_EQ(core::EnsureFolder(base + L"\\d\\中文\\"), 1) << "new, trailing backslash";
  EXPECT_TRUE(FolderExists(base + L"\\d\\中文"));
  EXPECT_EQ(core::EnsureFolder(L""), 255) << "empty path";
}

TEST(EnsureFolder, AFailedLevelRemovesWhatTheCallMade) {
  TempFolder dir;
  // "bad|name" cannot be a folder name: the call makes "new1" first, then fails.
  EXPECT_EQ(core::EnsureFolder(dir.path() + L"\\new1\\new2\\bad|name"), 255);
  EXPECT_FALSE(FolderExists(dir.path() + L"\\new1"));
  // A file in the way fails the same.
  WriteText(dir.path() + L"\\file", "x");
  EXPECT_EQ(core::EnsureFolder(dir.path() + L"\\file\\sub"), 255);
}

// "乗" is 81 5C in GBK, its second byte the backslash's: in a path of UTF-16
// it is one character like any other, and splits nothing.
TEST(Folders, LevelsAreSplitAtBackslashesOnly) {
  TempFolder dir;
  const std::wstring odd = L"a乗b";
  EXPECT_EQ(core::FolderLevels(L"C:\\x\\" + odd + L"\\y\\"),
            (std::vector<std::wstring>{L"C:", L"C:\\x", L"C:\\x\\" + odd, L"C:\\x\\" + odd + L"\\y"}));
  EXPECT_EQ(core::FolderLevels(L"C:\\a乗"), (std::vector<std::wstring>{L"C:", L"C:\\a乗"}));
  EXPECT_EQ(core::EnsureFolder(dir.path() + L"\\" + odd + L"\\sub"), 1);
  EXPECT_TRUE(FolderExists(dir.path() + L"\\" + odd + L"\\sub"));
  EXPECT_TRUE(core::CreateFolderTree(dir.path() + L"\\c\\" + odd + L"\\"));
  EXPECT_TRUE(FolderExists(dir.path() + L"\\c\\" + odd));
  EXPECT_TRUE(core::CreateFolderTree(dir.path() + L"\\c\\" + odd)) << "an existing folder is fine";
  EXPECT_FALSE(core::CreateFolderTree(L""));
}

TEST(Skin, PathsAreGluedToTheProgramDirectoryUnchanged) {
  TempFolder dir;
  // With a leading backslash the skin file lies inside the program directory...
  WriteText(dir.path() + L"\\Start.ini", "[皮肤]\r\n目录=\\set\\skin.ini\r\n");
  EXPECT_EQ(core::SkinPathsFor(dir.path()).skin_file, dir.path() + L"\\set\\skin.ini");
  // ...without one it is glued on as it stands: C:\Tools + set.ini = C:\Toolsset.ini.
  WriteText(dir.path() + L"\\Start.ini", "[皮肤]\r\n目录=set.ini\r\n");
  EXPECT_EQ(core::SkinPathsFor(dir.path()).skin_file, dir.path() + L"set.ini");
  // No Start.ini: the skin file path is the program directory itself.
  DeleteFileW((dir.path() + L"\\Start.ini").c_str());
  EXPECT_EQ(core::SkinPathsFor(dir.path()).skin_file, dir.path());
}

TEST(Skin, ImagesAreTheFolderTextFollowedByTheFileName) {
  TempFolder dir;
  CreateDirectoryW((dir.path() + L"\\set").c_str(), nullptr);
  CreateDirectoryW((dir.path() + L"\\set\\images").c_str(), nullptr);
  WriteText(dir.path() + L"\\Start.ini", "[皮肤]\r\n目录=\\set\\skin.ini\r\n");
  WriteText(dir.path() + L"\\set\\skin.ini",
            "[皮肤目录]\r\n目录=\\set\\images\\b_\r\n[按钮]\r\n正常=normal.bmp\r\n点燃=hot.bmp\r\n[窗口]\r\n状态条=status.bmp\r\n");
  WriteText(dir.path() + L"\\set\\images\\b_normal.bmp", "N");
  WriteText(dir.path() + L"\\set\\images\\b_hot.bmp", "HH");
  core::SkinImages skin = core::LoadSkin(dir.path());
  EXPECT_EQ(skin.button_normal.bytes(), ui::Bytes{'N'});
  EXPECT_EQ(skin.button_hot.bytes(), (ui::Bytes{'H', 'H'}));
  EXPECT_TRUE(skin.status_bar.bytes().empty()) << "a missing image reads as empty";
  EXPECT_TRUE(skin.button_pressed.bytes().empty()) << "a missing key reads as empty";
}

}  // namespace
