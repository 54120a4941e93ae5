#include "spy/code_generator.h"

#include <cstdint>
#include <cstdio>

#include "spy/spy_core.h"
#include "ui/text.h"

namespace spy {

namespace {

// The text of each language; every line break is CR LF. Titles and class
// names go in as they are: a double quote in them makes code that does not
// compile, which is the user's to mend.
struct LanguageText {
  const char* head_api_special;
  const char* head_api_normal;
  const char* head_module;
  const char* variable[2];            // + k + ...
  const char* find_by_name[6];        // k, R, cls, ttl, k between them
  const char* find_first_special[3];  // cls, ttl between them
  const char* find_by_id[5];          // k, p, cid, k between them
  const char* last[2];                // + N + ...
};

// Each piece on one line, as the code reads.
// clang-format off
const LanguageText kEasyLanguageText = {
    ".版本 2\r\n\r\n.DLL命令 _窗口控件ID取句柄, 整数型, \"user32\", \"GetDlgItem\", , 返回对话框控件句柄\r\n    .参数 父窗口句柄, 整数型\r\n    .参数 欲取句柄的控件ID, 整数型\r\n\r\n.子程序 窗口_控件ID取句柄, 整数型, 公开, 根据控件ID取出窗口句柄;\r\n.参数 父窗口句柄, 整数型, , 上一级的窗口句柄;\r\n.参数 欲取句柄的控件ID, 整数型, , 控件ID用 \"窗口_取控件ID()\"命令取回;\r\n\r\n返回 (_窗口控件ID取句柄 (父窗口句柄, 欲取句柄的控件ID))\r\n.DLL命令 _查找子窗口, 整数型, \"user32\", \"FindWindowExA\", , 窗口_查找子窗口\r\n    .参数 参数_父窗口句柄, 整数型\r\n    .参数 参数_子窗口, 整数型\r\n    .参数 参数_类名, 文本型\r\n    .参数 参数_标题, 文本型\r\n.版本 2\r\n\r\n.子程序 窗口_取句柄, 整数型, 公开, 成功返回控件的句柄，失败返回0\r\n.参数 参数_父窗口句柄, 整数型, 可空, 如果是取顶级的窗口句柄请留空\r\n.参数 参数_子窗口句柄, 整数型, 可空, 如果是取顶级的窗口句柄请留空\r\n.参数 参数_窗口类名, 文本型, 可空, 窗口的类名\r\n.参数 参数_窗口标题, 文本型, 可空, 窗口听标题\r\n\r\n返回 (_查找子窗口 (参数_父窗口句柄, 参数_子窗口句柄, 参数_窗口类名, 参数_窗口标题))\r\n.子程序 子程序_取句柄, 整数型, 公开, 成功返回控件的句柄，失败返回0\r\n\r\n",
    ".版本 2\r\n\r\n.DLL命令 _查找子窗口, 整数型, \"user32\", \"FindWindowExA\", , 窗口_查找子窗口\r\n    .参数 参数_父窗口句柄, 整数型\r\n    .参数 参数_子窗口, 整数型\r\n    .参数 参数_类名, 文本型\r\n    .参数 参数_标题, 文本型\r\n.版本 2\r\n\r\n.子程序 窗口_取句柄, 整数型, 公开, 成功返回控件的句柄，失败返回0\r\n.参数 参数_父窗口句柄, 整数型, 可空, 如果是取顶级的窗口句柄请留空\r\n.参数 参数_子窗口句柄, 整数型, 可空, 如果是取顶级的窗口句柄请留空\r\n.参数 参数_窗口类名, 文本型, 可空, 窗口的类名\r\n.参数 参数_窗口标题, 文本型, 可空, 窗口听标题\r\n\r\n返回 (_查找子窗口 (参数_父窗口句柄, 参数_子窗口句柄, 参数_窗口类名, 参数_窗口标题))\r\n.子程序 子程序_取句柄, 整数型, 公开, 成功返回控件的句柄，失败返回0\r\n\r\n",
    ".子程序 子程序_取句柄, 整数型, 公开, 成功返回控件的句柄，失败返回0\r\n",
    {".局部变量 局部_", "级句柄, 整数型\r\n"},
    {"局部_", "级句柄 ＝ 窗口_取句柄 (", ", , \"", "\",\"", "\")\r\n.如果真 (局部_", "级句柄 ＝ -1)\r\n    返回 (0)\r\n.如果真结束\r\n"},
    {"局部_1级句柄 ＝ 窗口_取句柄 (, , \"", "\",\"", "\")\r\n.如果真 (局部_1级句柄 ＝ -1)\r\n    返回 (0)\r\n.如果真结束\r\n"},
    {"局部_", "级句柄 ＝ 窗口_控件ID取句柄 (局部_", "级句柄,", ")\r\n.如果真 (局部_",
     "级句柄 ＝ -1)\r\n    返回 (0)\r\n.如果真结束\r\n"},
    {"返回(局部_", "级句柄)"},
};

const LanguageText kVisualBasicText = {
    "Declare Function FindWindowEx Lib \"user32\" Alias \"FindWindowExA\" (ByVal hWnd1 As Long, ByVal hWnd2 As Long, ByVal lpsz1 As String, ByVal lpsz2 As String) As Long\r\nDeclare Function GetDlgItem Lib \"user32\" (ByVal hDlg As Long, ByVal nIDDlgItem As Long) As Long\r\nFunction 窗口_取句柄(Optional 父句柄 As Long, Optional 子句柄 As Long, Optional 类名 As String, Optional 标题 As String)\r\n窗口_取句柄 = FindWindowEx(父句柄, 子句柄, 类名, 标题)\r\nEnd Function\r\nFunction 子程序_取句柄() As Long\r\n",
    "Declare Function FindWindowEx Lib \"user32\" Alias \"FindWindowExA\" (ByVal hWnd1 As Long, ByVal hWnd2 As Long, ByVal lpsz1 As String, ByVal lpsz2 As String) As Long\r\nFunction 窗口_取句柄(Optional 父句柄 As Long, Optional 子句柄 As Long, Optional 类名 As String, Optional 标题 As String)\r\n窗口_取句柄 = FindWindowEx(父句柄, 子句柄, 类名, 标题)\r\nEnd Function\r\nFunction 子程序_取句柄() As Long\r\n",
    "Function 子程序_取句柄() As Long\r\n",
    {"dim 局部_", "级句柄 as long\r\n"},
    {"局部_", "级句柄 ＝ 窗口_取句柄 (", ", , \"", "\",\"", "\")\r\nif 局部_", "级句柄 ＝ -1 then\r\n子程序_取句柄=0\r\nend if\r\n"},
    {"局部_1级句柄 ＝ 窗口_取句柄 (, , \"", "\",\"", "\")\r\nif 局部_1级句柄 ＝ -1 then\r\n  子程序_取句柄=0\r\nend if\r\n"},
    {"局部_", "级句柄 ＝ GetDlgItem (局部_", "级句柄,", ")\r\nif 局部_", "级句柄 ＝ -1 then\r\n  子程序_取句柄=0\r\nend if\r\n"},
    {"子程序_取句柄=局部_", "级句柄\r\nEnd Function"},
};
// clang-format on

// ---- C++, C# and Python: texts escaped for the language

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof(text), "%0*X", digits, value);
  return text;
}

