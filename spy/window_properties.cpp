#include "spy/window_properties.h"

#include <psapi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

#include "spy/spy_core.h"
#include "ui/handle.h"
#include "ui/text.h"

namespace spy {

namespace {

bool SameClass(const std::string& a, const char* b) {
  return a.size() == std::char_traits<char>::length(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Hex32(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", value);
  return text;
}

std::string NumberAndHex(uint64_t value) {
  char text[48];
  std::snprintf(text, sizeof(text), "%llu (0x%llX)", static_cast<unsigned long long>(value),
                static_cast<unsigned long long>(value));
  return text;
}

std::string NamesText(const DecodedStyle& decoded) {
  std::string text;
  for (const std::string& name : decoded.names) text += (text.empty() ? "" : " | ") + name;
  if (decoded.unknown) text += (text.empty() ? "" : " | ") + Hex32(decoded.unknown);
  return text;
}

std::string HandleOrNone(uint64_t value, bool wide_pointers) {
  return value ? PointerText(value, wide_pointers) : "无";
}

}  // namespace

std::string PointerText(uint64_t value, bool wide_pointers) {
  char text[24];
  if (wide_pointers)
    std::snprintf(text, sizeof(text), "0x%016llX", static_cast<unsigned long long>(value));
  else
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(value));
  return text;
}

// ---- 样式

std::vector<StyleBox> StyleBoxes(StyleKind kind, const std::string& class_name, uint32_t style, bool child) {
  std::vector<StyleBox> boxes;
  for (const StyleName& name : StyleNames(kind, class_name, child)) boxes.push_back({name, StyleHolds(name, style)});
  return boxes;
}

std::string StyleValueText(const char* field, uint32_t style, uint32_t unknown) {
  std::string text = std::string(field) + " = " + Hex32(style);
  if (unknown) text += "  未知位 " + Hex32(unknown);
  return text;
}

StyleChange PlanStyleChange(StyleKind kind, const std::string& class_name, const StyleName& name, uint32_t style,
                            bool on) {
  StyleChange change;
  change.name = name;
  change.on = on;
  change.field = kind == StyleKind::kExtended ? GWL_EXSTYLE : GWL_STYLE;
  change.value = WithStyle(name, style, on);
  const std::string n = name.name;
  if (kind == StyleKind::kWindow && n == "WS_VISIBLE") {
    change.way = StyleChange::Way::kShow;
    change.show = on ? SW_SHOWNA : SW_HIDE;
  } else if (kind == StyleKind::kExtended && n == "WS_EX_TOPMOST") {
    // The bit follows the window's place in the Z order, not the other way.
    change.way = StyleChange::Way::kShow;
    change.show = on ? -1 : -2;
  } else if (kind == StyleKind::kWindow && n == "ES_READONLY" && SameClass(class_name, "Edit")) {
    change.way = StyleChange::Way::kMessage;
    change.message = EM_SETREADONLY;
    change.wparam = on ? TRUE : FALSE;
  } else if (kind == StyleKind::kWindow && name.mask == BS_TYPEMASK && SameClass(class_name, "Button")) {
    change.way = StyleChange::Way::kMessage;
    change.message = BM_SETSTYLE;
    change.wparam = change.value;
    change.lparam = TRUE;  // redrawn as its new type
  }
  return change;
}

uint32_t ApplyStyleChange(HWND hwnd, const StyleChange& change, DWORD limit_ms) {
  DWORD_PTR answer = 0;
  const uint32_t value =
      WithStyle(change.name, static_cast<uint32_t>(GetWindowLongPtrW(hwnd, change.field)), change.on);
  switch (change.way) {
    case StyleChange::Way::kShow:
      if (change.show == -1 || change.show == -2) {
        SetWindowPos(hwnd, change.show == -1 ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
      } else {
        ShowWindowAsync(hwnd, change.show);
      }
      // Both are carried out by the window's thread: once it has answered a
      // message sent after them, they are done.
      SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, limit_ms, &answer);
      break;
    case StyleChange::Way::kMessage:
      SendMessageTimeoutW(hwnd, change.message, change.message == BM_SETSTYLE ? value : change.wparam, change.lparam,
                          SMTO_NORMAL, limit_ms, &answer);
      break;
    case StyleChange::Way::kSetLong:
      SetWindowLongPtrW(hwnd, change.field, static_cast<LONG_PTR>(static_cast<LONG>(value)));
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_ASYNCWINDOWPOS);
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, limit_ms, &answer);
      break;
  }
  return static_cast<uint32_t>(GetWindowLongPtrW(hwnd, change.field));
}

// ---- 类

