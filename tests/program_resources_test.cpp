// The staged programs' resources, read from the files as Windows reads them:
// the manifest runs each as the one who starts it (without that, Windows
// asks for administrator rights to start a 32-bit "update"), the version
// resource carries the version the update check compares and the texts
// Explorer shows, and icon group 1, the one Explorer shows, holds every size
// the shell asks for, the 256-pixel picture as PNG and the others as 32-bit
// bitmaps with alpha.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/feed.h"
#include "testsupport/driver.h"
#include "ui/handle.h"

namespace {

struct ModuleTraits {
  static HMODULE Invalid() { return nullptr; }
  static void Close(HMODULE m) { FreeLibrary(m); }
};
using Module = ui::ScopedHandle<HMODULE, ModuleTraits>;

struct ProgramCase {
  const char* label;    // the test's name
  const wchar_t* path;  // in the staged program directory
  const wchar_t* name;  // without ".exe"
  const wchar_t* description;
};

const ProgramCase kPrograms[] = {
    {"Korrin", L"Korrin.exe", L"Korrin", L"Korrin 程序员工具箱"},
    {"sievo", L"tool\\sievo.exe", L"sievo", L"sievo 浏览器"},
    {"update", L"update.exe", L"update", L"Korrin 更新程序"},
};

std::string Bytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
  HRSRC info = FindResourceW(module, name, type);
  if (!info) return {};
  const auto* p = static_cast<const char*>(LockResource(LoadResource(module, info)));
  return p ? std::string(p, SizeofResource(module, info)) : std::string();
}

// The text of the program's manifest (RT_MANIFEST 1). Every setting the
// manifest makes is checked against this text: the execution level here,
// the DPI awareness beside it.
std::string ManifestText(HMODULE module) {
  return Bytes(module, MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(RT_MANIFEST));
}

// "1.08" as a version resource's four numbers: 1, 8, 0, 0.
std::vector<unsigned> VersionNumbers(const std::string& text) {
  std::vector<unsigned> numbers;
  std::istringstream parts(text);
  for (std::string part; std::getline(parts, part, '.');) numbers.push_back(std::strtoul(part.c_str(), nullptr, 10));
  numbers.resize(4, 0);
  return numbers;
}

// A version resource's four numbers, from its two double words.
std::vector<unsigned> Numbers(DWORD ms, DWORD ls) { return {HIWORD(ms), LOWORD(ms), HIWORD(ls), LOWORD(ls)}; }

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

