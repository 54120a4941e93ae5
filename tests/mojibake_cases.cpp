#include "tests/mojibake_cases.h"

#include <windows.h>

namespace mojibake_cases {

namespace {

using E = tools::MojibakeEncoding;

unsigned CodePageOf(E encoding) {
  switch (encoding) {
    case E::kUtf8: return CP_UTF8;
    case E::kGbk: return 936;
    case E::kBig5: return 950;
    case E::kShiftJis: return 932;
    case E::kWindows1252: return 1252;
    case E::kLatin1: return 28591;
  }
  return 0;
}

// The text's bytes in the code page; false when it lacks a character.
bool Write(const std::wstring& text, E encoding, std::string* bytes) {
  const unsigned page = CodePageOf(encoding);
  BOOL defaulted = FALSE;
  BOOL* check = encoding == E::kUtf8 ? nullptr : &defaulted;
  const DWORD flags = encoding == E::kUtf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int n = WideCharToMultiByte(page, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, check);
  bytes->assign(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(page, flags, text.data(), static_cast<int>(text.size()), bytes->data(), n, nullptr, check);
  return n > 0 && !defaulted;
}

// The bytes as Windows reads them.
std::wstring Read(const std::string& bytes, E encoding) {
  const unsigned page = CodePageOf(encoding);
  const int n = MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
  return text;
}

bool ShowsLatin1(const std::wstring& text) {
  for (wchar_t c : text)
    if (c >= 0x80 && c < 0xA0 && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D) return true;
  return false;
}

const wchar_t* Name(E encoding) {
  switch (encoding) {
    case E::kUtf8: return L"UTF-8";
    case E::kGbk: return L"GBK";
    case E::kBig5: return L"Big5";
    case E::kShiftJis: return L"Shift-JIS";
    case E::kWindows1252: return L"1252";
    case E::kLatin1: return L"Latin-1";
  }
  return L"";
}

}  // namespace

const std::vector<std::wstring>& ChineseTexts() {
  static const std::vector<std::wstring> texts = {
      L"你好",
      L"中文",
      L"测试",
      L"發送",
      L"發送成功",
      L"发送成功了",
      L"文件已保存。",
      L"網路連線",
      L"繁體中文",
      L"北京欢迎你",
      L"这是一个测试",
      L"這是一個測試",
      L"用户名或密码错误，请重新输入",
      L"連線逾時，請稍後再試。",
      L"错误：无法打开文件 config.ini",
      L"[2024-05-12 10:31:07] INFO 服务器启动完成，监听端口 8080",
      L"编译失败：main.cpp 第 42 行缺少分号",
      L"欢迎使用 Korrin 程序员工具箱！",
      L"資料庫連線失敗：password authentication failed for user \"admin\"",
      L"下载完成，共 3 个文件，耗时 12 秒",
      L"今天天气很好，我们去公园散步吧。",
      L"春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。",
      L"床前明月光，疑是地上霜。舉頭望明月，低頭思故鄉。",
      L"请在设置里打开“自动更新”，然后重启程序。",
      L"作業系統：Windows 10 專業版，記憶體 16 GB",
      L"git commit -m \"修复登录页面的显示问题\"",
      L"订单号 20240512001 已支付，金额 128.00 元",
      L"警告：磁盘空间不足，剩余 512 MB",
      L"这个函数返回一个指向字符串的指针，调用者负责释放内存。如果参数为空，函数返回空指针并设置错误码。",
      L"我們在臺北的辦公室明天放假，有問題請寄電子郵件給客服。",
      L"Error 404: 页面不存在",
      L"用户 张三 登录成功",
      L"价格",
      L"說明文件",
      L"程式碼已上傳到伺服器",
      L"第一行\r\n第二行\r\n第三行",
  };
  return texts;
}

const std::vector<std::vector<tools::Misreading>>& Chains() {
  static const std::vector<std::vector<tools::Misreading>> chains = {
      {{E::kUtf8, E::kGbk}},
      {{E::kGbk, E::kWindows1252}},
      {{E::kGbk, E::kLatin1}},
      {{E::kGbk, E::kBig5}},
      {{E::kGbk, E::kShiftJis}},
      {{E::kUtf8, E::kWindows1252}},
      {{E::kUtf8, E::kLatin1}},
      {{E::kUtf8, E::kBig5}},
      {{E::kBig5, E::kGbk}},
      {{E::kUtf8, E::kGbk}, {E::kUtf8, E::kGbk}},
      {{E::kUtf8, E::kGbk}, {E::kUtf8, E::kGbk}, {E::kUtf8, E::kGbk}},
      {{E::kGbk, E::kWindows1252}, {E::kUtf8, E::kGbk}},
      {{E::kUtf8, E::kGbk}, {E::kUtf8, E::kWindows1252}},
      {{E::kGbk, E::kShiftJis}, {E::kUtf8, E::kGbk}},
      {{E::kUtf8, E::kWindows1252}, {E::kUtf8, E::kWindows1252}},
      {{E::kBig5, E::kGbk}, {E::kUtf8, E::kGbk}},
      {{E::kGbk, E::kBig5}, {E::kUtf8, E::kWindows1252}},
      {{E::kGbk, E::kWindows1252}, {E::kUtf8, E::kGbk}, {E::kUtf8, E::kWindows1252}},
  };
  return chains;
}

bool Misread(const std::wstring& text, const std::vector<tools::Misreading>& chain, Case* made) {
  made->original = text;
  made->chain = chain;
  made->named.clear();
  made->lossless = true;
  std::wstring current = text;
  for (const tools::Misreading& step : chain) {
    std::string bytes;
    if (!Write(current, step.written, &bytes)) return false;
    std::wstring next = Read(bytes, step.read);
    if (next == current) return false;
    // Whether the reading kept every byte: what it read writes back as them
    // (not where it gave up, nor where two codes read as one character).
    std::string again;
    made->lossless = made->lossless && Write(next, step.read, &again) && again == bytes;
    tools::Misreading named = step;
    if (named.read == E::kLatin1 && !ShowsLatin1(next)) named.read = E::kWindows1252;
    made->named.push_back(named);
    current = std::move(next);
  }
  made->garbled = current;
  return true;
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const std::vector<tools::Misreading>& chain : Chains()) {
    for (const std::wstring& text : ChineseTexts()) {
      Case c;
      if (Misread(text, chain, &c)) cases.push_back(std::move(c));
    }
  }
  return cases;
}

std::string ChainText(const std::vector<tools::Misreading>& chain) {
  std::wstring words;
  for (const tools::Misreading& step : chain) {
    if (!words.empty()) words += L", ";
    words += std::wstring(Name(step.written)) + L">" + Name(step.read);
  }
  return std::string(words.begin(), words.end());
}

}  // namespace mojibake_cases