std::string BrushText(uint64_t brush, bool wide_pointers) {
  // clang-format off
  static const char* const kColours[] = {
      "SCROLLBAR",   "BACKGROUND",      "ACTIVECAPTION",       "INACTIVECAPTION",     "MENU",
      "WINDOW",      "WINDOWFRAME",     "MENUTEXT",            "WINDOWTEXT",          "CAPTIONTEXT",
      "ACTIVEBORDER", "INACTIVEBORDER", "APPWORKSPACE",        "HIGHLIGHT",           "HIGHLIGHTTEXT",
      "BTNFACE",     "BTNSHADOW",       "GRAYTEXT",            "BTNTEXT",             "INACTIVECAPTIONTEXT",
      "BTNHIGHLIGHT", "3DDKSHADOW",     "3DLIGHT",             "INFOTEXT",            "INFOBK",
      nullptr,       "HOTLIGHT",        "GRADIENTACTIVECAPTION", "GRADIENTINACTIVECAPTION", "MENUHILIGHT",
      "MENUBAR"};
  // clang-format on
  if (brush >= 1 && brush <= std::size(kColours) && kColours[brush - 1])
    return std::string("COLOR_") + kColours[brush - 1] + " + 1";
  return HandleOrNone(brush, wide_pointers);
}

std::vector<InfoLine> ClassLines(const ClassFacts& f, bool wide_pointers) {
  char atom[32];
  std::snprintf(atom, sizeof(atom), "0x%04X (%u)", f.atom, f.atom);
  const DecodedStyle styles = DecodeStyle(StyleKind::kClass, f.name, f.styles);
  std::string subclassed = "无法判断（系统不提供窗口过程）";
  if (f.window_procedure && f.class_procedure)
    subclassed = f.window_procedure != f.class_procedure ? "是（窗口过程不是类的过程）" : "否";
  const char* const unread =
      f.earlier_library ? "无法读取（该程序载入的是更新前的 Korrin 模块，重新启动该程序后可读取）" : "系统不提供";
  auto procedure = [&](uint64_t p) {
    if (!p) return std::string(unread);
    return PointerText(p, wide_pointers) + (f.procedures_from_inside ? "（在目标进程中读取）" : "");
  };
  return {
      {"类名", f.name},
      {"类原子", atom},
      {"类样式", Hex32(f.styles) + (styles.names.empty() && !styles.unknown ? "" : "  " + NamesText(styles))},
      {"窗口过程", procedure(f.window_procedure)},
      {"类过程", procedure(f.class_procedure)},
      {"子类化", subclassed},
      {"类额外字节", std::to_string(f.class_extra)},
      {"窗口额外字节", std::to_string(f.window_extra)},
      {"图标", HandleOrNone(f.icon, wide_pointers)},
      {"小图标", HandleOrNone(f.small_icon, wide_pointers)},
      {"光标", HandleOrNone(f.cursor, wide_pointers)},
      {"背景画刷", BrushText(f.brush, wide_pointers)},
      {"实例", HandleOrNone(f.instance, wide_pointers)},
      {"模块", f.module.empty() ? "无法读取" : f.module},
  };
}

// ---- 属性表

std::vector<InfoLine> PropertyLines(const std::vector<WindowProperty>& properties, bool wide_pointers) {
  std::vector<InfoLine> lines;
  for (const WindowProperty& p : properties) {
    std::string name = p.name;
    if (name.empty()) {
      char atom[24];
      std::snprintf(atom, sizeof(atom), "#%u", p.atom);
      name = atom;
    }
    lines.push_back({name, PointerText(p.value, wide_pointers)});
  }
  return lines;
}

// ---- 进程

std::string IntegrityText(uint32_t rid) {
  struct Level {
    uint32_t rid;
    const char* name;
  };
  static const Level kLevels[] = {{0x0000, "不受信任"}, {0x1000, "低"},   {0x2000, "中"},        {0x2100, "中高"},
                                  {0x3000, "高"},       {0x4000, "系统"}, {0x5000, "受保护进程"}};
  const char* name = "其他";
  for (const Level& level : kLevels)
    if (level.rid == rid) name = level.name;
  char text[48];
  std::snprintf(text, sizeof(text), "%s (0x%04X)", name, rid);
  return text;
}

std::vector<InfoLine> ProcessLines(const ProcessFacts& f) {
  static const char* const kAwareness[] = {"不感知 DPI", "系统 DPI 感知", "每个显示器 DPI 感知"};
  std::vector<InfoLine> lines = {
      {"进程 ID", NumberAndHex(f.process_id)},
      {"线程 ID", NumberAndHex(f.thread_id)},
      {"程序路径", f.path.empty() ? "无法读取" : f.path},
      {"位数", f.bits ? std::to_string(f.bits) + " 位" : "未知"},
      {"命令行", f.command_line_read ? f.command_line : "无法读取"},
      {"完整性级别", f.integrity_read ? IntegrityText(f.integrity) : "无法读取"},
      {"DPI 感知", f.awareness >= 0 && f.awareness < static_cast<int>(std::size(kAwareness)) ? kAwareness[f.awareness]
                                                                                             : "系统不提供"},
      {"窗口 DPI", f.window_dpi ? std::to_string(f.window_dpi) : "系统不提供"},
  };
  for (const ThreadWindow& w : f.thread_windows)
    lines.push_back({"同线程窗口", HandleText(reinterpret_cast<HWND>(static_cast<uintptr_t>(w.handle))) + "  " +
                                       w.class_name + "  “" + w.title + "”"});
  return lines;
}

}  // namespace spy