class ProgramResources : public ::testing::TestWithParam<ProgramCase> {
 protected:
  void SetUp() override {
    path = drive::StageDir() + L"\\" + GetParam().path;
    module.reset(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(module) << "cannot read the resources of the staged program, error " << GetLastError();
  }
  std::wstring path;
  Module module;
};

TEST_P(ProgramResources, TheManifestRunsTheProgramAsTheOneWhoStartsIt) {
  const std::string manifest = ManifestText(module.get());
  ASSERT_FALSE(manifest.empty());
  const size_t level = manifest.find("<requestedExecutionLevel ");
  ASSERT_NE(level, std::string::npos) << manifest;
  const std::string element = manifest.substr(level, manifest.find("/>", level) - level);
  EXPECT_NE(element.find("level=\"asInvoker\""), std::string::npos) << element;
  EXPECT_NE(element.find("uiAccess=\"false\""), std::string::npos) << element;
  EXPECT_NE(manifest.find("<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">"), std::string::npos);
}

TEST_P(ProgramResources, TheManifestDeclaresPerMonitorDpiAwareness) {
  // Windows 10 1607 and later read dpiAwareness (per monitor, version 2 where
  // the system has it); Windows 8.1 and earlier read dpiAware.
  const std::string manifest = ManifestText(module.get());
  const struct {
    const char* element;
    const char* value;
  } entries[] = {
      {"<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">", "true/pm"},
      {"<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">", "PerMonitorV2, PerMonitor"},
  };
  for (const auto& e : entries) {
    const size_t at = manifest.find(e.element);
    ASSERT_NE(at, std::string::npos) << e.element << " in\n" << manifest;
    const size_t start = at + std::string(e.element).size();
    EXPECT_EQ(manifest.substr(start, manifest.find('<', start) - start), e.value);
  }
  const size_t settings = manifest.find("<windowsSettings>");
  ASSERT_NE(settings, std::string::npos);
  EXPECT_NE(manifest.rfind("<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">", settings), std::string::npos);
}

TEST_P(ProgramResources, TheVersionResourceCarriesTheVersionTheProgramCompares) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const std::vector<unsigned> own = VersionNumbers(core::kOwnVersion);
  EXPECT_EQ(Numbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS), own);
  EXPECT_EQ(Numbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS), own);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  // The one language: Chinese (Simplified), the texts in Unicode.
  WORD* translation = nullptr;
  ASSERT_TRUE(
      VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0804);
  EXPECT_EQ(translation[1], 1200);

  auto text = [&](const wchar_t* key) {
    wchar_t* value = nullptr;
    UINT chars = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\080404b0\\") + key;
    if (!VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars) || !value)
      return std::wstring(L"(none)");
    return std::wstring(value);
  };
  const ProgramCase& program = GetParam();
  EXPECT_EQ(text(L"ProductVersion"), Widen(core::kOwnVersion));
  EXPECT_EQ(text(L"FileVersion"), Widen(core::kOwnVersion));
  EXPECT_EQ(text(L"ProductName"), L"Korrin");
  EXPECT_EQ(text(L"FileDescription"), program.description);
  EXPECT_EQ(text(L"InternalName"), program.name);
  EXPECT_EQ(text(L"OriginalFilename"), std::wstring(program.name) + L".exe");
  EXPECT_EQ(text(L"CompanyName"), L"Korrin 开发组");
  EXPECT_EQ(text(L"LegalCopyright"), L"Copyright (C) 2026 Korrin 开发组");
}

BOOL CALLBACK FirstGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  *reinterpret_cast<std::wstring*>(found) =
      IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<uintptr_t>(name)) : std::wstring(name);
  return FALSE;
}

TEST_P(ProgramResources, IconGroupOneIsTheFirstAndHoldsEverySize) {
  std::wstring first;
  EnumResourceNamesW(module.get(), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON), FirstGroup,
                     reinterpret_cast<LONG_PTR>(&first));
  EXPECT_EQ(first, L"#1") << "Explorer shows the first icon group";

  const std::string group = Bytes(module.get(), MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON));
  ASSERT_GE(group.size(), 6u);
  auto word = [](const std::string& b, size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
  };
  ASSERT_EQ(word(group, 2), 1u) << "an icon group";
  const size_t count = word(group, 4);
  ASSERT_EQ(group.size(), 6 + 14 * count);

  std::set<unsigned> sizes;
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = 6 + 14 * i;
    // GRPICONDIRENTRY: width, height, colours, reserved, planes, bits, bytes, id.
    const unsigned width = static_cast<unsigned char>(group[entry]) ? static_cast<unsigned char>(group[entry]) : 256;
    const unsigned id = word(group, entry + 12);
    sizes.insert(width);
    SCOPED_TRACE(width);
    EXPECT_EQ(word(group, entry + 6), 32u) << "32 bits a pixel";
    const std::string image = Bytes(module.get(), MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_ICON));
    ASSERT_GE(image.size(), 40u);
    if (width == 256) {
      EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
      continue;
    }
    BITMAPINFOHEADER header;
    std::memcpy(&header, image.data(), sizeof(header));
    EXPECT_EQ(header.biSize, sizeof(header));
    EXPECT_EQ(header.biWidth, static_cast<LONG>(width));
    EXPECT_EQ(header.biHeight, static_cast<LONG>(2 * width)) << "the picture and its mask";
    EXPECT_EQ(header.biBitCount, 32);
    // The alpha channel is used: the corners are see-through, the middle is not.
    const size_t pixels = sizeof(header);
    ASSERT_GE(image.size(), pixels + 4u * width * width);
    std::set<unsigned> alphas;
    for (size_t p = 0; p < width * width; ++p) alphas.insert(static_cast<unsigned char>(image[pixels + 4 * p + 3]));
    EXPECT_TRUE(alphas.count(0) && alphas.count(255)) << alphas.size() << " alpha values";
  }
  EXPECT_EQ(sizes, (std::set<unsigned>{16, 24, 32, 48, 256}));
}

INSTANTIATE_TEST_SUITE_P(Staged, ProgramResources, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) { return info.param.label; });

}  // namespace
