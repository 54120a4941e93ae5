#include "spy/code_generator.h"

#include <cstdint>

#include "spy/spy_core.h"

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

}  // namespace

std::string GenerateFinderCode(int language, const std::vector<CodeLevel>& levels, CodeSwitches switches) {
  if ((language != kEasyLanguage && language != kVisualBasic) || levels.empty()) return {};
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
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    levels.push_back({WindowClass(*it), WindowTitle(*it), GetDlgCtrlID(*it)});
  return levels;
}

}  // namespace spy
