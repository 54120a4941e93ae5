// The spy's message log as a model: names and groups of messages, the
// parameters in words, and the log's filter, pause and limit.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <limits>
#include <string>

#include "core/library_helper.h"
#include "spy/message_log.h"
#include "spy/message_table.h"
#include "spy/message_log_wire.h"

namespace {

// Checks the message model from the outside: numbers become names and groups, parameters become
// text, and entries go into a log that can be limited, paused and filtered. KeyNames and
// Registered are the lookups handed to the naming, decoding and text functions, so the expected
// texts depend on no key table and on no message registered on the machine. Both return an empty
// string for what they do not know, which the fallback cases rely on. The last test is separate
// from the log: it checks how a process id is parsed from the helper's argument.
std::string KeyNames(int code) { return code == 'A' ? "A键" : ""; }
std::string Registered(uint32_t message) { return message == 0xC123 ? "KorrinPing" : ""; }

// LVM_GETITEMW lies above WM_USER, so a known name has to win over the WM_USER+n form. 0xC123 and
// 0xC124 are both in the range of registered messages, but Registered knows the first alone; the
// second falls back to its number in hex.
TEST(MessageLog, MessagesAreNamedAndGrouped) {
  const struct {
    uint32_t message;
    const char* name;
    spy::MessageGroup group;
  } cases[] = {
      {WM_SIZE, "WM_SIZE", spy::MessageGroup::kWindow},
      {WM_KEYDOWN, "WM_KEYDOWN", spy::MessageGroup::kKeyboard},
      {WM_LBUTTONDOWN, "WM_LBUTTONDOWN", spy::MessageGroup::kMouse},
      {WM_NCHITTEST, "WM_NCHITTEST", spy::MessageGroup::kNonClient},
      {WM_PASTE, "WM_PASTE", spy::MessageGroup::kClipboard},
      {WM_TIMER, "WM_TIMER", spy::MessageGroup::kOther},
      {EM_SETSEL, "EM_SETSEL", spy::MessageGroup::kOther},
      {LVM_GETITEMW, "LVM_GETITEMW", spy::MessageGroup::kOther},
      {WM_USER + 5, "WM_USER+5", spy::MessageGroup::kOther},
      {WM_APP + 1, "WM_APP+1", spy::MessageGroup::kOther},
      {0xC123, "KorrinPing", spy::MessageGroup::kOther},
      {0xC124, "0xC124", spy::MessageGroup::kOther},
      {0x0093, "0x93", spy::MessageGroup::kOther},
  };
  for (const auto& c : cases) {
    const spy::MessageName n = spy::NameMessage(c.message, Registered);
    EXPECT_EQ(n.name, c.name);
    EXPECT_EQ(n.group, c.group) << c.name;
  }
}

// In a key message the low word of lParam is the repeat count and bits 16 to 23 are the scan code:
// 0x001E0001 gives repeat 1 and scan code 0x1E, which is 30. 0xC0000001 also has bit 30 set, the
// key having been down before. WM_COMMAND with a zero lParam is read as a menu command, otherwise
// as a control's notification.
TEST(MessageLog, CommonParametersAreDecoded) {
  auto entry = [](uint32_t m, uint64_t w, uint64_t l) {
    spy::LogEntry e;
    e.message = m;
    e.wparam = w;
    e.lparam = l;
    return e;
  };
  spy::LogEntry settext = entry(WM_SETTEXT, 0, 0x1000);
  // The escapes fix the GBK bytes whatever encoding this source is compiled in.
  settext.text = "\xD6\xD0\xCE\xC4";  // "中文" in GBK
  spy::LogEntry gettext = entry(WM_GETTEXT, 64, 0x1000);
  // Same message and parameters as the sent entry: only the delivery and the text make the decoder
  // show the text instead of the buffer size.
  spy::LogEntry got = gettext;
  got.delivery = spy::Delivery::kReturned;
  got.text = "abc";
  // GWL_STYLE is negative, so the cast extends its sign over all 64 bits of wparam.
  spy::LogEntry style = entry(WM_STYLECHANGED, static_cast<uint64_t>(GWL_STYLE), 0);
  style.style_old = WS_CHILD | WS_VISIBLE;
  // 0x1 has no general style name; the expected text keeps such left-over bits as a number after
  // the names.
  style.style_new = WS_CHILD | WS_VISIBLE | WS_DISABLED | 0x1;
  const struct {
    spy::LogEntry e;
    std::string decoded;
  } cases[] = {
      {entry(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200)), "SIZE_RESTORED 宽 300 高 200"},
      {entry(WM_MOVE, 0, MAKELPARAM(-5, 7)), "位置 (-5, 7)"},
      {entry(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)), "位置 (10, 20)"},
      {entry(WM_KEYDOWN, 'A', 0x001E0001), "键码 65 A键 重复 1 扫描码 30"},
      {entry(WM_KEYUP, VK_F13, 0xC0000001), "键码 124 重复 1 扫描码 0 已按下"},
      {entry(WM_CHAR, 'a', 1), "字符 'a' 0x61"},
      {entry(WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0x2040), "控件 ID 1001 通知码 0 控件 0x2040"},
      {entry(WM_COMMAND, 40001, 0), "菜单 ID 40001"},
      {settext, "文本 \"中文\""},
      {entry(WM_SETTEXT, 0, 0x1000), ""},  // a sent text that could not be read: its answer tells it
      {gettext, "缓冲区 64 字符"},
      {got, "文本 \"abc\""},
      {style, "样式 WS_CHILD | WS_VISIBLE -> WS_CHILD | WS_VISIBLE | WS_DISABLED | 0x1"},
      {entry(WM_PAINT, 0, 0), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(spy::DecodeParameters(c.e, KeyNames), c.decoded) << spy::NameMessage(c.e.message).name;
}

// With a limit of 3, five entries leave WM_USER+2 to WM_USER+4 and a dropped count of 2. Lowering
// the limit to 1 trims at once and adds two more, making 4.
TEST(MessageLog, TheLimitDropsTheOldestAndCountsThem) {
  spy::MessageLog log(3);
  for (uint32_t i = 0; i < 5; ++i) {
    spy::LogEntry e;
    e.message = WM_USER + i;
    log.Add(e);
  }
  ASSERT_EQ(log.entries().size(), 3u);
  EXPECT_EQ(log.entries().front().message, WM_USER + 2u);
  EXPECT_EQ(log.dropped(), 2u);
  log.set_limit(1);
  EXPECT_EQ(log.entries().front().message, WM_USER + 4u);
  EXPECT_EQ(log.dropped(), 4u);
  log.AddLost(7);
  EXPECT_EQ(log.lost(), 7u) << "lost on the target's side, told apart";
  EXPECT_EQ(spy::MessageLog().limit(), 10000u);
}

// Entries of long texts (each up to what an entry carries) fill the log's
// bytes before its lines: the oldest go, counted, and what the log holds
// stays within its bytes, whatever the line limit. Without a bound in
// bytes, 10,000 entries of 64 KB were 640 MB, more than a 32-bit Korrin
// has.
TEST(MessageLog, LongTextsAreBoundedInBytesAsWellAsLines) {
  auto text_entry = [](uint32_t n, size_t length) {
    spy::LogEntry e;
    e.message = WM_SETTEXT;
    e.wparam = n;
    e.text.assign(length, 't');
    return e;
  };
  spy::MessageLog log;
  EXPECT_EQ(log.byte_limit(), spy::MessageLog::kDefaultByteLimit);
  constexpr uint32_t kEntries = 1000;
  for (uint32_t n = 0; n < kEntries; ++n) log.Add(text_entry(n, spy::kLogTextLimit));
  EXPECT_LE(log.bytes(), log.byte_limit());
  EXPECT_LT(log.entries().size(), kEntries);
  EXPECT_GT(log.entries().size(), log.byte_limit() / (2 * spy::kLogTextLimit));
  EXPECT_EQ(log.dropped(), kEntries - log.entries().size());
  EXPECT_EQ(log.entries().back().wparam, kEntries - 1) << "the newest stay";
  size_t held = 0;
  for (const auto& e : log.entries()) held += spy::MessageLog::EntryBytes(e);
  EXPECT_EQ(log.bytes(), held);
  log.Clear();
  EXPECT_EQ(log.bytes(), 0u);

  spy::MessageLog tiny(10, 1000);
  tiny.Add(text_entry(1, 5000));
  EXPECT_EQ(tiny.entries().size(), 1u) << "the newest entry stays, however large";
  tiny.Add(text_entry(2, 10));
  ASSERT_EQ(tiny.entries().size(), 1u);
  EXPECT_EQ(tiny.entries().front().wparam, 2u);
}

// The number typed into the limit box is read within bounds: a huge one
// asks for the most there may be, one below 1 (or none) for no change. A
// double of 1e30 made into a size_t had no defined value at all.
TEST(MessageLog, TheLimitTypedIsReadWithinBounds) {
  const struct {
    double typed;
    size_t limit;
  } cases[] = {
      {1e30, spy::MessageLog::kMaxLimit},
      {static_cast<double>(spy::MessageLog::kMaxLimit) + 1, spy::MessageLog::kMaxLimit},
      {20000, 20000},
      {1.9, 1},
      {1, 1},
      {0.5, 777},
      {0, 777},
      {-5, 777},
      {-1e30, 777},
      {std::numeric_limits<double>::quiet_NaN(), 777},
      {std::numeric_limits<double>::infinity(), spy::MessageLog::kMaxLimit},
  };
  for (const auto& c : cases) EXPECT_EQ(spy::LogLimitFromNumber(c.typed, 777), c.limit) << c.typed;
  spy::MessageLog log;
  log.set_limit(~size_t{0});
  EXPECT_EQ(log.limit(), spy::MessageLog::kMaxLimit);
  log.set_limit(0);
  EXPECT_EQ(log.limit(), 1u);
}

TEST(MessageLog, PauseFilterClearAndText) {
  spy::MessageLog log;
  const uint32_t messages[] = {WM_SETTEXT, WM_KEYDOWN, WM_COMMAND, WM_SIZE, 0xC123};
  for (uint32_t m : messages) {
    spy::LogEntry e;
    e.message = m;
    e.window = 0x1234;
    e.time_ms = 1500;
    if (m == WM_KEYDOWN) e.wparam = 'A';
    log.Add(e);
  }
  log.set_paused(true);
  // An entry that comes during a pause is counted and thrown away, not held back: after the pause
  // there are still five.
  log.Add(spy::LogEntry{});
  EXPECT_EQ(log.ignored(), 1u);
  log.set_paused(false);
  EXPECT_EQ(log.entries().size(), 5u);

  // Walks the groups by number, so their values have to run from 0 to kMessageGroupCount - 1
  // without a gap.
  for (int g = 0; g < spy::kMessageGroupCount; ++g) log.set_shown(static_cast<spy::MessageGroup>(g), false);
  log.set_shown(spy::MessageGroup::kKeyboard, true);
  ASSERT_EQ(log.Shown().size(), 1u) << "the keyboard group alone";
  EXPECT_EQ(log.Shown()[0]->message, static_cast<uint32_t>(WM_KEYDOWN));
  // 1500 ms is shown as 1.500 seconds. Text ends the line with CR LF, while Line below returns it
  // without.
  EXPECT_EQ(log.Text(Registered, KeyNames), "1.500  0x1234  S  WM_KEYDOWN  wParam 0x41  lParam 0x0  键码 65 A键 重复 0 扫描码 0\r\n");

  spy::LogEntry returned;
  returned.message = WM_GETTEXTLENGTH;
  returned.delivery = spy::Delivery::kReturned;
  returned.result = 12;
  EXPECT_EQ(log.Line(returned), "0.000  0x0  R  WM_GETTEXTLENGTH  wParam 0x0  lParam 0x0  返回 0xC");
  log.Clear();
  EXPECT_TRUE(log.entries().empty());
  EXPECT_EQ(log.ignored(), 0u);
}

// The helper of the other architecture takes a process id and nothing else.
TEST(MessageLogHelper, TakesADecimalProcessIdOnly) {
  const struct {
    const wchar_t* argument;
    bool taken;
    uint32_t process_id;
  } cases[] = {
      {L"1234", true, 1234},      {L"4294967295", true, 0xFFFFFFFFu}, {L"4294967296", false, 0},
      {L"0", false, 0},           {L"", false, 0},                    {L"12a", false, 0},
      {L" 12", false, 0},         {L"-1", false, 0},                  {L"+5", false, 0},
      {L"0x10", false, 0},        {L"\uFF11\uFF12", false, 0},      {L"00000000001", false, 0},
      {L"12 C:\\x.dll", false, 0},
  };
  for (const auto& c : cases) {
    uint32_t pid = 77;
    EXPECT_EQ(core::ParseHelperArgument(c.argument, &pid), c.taken) << std::wstring(c.argument).size();
    EXPECT_EQ(pid, c.taken ? c.process_id : 77u);
  }
}

}  // namespace