// The characters of a UTF-16 text as code points; a surrogate without its
// partner becomes U+FFFD.
std::vector<uint32_t> CodePoints(const std::wstring& text) {
  std::vector<uint32_t> points;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint32_t c = static_cast<uint16_t>(text[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && static_cast<uint16_t>(text[i + 1]) >= 0xDC00 &&
        static_cast<uint16_t>(text[i + 1]) < 0xE000) {
      points.push_back(0x10000 + ((c - 0xD800) << 10) + (static_cast<uint16_t>(text[i + 1]) - 0xDC00));
      ++i;
    } else {
      points.push_back(c >= 0xD800 && c < 0xE000 ? 0xFFFD : c);
    }
  }
  return points;
}

enum class Escapes { kCpp, kCSharp, kPython };

// A string literal of the language: printable ASCII as it is, the quote and
// the backslash escaped, line ends and tabs by name, every other character
// by its number (octal in C++, whose \x would run on into a following
// digit).
std::string Literal(const std::wstring& text, Escapes language) {
  std::string out = language == Escapes::kCpp ? "L\"" : "\"";
  for (uint32_t c : CodePoints(text)) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c < 0x80 && language == Escapes::kCpp) {
      char octal[8];
      std::snprintf(octal, sizeof(octal), "\\%03o", static_cast<unsigned>(c));
      out += octal;
    } else if (c < 0x80 && language == Escapes::kPython) {
      out += "\\x" + Hex(c, 2);
    } else if (c > 0xFFFF && language == Escapes::kCSharp) {
      out += "\\u" + Hex(0xD800 + ((c - 0x10000) >> 10), 4) + "\\u" + Hex(0xDC00 + ((c - 0x10000) & 0x3FF), 4);
    } else if (c > 0xFFFF) {
      out += "\\U" + Hex(c, 8);
    } else {
      out += "\\u" + Hex(c, 4);
    }
  }
  return out + "\"";
}

