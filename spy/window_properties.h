// What the spy's properties window shows of one window: its styles as
// check boxes, its class, its property list and its process. Each page is
// facts read from the system (Read*) and the lines and boxes made of them
// (plain functions, no windows), so the window only shows what these say.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "spy/window_styles.h"

namespace spy {

// A row of an information page: what, and its value.
struct InfoLine {
  std::string label;
  std::string value;
};

// ---- 样式

// One check box of a style list: a name of the window's tables and whether
// it holds now.
struct StyleBox {
  StyleName name;
  bool on;
};
std::vector<StyleBox> StyleBoxes(StyleKind kind, const std::string& class_name, uint32_t style, bool child);
// "GWL_STYLE = 0x56010844", with the bits no name accounts for after it.
std::string StyleValueText(const char* field, uint32_t style, uint32_t unknown);

// How a style is best changed in a window of another program. Some controls
// keep a style of their own beside the window's and only take a change by
// their message: an edit box stays read-only after its ES_READONLY bit is
// cleared until EM_SETREADONLY says so, and a button redraws as its new type
// only after BM_SETSTYLE; a window is shown or hidden with ShowWindowAsync.
struct StyleChange {
  enum class Way { kSetLong, kMessage, kShow } way = Way::kSetLong;
  StyleName name{};
  bool on = false;
  int field = GWL_STYLE;  // GWL_STYLE or GWL_EXSTYLE
  uint32_t value = 0;     // the new style, made of the style as it was read
  UINT message = 0;       // kMessage
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  int show = SW_SHOWNA;  // kShow; -1 and -2 put the window above or among the others
};
StyleChange PlanStyleChange(StyleKind kind, const std::string& class_name, const StyleName& name, uint32_t style,
                            bool on);

// Carries a change out and reads the style back. The name is set in the
// style as it is then (another program may have changed other bits since
// it was read). Runs on a worker: setting another program's style sends its
// window messages and waits until it has handled them. `limit_ms` bounds
// the messages sent by ours.
uint32_t ApplyStyleChange(HWND hwnd, const StyleChange& change, DWORD limit_ms);

// ---- 类

struct ClassFacts {
  std::string name;
  uint16_t atom = 0;
  uint32_t styles = 0;
  uint64_t window_procedure = 0;  // 0: the system would not say
  uint64_t class_procedure = 0;
  bool procedures_from_inside = false;  // read within the window's process
  // Not read within it: the process holds the spy's library of the build
  // before an update, which is not asked.
  bool earlier_library = false;
  int class_extra = 0, window_extra = 0;
  uint64_t icon = 0, small_icon = 0, cursor = 0, brush = 0, instance = 0;
  std::string module;  // the file the instance was loaded from
};
std::vector<InfoLine> ClassLines(const ClassFacts& facts, bool wide_pointers);
// A class's background brush: a system colour index + 1 by its name.
std::string BrushText(uint64_t brush, bool wide_pointers);

// ---- 属性表

struct WindowProperty {
  std::string name;  // empty when the property is known by its atom only
  uint16_t atom = 0;
  uint64_t value = 0;
};
std::vector<InfoLine> PropertyLines(const std::vector<WindowProperty>& properties, bool wide_pointers);

// ---- 进程

struct ThreadWindow {
  uint64_t handle = 0;
  std::string class_name, title;
};
struct ProcessFacts {
  uint32_t process_id = 0, thread_id = 0;
  std::string path;
  int bits = 0;  // 32 or 64; 0 when unknown
  bool command_line_read = false;
  std::string command_line;
  uint32_t integrity = 0;  // the token's mandatory label RID; 0 when unknown
  bool integrity_read = false;
  int awareness = -1;       // PROCESS_DPI_AWARENESS; -1 when the system would not say
  uint32_t window_dpi = 0;  // 0 when the system would not say
  std::vector<ThreadWindow> thread_windows;
};
std::vector<InfoLine> ProcessLines(const ProcessFacts& facts);
std::string IntegrityText(uint32_t rid);

// ---- Reading

// Everything the four pages show, read at one time. Where the system will
// not tell another process a window's procedures (Wine does not), they are
// read within the window's process by the message log's library from
// `program_directory`, for a process of Korrin's width: off the window
// thread, then.
struct WindowFacts {
  bool exists = false;
  uint32_t style = 0, ex_style = 0;
  ClassFacts window_class;
  std::vector<WindowProperty> properties;
  ProcessFacts process;
  bool wide_pointers = false;  // a 64-bit process
};
WindowFacts ReadWindowFacts(HWND hwnd, const std::wstring& program_directory);

// "0x0000000000401000" for a 64-bit process, "0x00401000" for a 32-bit one.
std::string PointerText(uint64_t value, bool wide_pointers);

}  // namespace spy
