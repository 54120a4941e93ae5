/*
 * Turns logged window messages into readable text from one static table. NameMessage and
 * DecodeParameters both find a message's row through RowOf: the first takes the name and filter
 * group from it, the second calls the row's decoder, if it has one, on the whole log entry.
 * Messages without a row are named by their number range instead and get no words for their
 * parameters. The decoders unpack wParam and lParam with the small helpers above them and keep no
 * state between calls, so the public functions can be called in any order.
 */
#include "spy/message_table.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdio>

namespace spy {

namespace {

using G = MessageGroup;
using KeyNames = std::function<std::string(int)>;

// A row of the message table: the message, its standard name, its group
// and how its parameters read in words (null: they are shown in hex only).
struct MessageRow {
  uint32_t message;
  const char* name;
  MessageGroup group;
  // Takes the whole entry, not just the two parameters, since some decoders need the captured
  // text, the old and new styles or the delivery. Rows that give only three values leave this
  // null, and DecodeParameters tests for that before calling.
  std::string (*decode)(const LogEntry& entry, const KeyNames& key_name) = nullptr;
};

// Upper-case digits without leading zeros, so 0x00FF reads "0xFF" and zero reads "0x0".
std::string Hex(uint64_t value) {
  // The longest result is "0x", 16 digits and the terminator, 19 characters in all, so no 64-bit
  // value is cut short.
  char text[24];
  std::snprintf(text, sizeof(text), "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// Low and High cut out the two 16-bit halves of the lower 32 bits and read them as signed; bits
// above 31 are ignored. The sign matters for coordinates left of or above the origin: 0xFFF6
// becomes -10, not 65526. Callers that need an unsigned size cast the result back to uint16_t.
int16_t Low(uint64_t v) { return static_cast<int16_t>(v & 0xFFFF); }
int16_t High(uint64_t v) { return static_cast<int16_t>((v >> 16) & 0xFFFF); }

// Reads a packed point, x in the low word and y in the high word, both signed: 0xFFF6000A gives
// "(10, -10)". On a desktop with several monitors negative coordinates are ordinary.
std::string Point(uint64_t lparam) {
  return "(" + std::to_string(Low(lparam)) + ", " + std::to_string(High(lparam)) + ")";
}

// Shows the virtual-key code in decimal, followed by its name when there is one: code 65 with the
// name "A" gives "键码 65 A", and without a name just "键码 65".
std::string Key(uint64_t code, const std::function<std::string(int)>& key_name) {
  // The name function is optional, and calling an empty std::function throws, so it is tested
  // first.
  std::string name = key_name ? key_name(static_cast<int>(code)) : std::string();
  return "键码 " + std::to_string(code) + (name.empty() ? std::string() : " " + name);
}

// Each entry is a single bit, and together they cover the upper 16 bits of a window style; the
// lower 16 belong to the window's class and have no names here. WS_CAPTION is WS_BORDER and
// WS_DLGFRAME together, so a caption shows as those two names. WS_GROUP and WS_TABSTOP share their
// bits with WS_MINIMIZEBOX and WS_MAXIMIZEBOX, so a top-level window with these buttons shows the
// names listed here. The order is the order of the output.
const struct {
  uint32_t bit;
  const char* name;
} kStyles[] = {
    {WS_POPUP, "WS_POPUP"},         {WS_CHILD, "WS_CHILD"},           {WS_MINIMIZE, "WS_MINIMIZE"},
    {WS_VISIBLE, "WS_VISIBLE"},     {WS_DISABLED, "WS_DISABLED"},     {WS_CLIPSIBLINGS, "WS_CLIPSIBLINGS"},
    {WS_CLIPCHILDREN, "WS_CLIPCHILDREN"}, {WS_MAXIMIZE, "WS_MAXIMIZE"}, {WS_BORDER, "WS_BORDER"},
    {WS_DLGFRAME, "WS_DLGFRAME"},   {WS_VSCROLL, "WS_VSCROLL"},       {WS_HSCROLL, "WS_HSCROLL"},
    {WS_SYSMENU, "WS_SYSMENU"},     {WS_THICKFRAME, "WS_THICKFRAME"}, {WS_GROUP, "WS_GROUP"},
    {WS_TABSTOP, "WS_TABSTOP"},
};


// ---- The parameters in words, one decoder a kind of message.

std::string DecodeSize(const LogEntry& e, const KeyNames&) {
  // Indexed directly by wParam, so the order must follow the SIZE_ values 0 to 4.
  static const char* const kinds[] = {"SIZE_RESTORED", "SIZE_MINIMIZED", "SIZE_MAXIMIZED", "SIZE_MAXSHOW",
                                      "SIZE_MAXHIDE"};
  // A value beyond the names is shown as a number, so 7 reads "0x7" and the array is not read past
  // its end.
  const std::string kind = e.wparam < 5 ? kinds[e.wparam] : Hex(e.wparam);
  // Width and height are unsigned, unlike the coordinates Low and High are made for. Without the
  // cast a width of 40000 (0x9C40) would read -25536.
  return kind + " 宽 " + std::to_string(static_cast<uint16_t>(Low(e.lparam))) + " 高 " +
         std::to_string(static_cast<uint16_t>(High(e.lparam)));
}

// The point is the upper left corner of the client area. It may be negative: 0x83008300, where
// Windows parks a minimized window, reads "(-32000, -32000)".
std::string DecodeMove(const LogEntry& e, const KeyNames&) { return "位置 " + Point(e.lparam); }
// The point is relative to the client area, and may be negative while the window has captured the
// mouse. The buttons and modifier keys that wParam carries are not put into words.
std::string DecodeMousePoint(const LogEntry& e, const KeyNames&) { return "位置 " + Point(e.lparam); }

// The rotation is the signed high word of wParam, 120 for one notch: 0x00780000 reads 120 and
// 0xFF880000 reads -120, the other direction. The wheel messages give their point in screen
// coordinates, unlike the other client mouse messages, and so the words say screen position.
std::string DecodeWheel(const LogEntry& e, const KeyNames&) {
  return "滚动 " + std::to_string(High(e.wparam)) + " 屏幕位置 " + Point(e.lparam);
}

// Serves the non-client messages, whose lParam is a point on the screen and not in the window.
// Their hit-test code in wParam is not shown in words.
std::string DecodeScreenPoint(const LogEntry& e, const KeyNames&) { return "屏幕位置 " + Point(e.lparam); }

// Unpacks the key's lParam: bits 0 to 15 are the repeat count, bits 16 to 23 the scan code, and
// bit 30 tells whether the key was already down before. For wParam 65 and lParam 0x401E0001 the
// result is key code 65, repeat 1, scan code 30 and the note that it was already pressed. Windows
// sets bit 30 on every key release, so releases carry the note too.
std::string DecodeKey(const LogEntry& e, const KeyNames& key_name) {
  return Key(e.wparam, key_name) + " 重复 " + std::to_string(e.lparam & 0xFFFF) + " 扫描码 " +
         std::to_string((e.lparam >> 16) & 0xFF) + ((e.lparam >> 30) & 1 ? " 已按下" : "");
}

// Printable ASCII is shown in quotes before its code, so 0x41 reads "字符 'A' 0x41". Control
// characters and everything from 0x7F up show the code alone: Enter reads "字符 0xD". This keeps
// line breaks out of the log and avoids cutting a UTF-16 unit down to one byte.
std::string DecodeChar(const LogEntry& e, const KeyNames&) {
  const uint64_t c = e.wparam;
  return "字符 " + (c >= 0x20 && c < 0x7F ? "'" + std::string(1, static_cast<char>(c)) + "' " : std::string()) +
         Hex(c);
}

// The low word of wParam is the ID and the high word the code; lParam is the control's window
// handle, or zero when a menu or a shortcut key sent the command. So 0x00010065 with lParam 0 is
// shortcut ID 101, while 0x03000065 with a handle is control ID 101 with notification code 768.
std::string DecodeCommand(const LogEntry& e, const KeyNames&) {
  const uint16_t code = static_cast<uint16_t>(e.wparam >> 16), id = static_cast<uint16_t>(e.wparam & 0xFFFF);
  // Without a control the high word only tells a shortcut key (1) from a menu item (0).
  if (e.lparam == 0) return (code == 1 ? "快捷键 " : "菜单 ") + std::string("ID ") + std::to_string(id);
  return "控件 ID " + std::to_string(id) + " 通知码 " + std::to_string(code) + " 控件 " + Hex(e.lparam);
}

// Only the ID in wParam is shown. The notification code lies in a structure that lParam points to,
// in the memory of the window's own process, and is not read here.
std::string DecodeNotify(const LogEntry& e, const KeyNames&) { return "控件 ID " + std::to_string(e.wparam); }

// The text sent, on the call when it could be read, and what the window
// holds, on the answer.
std::string DecodeSetText(const LogEntry& e, const KeyNames&) {
  // A call with no text gives no words at all, whereas for any other delivery an empty text is
  // still shown, as a pair of quotes, because there it says what the window holds.
  return e.delivery == Delivery::kSent && e.text.empty() ? std::string() : "文本 \"" + e.text + "\"";
}

// The buffer asked for, on the call; the text returned, on the answer.
std::string DecodeGetText(const LogEntry& e, const KeyNames&) {
  // On the call the buffer has not been filled yet, so only its size is worth showing. The size is
  // in characters and includes the terminator: 256 leaves room for 255.
  return e.delivery == Delivery::kReturned ? "文本 \"" + e.text + "\"" : "缓冲区 " + std::to_string(e.wparam) + " 字符";
}

// Serves both the changing and the changed message. lParam is only a pointer to the two styles, so
// their values are taken from the entry. Window styles are spelled out by WindowStyleNames;
// extended ones are shown in hex, since kStyles holds no WS_EX_ names.
std::string DecodeStyles(const LogEntry& e, const KeyNames&) {
  // wParam holds GWL_EXSTYLE, which is -20, and a negative index can arrive in two forms:
  // sign-extended to 64 bits as 0xFFFFFFFFFFFFFFEC, or as the 32-bit value 0xFFFFFFEC. The second
  // comparison looks at the low 32 bits only, so the shorter form is recognized as well. Anything
  // else is treated as the window style.
  const bool extended = e.wparam == static_cast<uint64_t>(static_cast<int64_t>(GWL_EXSTYLE)) ||
                        static_cast<int32_t>(e.wparam) == GWL_EXSTYLE;
  if (extended) return "扩展样式 " + Hex(e.style_old) + " -> " + Hex(e.style_new);
  return "样式 " + WindowStyleNames(e.style_old) + " -> " + WindowStyleNames(e.style_new);
}

// wParam is a flag here, so any value but zero means the window is being shown.
std::string DecodeShowWindow(const LogEntry& e, const KeyNames&) { return e.wparam ? "显示" : "隐藏"; }

// The low word of wParam is the activation state and the high word is nonzero when the window is
// minimized: 0x00010001 reads "WA_ACTIVE 最小化".
std::string DecodeActivate(const LogEntry& e, const KeyNames&) {
  static const char* const states[] = {"WA_INACTIVE", "WA_ACTIVE", "WA_CLICKACTIVE"};
  // Low is signed, so both ends are checked before it indexes the names. For an unknown state the
  // whole wParam is shown in hex, not just its low word.
  return (Low(e.wparam) >= 0 && Low(e.wparam) < 3 ? states[Low(e.wparam)] : Hex(e.wparam)) +
         std::string(High(e.wparam) ? " 最小化" : "");
}

// The ID is the one the window gave to SetTimer. The optional callback address in lParam is left
// out.
std::string DecodeTimer(const LogEntry& e, const KeyNames&) { return "定时器 ID " + std::to_string(e.wparam); }

// The standard messages a log shows by name, in order of their numbers:
// each with its group and, for the ones a programmer reads most, how its
// parameters read in words.
const MessageRow kMessages[] = {
    {WM_NULL, "WM_NULL", G::kOther},
    {WM_CREATE, "WM_CREATE", G::kWindow},
    {WM_DESTROY, "WM_DESTROY", G::kWindow},
    {WM_MOVE, "WM_MOVE", G::kWindow, DecodeMove},
    {WM_SIZE, "WM_SIZE", G::kWindow, DecodeSize},
    {WM_ACTIVATE, "WM_ACTIVATE", G::kWindow, DecodeActivate},
    {WM_SETFOCUS, "WM_SETFOCUS", G::kKeyboard},
    {WM_KILLFOCUS, "WM_KILLFOCUS", G::kKeyboard},
    {WM_ENABLE, "WM_ENABLE", G::kWindow},
    {WM_SETREDRAW, "WM_SETREDRAW", G::kWindow},
    {WM_SETTEXT, "WM_SETTEXT", G::kWindow, DecodeSetText},
    {WM_GETTEXT, "WM_GETTEXT", G::kWindow, DecodeGetText},
    {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH", G::kWindow},
    {WM_PAINT, "WM_PAINT", G::kWindow},
    {WM_CLOSE, "WM_CLOSE", G::kWindow},
    {WM_QUERYENDSESSION, "WM_QUERYENDSESSION", G::kOther},
    {WM_QUIT, "WM_QUIT", G::kOther},
    {WM_QUERYOPEN, "WM_QUERYOPEN", G::kWindow},
    {WM_ERASEBKGND, "WM_ERASEBKGND", G::kWindow},
    {WM_SYSCOLORCHANGE, "WM_SYSCOLORCHANGE", G::kOther},
    {WM_ENDSESSION, "WM_ENDSESSION", G::kOther},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW", G::kWindow, DecodeShowWindow},
    {WM_SETTINGCHANGE, "WM_SETTINGCHANGE", G::kOther},
    {WM_DEVMODECHANGE, "WM_DEVMODECHANGE", G::kOther},
    {WM_ACTIVATEAPP, "WM_ACTIVATEAPP", G::kWindow},
    {WM_FONTCHANGE, "WM_FONTCHANGE", G::kOther},
    {WM_TIMECHANGE, "WM_TIMECHANGE", G::kOther},
    {WM_CANCELMODE, "WM_CANCELMODE", G::kWindow},
    {WM_SETCURSOR, "WM_SETCURSOR", G::kMouse},
    {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE", G::kMouse},
    {WM_CHILDACTIVATE, "WM_CHILDACTIVATE", G::kWindow},
    {WM_QUEUESYNC, "WM_QUEUESYNC", G::kOther},
    {WM_GETMINMAXINFO, "WM_GETMINMAXINFO", G::kWindow},
    {WM_PAINTICON, "WM_PAINTICON", G::kWindow},
    {WM_ICONERASEBKGND, "WM_ICONERASEBKGND", G::kWindow},
    {WM_NEXTDLGCTL, "WM_NEXTDLGCTL", G::kKeyboard},
    {WM_SPOOLERSTATUS, "WM_SPOOLERSTATUS", G::kOther},
    {WM_DRAWITEM, "WM_DRAWITEM", G::kWindow},
    {WM_MEASUREITEM, "WM_MEASUREITEM", G::kWindow},
    {WM_DELETEITEM, "WM_DELETEITEM", G::kWindow},
    {WM_VKEYTOITEM, "WM_VKEYTOITEM", G::kKeyboard},
    {WM_CHARTOITEM, "WM_CHARTOITEM", G::kKeyboard},
    {WM_SETFONT, "WM_SETFONT", G::kWindow},
    {WM_GETFONT, "WM_GETFONT", G::kWindow},
    {WM_SETHOTKEY, "WM_SETHOTKEY", G::kKeyboard},
    {WM_GETHOTKEY, "WM_GETHOTKEY", G::kKeyboard},
    {WM_QUERYDRAGICON, "WM_QUERYDRAGICON", G::kWindow},
    {WM_COMPAREITEM, "WM_COMPAREITEM", G::kWindow},
    {WM_GETOBJECT, "WM_GETOBJECT", G::kOther},
    {WM_COMPACTING, "WM_COMPACTING", G::kOther},
    {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING", G::kWindow},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED", G::kWindow},
    {WM_POWER, "WM_POWER", G::kOther},
    {WM_COPYDATA, "WM_COPYDATA", G::kOther},
    {WM_CANCELJOURNAL, "WM_CANCELJOURNAL", G::kOther},
    {WM_NOTIFY, "WM_NOTIFY", G::kWindow, DecodeNotify},
    {WM_INPUTLANGCHANGEREQUEST, "WM_INPUTLANGCHANGEREQUEST", G::kKeyboard},
    {WM_INPUTLANGCHANGE, "WM_INPUTLANGCHANGE", G::kKeyboard},
    {WM_TCARD, "WM_TCARD", G::kOther},
    {WM_HELP, "WM_HELP", G::kOther},
    {WM_USERCHANGED, "WM_USERCHANGED", G::kOther},
    {WM_NOTIFYFORMAT, "WM_NOTIFYFORMAT", G::kWindow},
    {WM_CONTEXTMENU, "WM_CONTEXTMENU", G::kMouse},
    {WM_STYLECHANGING, "WM_STYLECHANGING", G::kWindow, DecodeStyles},
    {WM_STYLECHANGED, "WM_STYLECHANGED", G::kWindow, DecodeStyles},
    {WM_DISPLAYCHANGE, "WM_DISPLAYCHANGE", G::kOther},
    {WM_GETICON, "WM_GETICON", G::kWindow},
    {WM_SETICON, "WM_SETICON", G::kWindow},
    {WM_NCCREATE, "WM_NCCREATE", G::kNonClient},
    {WM_NCDESTROY, "WM_NCDESTROY", G::kNonClient},
    {WM_NCCALCSIZE, "WM_NCCALCSIZE", G::kNonClient},
    {WM_NCHITTEST, "WM_NCHITTEST", G::kNonClient, DecodeScreenPoint},
    {WM_NCPAINT, "WM_NCPAINT", G::kNonClient},
    {WM_NCACTIVATE, "WM_NCACTIVATE", G::kNonClient},
    {WM_GETDLGCODE, "WM_GETDLGCODE", G::kKeyboard},
    {WM_SYNCPAINT, "WM_SYNCPAINT", G::kWindow},
    {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE", G::kNonClient, DecodeScreenPoint},
    {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN", G::kNonClient, DecodeScreenPoint},
    {WM_NCLBUTTONUP, "WM_NCLBUTTONUP", G::kNonClient, DecodeScreenPoint},
    {WM_NCLBUTTONDBLCLK, "WM_NCLBUTTONDBLCLK", G::kNonClient, DecodeScreenPoint},
    {WM_NCRBUTTONDOWN, "WM_NCRBUTTONDOWN", G::kNonClient, DecodeScreenPoint},
    {WM_NCRBUTTONUP, "WM_NCRBUTTONUP", G::kNonClient, DecodeScreenPoint},
    {WM_NCRBUTTONDBLCLK, "WM_NCRBUTTONDBLCLK", G::kNonClient, DecodeScreenPoint},
    {WM_NCMBUTTONDOWN, "WM_NCMBUTTONDOWN", G::kNonClient, DecodeScreenPoint},
    {WM_NCMBUTTONUP, "WM_NCMBUTTONUP", G::kNonClient, DecodeScreenPoint},
    {WM_NCMBUTTONDBLCLK, "WM_NCMBUTTONDBLCLK", G::kNonClient, DecodeScreenPoint},
    {WM_NCXBUTTONDOWN, "WM_NCXBUTTONDOWN", G::kNonClient},
    {WM_NCXBUTTONUP, "WM_NCXBUTTONUP", G::kNonClient},
    {WM_NCXBUTTONDBLCLK, "WM_NCXBUTTONDBLCLK", G::kNonClient},
    {WM_INPUT, "WM_INPUT", G::kOther},
    {WM_KEYDOWN, "WM_KEYDOWN", G::kKeyboard, DecodeKey},
    {WM_KEYUP, "WM_KEYUP", G::kKeyboard, DecodeKey},
    {WM_CHAR, "WM_CHAR", G::kKeyboard, DecodeChar},
    {WM_DEADCHAR, "WM_DEADCHAR", G::kKeyboard},
    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN", G::kKeyboard, DecodeKey},
    {WM_SYSKEYUP, "WM_SYSKEYUP", G::kKeyboard, DecodeKey},
    {WM_SYSCHAR, "WM_SYSCHAR", G::kKeyboard, DecodeChar},
    {WM_SYSDEADCHAR, "WM_SYSDEADCHAR", G::kKeyboard},
    {WM_UNICHAR, "WM_UNICHAR", G::kKeyboard},
    {WM_IME_STARTCOMPOSITION, "WM_IME_STARTCOMPOSITION", G::kKeyboard},
    {WM_IME_ENDCOMPOSITION, "WM_IME_ENDCOMPOSITION", G::kKeyboard},
    {WM_IME_COMPOSITION, "WM_IME_COMPOSITION", G::kKeyboard},
    {WM_INITDIALOG, "WM_INITDIALOG", G::kWindow},
    {WM_COMMAND, "WM_COMMAND", G::kWindow, DecodeCommand},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND", G::kWindow},
    {WM_TIMER, "WM_TIMER", G::kOther, DecodeTimer},
    {WM_HSCROLL, "WM_HSCROLL", G::kWindow},
    {WM_VSCROLL, "WM_VSCROLL", G::kWindow},
    {WM_INITMENU, "WM_INITMENU", G::kWindow},
    {WM_INITMENUPOPUP, "WM_INITMENUPOPUP", G::kWindow},
    {WM_MENUSELECT, "WM_MENUSELECT", G::kWindow},
    {WM_MENUCHAR, "WM_MENUCHAR", G::kKeyboard},
    {WM_ENTERIDLE, "WM_ENTERIDLE", G::kWindow},
    {WM_UNINITMENUPOPUP, "WM_UNINITMENUPOPUP", G::kWindow},
    {WM_CHANGEUISTATE, "WM_CHANGEUISTATE", G::kKeyboard},
    {WM_UPDATEUISTATE, "WM_UPDATEUISTATE", G::kKeyboard},
    {WM_QUERYUISTATE, "WM_QUERYUISTATE", G::kKeyboard},
    {WM_CTLCOLORMSGBOX, "WM_CTLCOLORMSGBOX", G::kWindow},
    {WM_CTLCOLOREDIT, "WM_CTLCOLOREDIT", G::kWindow},
    {WM_CTLCOLORLISTBOX, "WM_CTLCOLORLISTBOX", G::kWindow},
    {WM_CTLCOLORBTN, "WM_CTLCOLORBTN", G::kWindow},
    {WM_CTLCOLORDLG, "WM_CTLCOLORDLG", G::kWindow},
    {WM_CTLCOLORSCROLLBAR, "WM_CTLCOLORSCROLLBAR", G::kWindow},
    {WM_CTLCOLORSTATIC, "WM_CTLCOLORSTATIC", G::kWindow},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE", G::kMouse, DecodeMousePoint},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN", G::kMouse, DecodeMousePoint},
    {WM_LBUTTONUP, "WM_LBUTTONUP", G::kMouse, DecodeMousePoint},
    {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK", G::kMouse, DecodeMousePoint},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN", G::kMouse, DecodeMousePoint},
    {WM_RBUTTONUP, "WM_RBUTTONUP", G::kMouse, DecodeMousePoint},
    {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK", G::kMouse, DecodeMousePoint},
    {WM_MBUTTONDOWN, "WM_MBUTTONDOWN", G::kMouse, DecodeMousePoint},
    {WM_MBUTTONUP, "WM_MBUTTONUP", G::kMouse, DecodeMousePoint},
    {WM_MBUTTONDBLCLK, "WM_MBUTTONDBLCLK", G::kMouse, DecodeMousePoint},
    {WM_MOUSEWHEEL, "WM_MOUSEWHEEL", G::kMouse, DecodeWheel},
    {WM_XBUTTONDOWN, "WM_XBUTTONDOWN", G::kMouse, DecodeMousePoint},
    {WM_XBUTTONUP, "WM_XBUTTONUP", G::kMouse, DecodeMousePoint},
    {WM_XBUTTONDBLCLK, "WM_XBUTTONDBLCLK", G::kMouse, DecodeMousePoint},
    {WM_MOUSEHWHEEL, "WM_MOUSEHWHEEL", G::kMouse, DecodeWheel},
    {WM_PARENTNOTIFY, "WM_PARENTNOTIFY", G::kWindow},
    {WM_ENTERMENULOOP, "WM_ENTERMENULOOP", G::kWindow},
    {WM_EXITMENULOOP, "WM_EXITMENULOOP", G::kWindow},
    {WM_NEXTMENU, "WM_NEXTMENU", G::kWindow},
    {WM_SIZING, "WM_SIZING", G::kWindow},
    {WM_CAPTURECHANGED, "WM_CAPTURECHANGED", G::kMouse},
    {WM_MOVING, "WM_MOVING", G::kWindow},
    {WM_POWERBROADCAST, "WM_POWERBROADCAST", G::kOther},
    {WM_DEVICECHANGE, "WM_DEVICECHANGE", G::kOther},
    {WM_MDICREATE, "WM_MDICREATE", G::kWindow},
    {WM_MDIDESTROY, "WM_MDIDESTROY", G::kWindow},
    {WM_MDIACTIVATE, "WM_MDIACTIVATE", G::kWindow},
    {WM_ENTERSIZEMOVE, "WM_ENTERSIZEMOVE", G::kWindow},
    {WM_EXITSIZEMOVE, "WM_EXITSIZEMOVE", G::kWindow},
    {WM_DROPFILES, "WM_DROPFILES", G::kOther},
    {WM_IME_SETCONTEXT, "WM_IME_SETCONTEXT", G::kKeyboard},
    {WM_IME_NOTIFY, "WM_IME_NOTIFY", G::kKeyboard},
    {WM_IME_CONTROL, "WM_IME_CONTROL", G::kKeyboard},
    {WM_IME_COMPOSITIONFULL, "WM_IME_COMPOSITIONFULL", G::kKeyboard},
    {WM_IME_SELECT, "WM_IME_SELECT", G::kKeyboard},
    {WM_IME_CHAR, "WM_IME_CHAR", G::kKeyboard},
    {WM_IME_REQUEST, "WM_IME_REQUEST", G::kKeyboard},
    {WM_IME_KEYDOWN, "WM_IME_KEYDOWN", G::kKeyboard},
    {WM_IME_KEYUP, "WM_IME_KEYUP", G::kKeyboard},
    {WM_NCMOUSEHOVER, "WM_NCMOUSEHOVER", G::kNonClient},
    {WM_MOUSEHOVER, "WM_MOUSEHOVER", G::kMouse, DecodeMousePoint},
    {WM_NCMOUSELEAVE, "WM_NCMOUSELEAVE", G::kNonClient},
    {WM_MOUSELEAVE, "WM_MOUSELEAVE", G::kMouse},
    {WM_CUT, "WM_CUT", G::kClipboard},
    {WM_COPY, "WM_COPY", G::kClipboard},
    {WM_PASTE, "WM_PASTE", G::kClipboard},
    {WM_CLEAR, "WM_CLEAR", G::kClipboard},
    {WM_UNDO, "WM_UNDO", G::kClipboard},
    {WM_RENDERFORMAT, "WM_RENDERFORMAT", G::kClipboard},
    {WM_RENDERALLFORMATS, "WM_RENDERALLFORMATS", G::kClipboard},
    {WM_DESTROYCLIPBOARD, "WM_DESTROYCLIPBOARD", G::kClipboard},
    {WM_DRAWCLIPBOARD, "WM_DRAWCLIPBOARD", G::kClipboard},
    {WM_PAINTCLIPBOARD, "WM_PAINTCLIPBOARD", G::kClipboard},
    {WM_VSCROLLCLIPBOARD, "WM_VSCROLLCLIPBOARD", G::kClipboard},
    {WM_SIZECLIPBOARD, "WM_SIZECLIPBOARD", G::kClipboard},
    {WM_ASKCBFORMATNAME, "WM_ASKCBFORMATNAME", G::kClipboard},
    {WM_CHANGECBCHAIN, "WM_CHANGECBCHAIN", G::kClipboard},
    {WM_HSCROLLCLIPBOARD, "WM_HSCROLLCLIPBOARD", G::kClipboard},
    {WM_QUERYNEWPALETTE, "WM_QUERYNEWPALETTE", G::kOther},
    {WM_PALETTEISCHANGING, "WM_PALETTEISCHANGING", G::kOther},
    {WM_PALETTECHANGED, "WM_PALETTECHANGED", G::kOther},
    {WM_HOTKEY, "WM_HOTKEY", G::kKeyboard},
    {WM_PRINT, "WM_PRINT", G::kWindow},
    {WM_PRINTCLIENT, "WM_PRINTCLIENT", G::kWindow},
    {WM_APPCOMMAND, "WM_APPCOMMAND", G::kOther},
    {WM_THEMECHANGED, "WM_THEMECHANGED", G::kOther},
    {WM_CLIPBOARDUPDATE, "WM_CLIPBOARDUPDATE", G::kClipboard},
    {WM_DWMCOMPOSITIONCHANGED, "WM_DWMCOMPOSITIONCHANGED", G::kOther},
    {WM_GETTITLEBARINFOEX, "WM_GETTITLEBARINFOEX", G::kNonClient},
    // Edit controls
    {EM_GETSEL, "EM_GETSEL", G::kOther},
    {EM_SETSEL, "EM_SETSEL", G::kOther},
    {EM_GETRECT, "EM_GETRECT", G::kOther},
    {EM_SETRECT, "EM_SETRECT", G::kOther},
    {EM_SCROLL, "EM_SCROLL", G::kOther},
    {EM_LINESCROLL, "EM_LINESCROLL", G::kOther},
    {EM_SCROLLCARET, "EM_SCROLLCARET", G::kOther},
    {EM_GETMODIFY, "EM_GETMODIFY", G::kOther},
    {EM_SETMODIFY, "EM_SETMODIFY", G::kOther},
    {EM_GETLINECOUNT, "EM_GETLINECOUNT", G::kOther},
    {EM_LINEINDEX, "EM_LINEINDEX", G::kOther},
    {EM_LINELENGTH, "EM_LINELENGTH", G::kOther},
    {EM_REPLACESEL, "EM_REPLACESEL", G::kOther},
    {EM_GETLINE, "EM_GETLINE", G::kOther},
    {EM_LIMITTEXT, "EM_LIMITTEXT", G::kOther},
    {EM_CANUNDO, "EM_CANUNDO", G::kOther},
    {EM_UNDO, "EM_UNDO", G::kOther},
    {EM_LINEFROMCHAR, "EM_LINEFROMCHAR", G::kOther},
    {EM_SETPASSWORDCHAR, "EM_SETPASSWORDCHAR", G::kOther},
    {EM_EMPTYUNDOBUFFER, "EM_EMPTYUNDOBUFFER", G::kOther},
    {EM_SETREADONLY, "EM_SETREADONLY", G::kOther},
    {EM_GETPASSWORDCHAR, "EM_GETPASSWORDCHAR", G::kOther},
    {EM_SETMARGINS, "EM_SETMARGINS", G::kOther},
    {EM_GETLIMITTEXT, "EM_GETLIMITTEXT", G::kOther},
    {EM_POSFROMCHAR, "EM_POSFROMCHAR", G::kOther},
    {EM_CHARFROMPOS, "EM_CHARFROMPOS", G::kOther},
    // Buttons
    {BM_GETCHECK, "BM_GETCHECK", G::kOther},
    {BM_SETCHECK, "BM_SETCHECK", G::kOther},
    {BM_GETSTATE, "BM_GETSTATE", G::kOther},
    {BM_SETSTATE, "BM_SETSTATE", G::kOther},
    {BM_SETSTYLE, "BM_SETSTYLE", G::kOther},
    {BM_CLICK, "BM_CLICK", G::kOther},
    {BM_GETIMAGE, "BM_GETIMAGE", G::kOther},
    {BM_SETIMAGE, "BM_SETIMAGE", G::kOther},
    // Combo boxes
    {CB_GETEDITSEL, "CB_GETEDITSEL", G::kOther},
    {CB_LIMITTEXT, "CB_LIMITTEXT", G::kOther},
    {CB_SETEDITSEL, "CB_SETEDITSEL", G::kOther},
    {CB_ADDSTRING, "CB_ADDSTRING", G::kOther},
    {CB_DELETESTRING, "CB_DELETESTRING", G::kOther},
    {CB_GETCOUNT, "CB_GETCOUNT", G::kOther},
    {CB_GETCURSEL, "CB_GETCURSEL", G::kOther},
    {CB_GETLBTEXT, "CB_GETLBTEXT", G::kOther},
    {CB_GETLBTEXTLEN, "CB_GETLBTEXTLEN", G::kOther},
    {CB_INSERTSTRING, "CB_INSERTSTRING", G::kOther},
    {CB_RESETCONTENT, "CB_RESETCONTENT", G::kOther},
    {CB_FINDSTRING, "CB_FINDSTRING", G::kOther},
    {CB_SELECTSTRING, "CB_SELECTSTRING", G::kOther},
    {CB_SETCURSEL, "CB_SETCURSEL", G::kOther},
    {CB_SHOWDROPDOWN, "CB_SHOWDROPDOWN", G::kOther},
    {CB_GETITEMDATA, "CB_GETITEMDATA", G::kOther},
    {CB_SETITEMDATA, "CB_SETITEMDATA", G::kOther},
    {CB_GETDROPPEDSTATE, "CB_GETDROPPEDSTATE", G::kOther},
    // List boxes
    {LB_ADDSTRING, "LB_ADDSTRING", G::kOther},
    {LB_INSERTSTRING, "LB_INSERTSTRING", G::kOther},
    {LB_DELETESTRING, "LB_DELETESTRING", G::kOther},
    {LB_RESETCONTENT, "LB_RESETCONTENT", G::kOther},
    {LB_SETSEL, "LB_SETSEL", G::kOther},
    {LB_SETCURSEL, "LB_SETCURSEL", G::kOther},
    {LB_GETSEL, "LB_GETSEL", G::kOther},
    {LB_GETCURSEL, "LB_GETCURSEL", G::kOther},
    {LB_GETTEXT, "LB_GETTEXT", G::kOther},
    {LB_GETTEXTLEN, "LB_GETTEXTLEN", G::kOther},
    {LB_GETCOUNT, "LB_GETCOUNT", G::kOther},
    {LB_SELECTSTRING, "LB_SELECTSTRING", G::kOther},
    {LB_GETTOPINDEX, "LB_GETTOPINDEX", G::kOther},
    {LB_FINDSTRING, "LB_FINDSTRING", G::kOther},
    {LB_GETSELCOUNT, "LB_GETSELCOUNT", G::kOther},
    {LB_SETTOPINDEX, "LB_SETTOPINDEX", G::kOther},
    {LB_GETITEMRECT, "LB_GETITEMRECT", G::kOther},
    {LB_GETITEMDATA, "LB_GETITEMDATA", G::kOther},
    {LB_SETITEMDATA, "LB_SETITEMDATA", G::kOther},
    // List views
    {LVM_GETITEMCOUNT, "LVM_GETITEMCOUNT", G::kOther},
    {LVM_DELETEITEM, "LVM_DELETEITEM", G::kOther},
    {LVM_DELETEALLITEMS, "LVM_DELETEALLITEMS", G::kOther},
    {LVM_GETNEXTITEM, "LVM_GETNEXTITEM", G::kOther},
    {LVM_GETITEMRECT, "LVM_GETITEMRECT", G::kOther},
    {LVM_ENSUREVISIBLE, "LVM_ENSUREVISIBLE", G::kOther},
    {LVM_SETITEMSTATE, "LVM_SETITEMSTATE", G::kOther},
    {LVM_GETITEMSTATE, "LVM_GETITEMSTATE", G::kOther},
    {LVM_SETEXTENDEDLISTVIEWSTYLE, "LVM_SETEXTENDEDLISTVIEWSTYLE", G::kOther},
    {LVM_GETITEMW, "LVM_GETITEMW", G::kOther},
    {LVM_SETITEMW, "LVM_SETITEMW", G::kOther},
    {LVM_INSERTITEMW, "LVM_INSERTITEMW", G::kOther},
    {LVM_INSERTCOLUMNW, "LVM_INSERTCOLUMNW", G::kOther},
    {LVM_GETITEMTEXTW, "LVM_GETITEMTEXTW", G::kOther},
    {LVM_SETITEMTEXTW, "LVM_SETITEMTEXTW", G::kOther},
    // Tree views
    {TVM_INSERTITEMW, "TVM_INSERTITEMW", G::kOther},
    {TVM_DELETEITEM, "TVM_DELETEITEM", G::kOther},
    {TVM_EXPAND, "TVM_EXPAND", G::kOther},
    {TVM_GETITEMRECT, "TVM_GETITEMRECT", G::kOther},
    {TVM_GETCOUNT, "TVM_GETCOUNT", G::kOther},
    {TVM_GETNEXTITEM, "TVM_GETNEXTITEM", G::kOther},
    {TVM_SELECTITEM, "TVM_SELECTITEM", G::kOther},
    {TVM_GETITEMW, "TVM_GETITEMW", G::kOther},
    {TVM_SETITEMW, "TVM_SETITEMW", G::kOther},
    {TVM_ENSUREVISIBLE, "TVM_ENSUREVISIBLE", G::kOther},
};

// Searches from the top and returns the first match, so the order of the rows does not affect the
// result, but a second row for the same number would never be reached. The pointer leads into the
// static table and stays valid for the whole run; null means the message has no row.
const MessageRow* RowOf(uint32_t message) {
  for (const MessageRow& row : kMessages)
    if (row.message == message) return &row;
  return nullptr;
}

}  // namespace

// The table is asked before any number range is tested, because the list-view and tree-view
// messages lie above WM_USER: LVM_GETITEMCOUNT is 0x1004 and would otherwise be named
// "WM_USER+3076". Only messages with a row can have a group other than kOther.
MessageName NameMessage(uint32_t message, const std::function<std::string(uint32_t)>& registered_name) {
  if (const MessageRow* row = RowOf(message)) return {row->name, row->group};
  // Numbers in this range are handed out by the system while it runs, so they cannot be rows and
  // need the caller's lookup. With no lookup, or an empty answer from it, the message falls
  // through both tests below and ends as hex.
  if (message >= 0xC000 && message <= 0xFFFF && registered_name) {
    const std::string name = registered_name(message);
    if (!name.empty()) return {name, G::kOther};
  }
  // WM_USER is 0x0400 and WM_APP 0x8000, so 0x0401 reads "WM_USER+1" and 0x7FFF is the last number
  // named this way. What such a message means depends on the window's class, hence the bare
  // offset.
  if (message >= WM_USER && message < WM_APP) return {"WM_USER+" + std::to_string(message - WM_USER), G::kOther};
  // Private application messages, up to 0xBFFF: 0x8005 reads "WM_APP+5".
  if (message >= WM_APP && message < 0xC000) return {"WM_APP+" + std::to_string(message - WM_APP), G::kOther};
  // What is left: system messages below WM_USER without a row, registered ones without a name, and
  // numbers above 0xFFFF.
  return {Hex(message), G::kOther};
}

// Walks kStyles and joins the names of the bits that are set, while `rest` keeps the bits not yet
// named. For 0x50010001 the result is "WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x1", the last part
// being a bit that belongs to the class.
std::string WindowStyleNames(uint32_t style) {
  std::string out;
  uint32_t rest = style;
  for (const auto& s : kStyles) {
    // Compares with the full value and not just with zero, so an entry of several bits would need
    // all of them set.
    if ((style & s.bit) != s.bit) continue;
    out += (out.empty() ? "" : " | ") + std::string(s.name);
    rest &= ~s.bit;
  }
  // The second condition is for a style of zero, which gives "0x0" instead of an empty text. When
  // names were found and no bits are left over, nothing is added.
  if (rest || out.empty()) out += (out.empty() ? "" : " | ") + Hex(rest);
  return out;
}

// The only caller of the decoders. `key_name` may be empty: it is passed on untouched, and Key
// tests it before use.
std::string DecodeParameters(const LogEntry& entry, const KeyNames& key_name) {
  const MessageRow* row = RowOf(entry.message);
  // A message without a row and a row without a decoder end the same way, with an empty text, so
  // the caller need not tell them apart.
  return row && row->decode ? row->decode(entry, key_name) : std::string();
}

}  // namespace spy