// How each of the three languages writes the walk. In a piece, @k is the
// level's number, @p the one before it, @c the class name, @t the title and
// @i the control identifier.
struct ModernText {
  Escapes escapes;
  const char* head_api_normal;
  const char* head_api_special;  // the same with GetDlgItem declared
  const char* function_begin;
  const char* find_top_level;   // among the top-level windows
  const char* find_child;       // below the level before
  const char* find_by_id;       // below the level before, by control identifier
  const char* missing;          // after every level but the last
  const char* function_end;     // @k is the last level
};

// clang-format off
const ModernText kCppText = {
    Escapes::kCpp,
    "#include <windows.h>\r\n\r\n",
    "#include <windows.h>\r\n\r\n",
    "HWND FindTargetWindow() {\r\n",
    "  HWND level@k = FindWindowExW(nullptr, nullptr, @c, @t);\r\n",
    "  HWND level@k = FindWindowExW(level@p, nullptr, @c, @t);\r\n",
    "  HWND level@k = GetDlgItem(level@p, @i);\r\n",
    "  if (!level@k) return nullptr;\r\n",
    "  return level@k;\r\n}\r\n",
};

const ModernText kCSharpText = {
    Escapes::kCSharp,
    "using System;\r\nusing System.Runtime.InteropServices;\r\n\r\nstatic class WindowFinder\r\n{\r\n"
    "    [DllImport(\"user32.dll\", CharSet = CharSet.Unicode)]\r\n"
    "    static extern IntPtr FindWindowEx(IntPtr parent, IntPtr childAfter, string className, string windowName);\r\n\r\n",
    "using System;\r\nusing System.Runtime.InteropServices;\r\n\r\nstatic class WindowFinder\r\n{\r\n"
    "    [DllImport(\"user32.dll\", CharSet = CharSet.Unicode)]\r\n"
    "    static extern IntPtr FindWindowEx(IntPtr parent, IntPtr childAfter, string className, string windowName);\r\n"
    "    [DllImport(\"user32.dll\")]\r\n"
    "    static extern IntPtr GetDlgItem(IntPtr dialog, int id);\r\n\r\n",
    "    public static IntPtr FindTargetWindow()\r\n    {\r\n",
    "        IntPtr level@k = FindWindowEx(IntPtr.Zero, IntPtr.Zero, @c, @t);\r\n",
    "        IntPtr level@k = FindWindowEx(level@p, IntPtr.Zero, @c, @t);\r\n",
    "        IntPtr level@k = GetDlgItem(level@p, @i);\r\n",
    "        if (level@k == IntPtr.Zero) return IntPtr.Zero;\r\n",
    "        return level@k;\r\n    }\r\n",
};

const ModernText kPythonText = {
    Escapes::kPython,
    "import ctypes\r\nfrom ctypes import wintypes\r\n\r\nuser32 = ctypes.WinDLL(\"user32\")\r\n"
    "user32.FindWindowExW.restype = wintypes.HWND\r\n"
    "user32.FindWindowExW.argtypes = (wintypes.HWND, wintypes.HWND, wintypes.LPCWSTR, wintypes.LPCWSTR)\r\n\r\n\r\n",
    "import ctypes\r\nfrom ctypes import wintypes\r\n\r\nuser32 = ctypes.WinDLL(\"user32\")\r\n"
    "user32.FindWindowExW.restype = wintypes.HWND\r\n"
    "user32.FindWindowExW.argtypes = (wintypes.HWND, wintypes.HWND, wintypes.LPCWSTR, wintypes.LPCWSTR)\r\n"
    "user32.GetDlgItem.restype = wintypes.HWND\r\n"
    "user32.GetDlgItem.argtypes = (wintypes.HWND, ctypes.c_int)\r\n\r\n\r\n",
    "def find_target_window():\r\n",
    "    level@k = user32.FindWindowExW(None, None, @c, @t)\r\n",
    "    level@k = user32.FindWindowExW(level@p, None, @c, @t)\r\n",
    "    level@k = user32.GetDlgItem(level@p, @i)\r\n",
    "    if not level@k:\r\n        return None\r\n",
    "    return level@k\r\n",
};
// clang-format on

std::string Fill(const char* piece, size_t k, const std::string& c, const std::string& t, int id) {
  std::string out;
  for (const char* at = piece; *at; ++at) {
    if (*at != '@' || !at[1]) {
      out += *at;
      continue;
    }
    switch (*++at) {
      case 'k': out += std::to_string(k); break;
      case 'p': out += std::to_string(k - 1); break;
      case 'c': out += c; break;
      case 't': out += t; break;
      case 'i': out += std::to_string(id); break;
      default: out += '@'; out += *at;
    }
  }
  return out;
}

