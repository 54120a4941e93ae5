// Window styles by name: decoded, set and cleared by their fields, and every
// name's value the one the Windows headers give it (a program built by the
// cross compiler from those headers prints them).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "spy/window_styles.h"
#include "testsupport/host.h"
#include "ui/files.h"

namespace {

using spy::StyleKind;

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

TEST(WindowStyles, StylesAreReadAsNamesWithTheBitsNoNameExplains) {
  const struct {
    StyleKind kind;
    const char* class_name;
    uint32_t style;
    const char* names;
    uint32_t unknown;
  } cases[] = {
      {StyleKind::kWindow, "Edit", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY,
       "WS_CHILD WS_VISIBLE WS_VSCROLL ES_LEFT ES_MULTILINE ES_READONLY", 0},
      {StyleKind::kWindow, "edit", WS_CHILD | ES_RIGHT | 0x200, "WS_CHILD ES_RIGHT", 0x200},
      {StyleKind::kWindow, "Button", WS_CHILD | WS_TABSTOP | BS_OWNERDRAW, "WS_CHILD WS_TABSTOP BS_OWNERDRAW", 0},
      {StyleKind::kWindow, "Button", WS_CHILD | BS_AUTOCHECKBOX | BS_PUSHLIKE | BS_CENTER,
       "WS_CHILD BS_AUTOCHECKBOX BS_CENTER BS_PUSHLIKE", 0},
      {StyleKind::kWindow, "#32770", WS_OVERLAPPEDWINDOW,
       "WS_OVERLAPPED WS_CAPTION WS_BORDER WS_DLGFRAME WS_SYSMENU WS_THICKFRAME WS_MINIMIZEBOX WS_MAXIMIZEBOX", 0},
      {StyleKind::kWindow, "SysListView32", WS_CHILD | LVS_REPORT | LVS_SHOWSELALWAYS,
       "WS_CHILD LVS_REPORT LVS_SHOWSELALWAYS LVS_ALIGNTOP", 0},
      {StyleKind::kWindow, "Static", WS_CHILD | SS_ETCHEDHORZ | SS_PATHELLIPSIS, "WS_CHILD SS_ETCHEDHORZ SS_PATHELLIPSIS", 0},
      {StyleKind::kExtended, "Button", WS_EX_LAYERED | WS_EX_TOPMOST | 0x800, "WS_EX_TOPMOST WS_EX_LAYERED", 0x800},
      {StyleKind::kClass, "", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, "CS_VREDRAW CS_HREDRAW CS_DBLCLKS", 0},
  };
  for (const auto& c : cases) {
    const spy::DecodedStyle d = spy::DecodeStyle(c.kind, c.class_name, c.style);
    EXPECT_EQ(Joined(d.names), c.names) << c.class_name << " " << std::hex << c.style;
    EXPECT_EQ(d.unknown, c.unknown) << c.class_name << " " << std::hex << c.style;
  }
}

TEST(WindowStyles, ANameIsSetAndClearedInItsField) {
  const auto name = [](const char* cls, const char* n) {
    for (const spy::StyleName& s : spy::StyleNames(StyleKind::kWindow, cls))
      if (std::string(s.name) == n) return s;
    ADD_FAILURE() << n;
    return spy::StyleName{"", 0, 0};
  };
  const uint32_t edit = WS_CHILD | ES_MULTILINE | ES_READONLY | ES_CENTER;
  EXPECT_EQ(spy::WithStyle(name("Edit", "ES_READONLY"), edit, false), WS_CHILD | ES_MULTILINE | ES_CENTER);
  EXPECT_EQ(spy::WithStyle(name("Edit", "ES_RIGHT"), edit, true), WS_CHILD | ES_MULTILINE | ES_READONLY | ES_RIGHT);
  EXPECT_EQ(spy::WithStyle(name("Button", "BS_OWNERDRAW"), WS_CHILD | BS_AUTOCHECKBOX | BS_FLAT, true),
            static_cast<uint32_t>(WS_CHILD | BS_OWNERDRAW | BS_FLAT));
  EXPECT_EQ(spy::WithStyle(name("Button", "BS_OWNERDRAW"), WS_CHILD | BS_OWNERDRAW | BS_FLAT, false),
            static_cast<uint32_t>(WS_CHILD | BS_PUSHBUTTON | BS_FLAT));
}

// Each name of every table, printed by a program built from the headers of
// the cross compiler of this build's architecture.
TEST(WindowStyles, EveryNameHasTheValueTheWindowsHeadersGiveIt) {
  const std::vector<spy::StyleName> names = spy::AllStyleNames();
  const std::string base = drive::HostTempPath("styles");
  std::string c = "#define WINVER 0x0A00\n#define _WIN32_WINNT 0x0A00\n#include <windows.h>\n#include <commctrl.h>\n"
                  "#include <richedit.h>\n#include <stdio.h>\nint main(int argc, char** argv) {\n"
                  "  FILE* f = fopen(argv[1], \"w\");\n";
  for (const spy::StyleName& n : names)
    c += "  fprintf(f, \"%s %lu\\n\", \"" + std::string(n.name) + "\", (unsigned long)(" + n.name + "));\n";
  c += "  fclose(f);\n  return 0;\n}\n";
  ASSERT_TRUE(ui::WriteFileBytes(drive::HostPath(base + ".c"), ui::Bytes(c.begin(), c.end())));
  const char* compiler = sizeof(void*) == 8 ? "x86_64-w64-mingw32-gcc-posix" : "i686-w64-mingw32-gcc-posix";
  std::string output;
  int status = -1;
  ASSERT_TRUE(drive::RunOnHost(std::string(compiler) + " -o " + base + ".exe " + base + ".c", &output, &status));
  ASSERT_EQ(status, 0) << output;

  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  std::wstring command = L"styles " + drive::HostPath(base + ".txt");
  ASSERT_TRUE(CreateProcessW(drive::HostPath(base + ".exe").c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &si, &pi));
  WaitForSingleObject(pi.hProcess, 60000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  const ui::Bytes printed = ui::ReadFileBytes(drive::HostPath(base + ".txt"));
  std::map<std::string, unsigned long> headers;
  std::istringstream lines(std::string(printed.begin(), printed.end()));
  std::string name;
  unsigned long value = 0;
  while (lines >> name >> value) headers[name] = value;
  EXPECT_EQ(headers.size(), names.size());
  for (const spy::StyleName& n : names) {
    ASSERT_TRUE(headers.count(n.name)) << n.name;
    EXPECT_EQ(headers[n.name], n.value) << n.name;
    EXPECT_EQ(n.value & ~n.mask, 0u) << n.name << ": its value lies in its field";
  }
  for (const char* ext : {".c", ".exe", ".txt"}) DeleteFileW(drive::HostPath(base + ext).c_str());
}

}  // namespace