std::string ModernFinderCode(const ModernText& t, const std::vector<CodeLevel>& levels, CodeSwitches switches) {
  std::string code;
  if (switches.api_way) code = switches.special_way ? t.head_api_special : t.head_api_normal;
  code += t.function_begin;
  for (size_t k = 1; k <= levels.size(); ++k) {
    const CodeLevel& level = levels[k - 1];
    const std::string cls = Literal(level.wide ? level.wide_class_name : ui::Wide(level.class_name), t.escapes);
    const std::string ttl = Literal(level.wide ? level.wide_title : ui::Wide(level.title), t.escapes);
    // The first level, and any owned top-level window on the way, is one
    // of the desktop's windows; below a child's parent, by name or by
    // control identifier.
    const char* find = k == 1 || level.top_level ? t.find_top_level
                       : switches.special_way    ? t.find_by_id
                                                 : t.find_child;
    code += Fill(find, k, cls, ttl, level.control_id);
    if (k < levels.size()) code += Fill(t.missing, k, cls, ttl, level.control_id);
  }
  code += Fill(t.function_end, levels.size(), "", "", 0);
  if (switches.api_way && t.escapes == Escapes::kCSharp) code += "}\r\n";
  return code;
}

}  // namespace

std::string GenerateFinderCode(int language, const std::vector<CodeLevel>& levels, CodeSwitches switches) {
  if (levels.empty()) return {};
  if (language == kCpp) return ModernFinderCode(kCppText, levels, switches);
  if (language == kCSharp) return ModernFinderCode(kCSharpText, levels, switches);
  if (language == kPython) return ModernFinderCode(kPythonText, levels, switches);
  if (language != kEasyLanguage && language != kVisualBasic) return {};
  const LanguageText& t = language == kEasyLanguage ? kEasyLanguageText : kVisualBasicText;
  const size_t n = levels.size();
  std::string code;
  if (!switches.api_way)
    code = t.head_module;
  else
    code = switches.special_way ? t.head_api_special : t.head_api_normal;
  for (size_t k = 1; k <= n; ++k) code += t.variable[0] + std::to_string(k) + t.variable[1];
  for (size_t k = 1; k <= n; ++k) {
    const CodeLevel& level = levels[k - 1];
    const std::string ks = std::to_string(k), ps = std::to_string(k - 1);
    if (!switches.special_way) {
      const std::string parent = k == 1 ? std::string() : "局部_" + ps + "级句柄";
      code += t.find_by_name[0] + ks + t.find_by_name[1] + parent + t.find_by_name[2] + level.class_name +
              t.find_by_name[3] + level.title + t.find_by_name[4] + ks + t.find_by_name[5];
    } else if (k == 1) {
      code +=
          t.find_first_special[0] + level.class_name + t.find_first_special[1] + level.title + t.find_first_special[2];
    } else {
      code += t.find_by_id[0] + ks + t.find_by_id[1] + ps + t.find_by_id[2] + std::to_string(level.control_id) +
              t.find_by_id[3] + ks + t.find_by_id[4];
    }
  }
  code += t.last[0] + std::to_string(n) + t.last[1];
  return code;
}

std::vector<HWND> LevelChain(HWND target) {
  std::vector<HWND> chain{target};
  const HWND root_owner = GetAncestor(target, GA_ROOTOWNER);
  // Parents and owners never loop, but a window may vanish meanwhile; the
  // bound keeps a strange answer from running on.
  for (size_t steps = 0; steps < 1000; ++steps) {
    HWND up = GetParent(chain.back());
    if (!up) break;
    chain.push_back(up);
    if (up == root_owner) break;
  }
  return chain;
}

std::vector<CodeLevel> ReadCodeLevels(const std::vector<HWND>& chain) {
  std::vector<CodeLevel> levels;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    CodeLevel level{WindowClass(*it), WindowTitle(*it), GetDlgCtrlID(*it)};
    level.top_level = (GetWindowLongPtrW(*it, GWL_STYLE) & WS_CHILD) == 0;
    wchar_t text[256] = {};
    GetClassNameW(*it, text, 256);
    level.wide_class_name = text;
    // The caption FindWindowEx compares, which is not what an edit box
    // holds now (GetWindowText asks the edit box itself for that).
    text[0] = 0;
    InternalGetWindowText(*it, text, 256);
    level.wide_title = text;
    level.wide = true;
    levels.push_back(std::move(level));
  }
  return levels;
}

}  // namespace spy
