// The window spy's queries and the on-screen frame, apart from its window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace spy {

// What the picker's reads of control texts remember from one move to the
// next.
struct TextReads {
  // A thread that did not say a text's length in time: its windows are not
  // asked again (each question would hold the asker as long once more).
  // The picker forgets it when a new pick starts.
  DWORD silent_thread = 0;
};

// The spy page's state, owned by the page and touched only on its thread.
struct SpyState {
  HWND target = nullptr;  // SpyTarget: the window picked last
  bool frame_shown = false;
  bool detecting = false;
  // The code generator's switches, set by its radio buttons.
  bool api_way = false;      // ApiWay: the code declares what it calls
  bool special_way = false;  // SpecialWay: lower levels found by control identifier
  bool thread_suspended = false;  // the target's thread was paused from the page
  TextReads text_reads;           // the picker's, for the pick under way
};

// Handles and identifiers are shown as signed 32-bit decimal texts; a typed
// number gives back the same handle on 64-bit Windows too.
std::string HandleText(HWND hwnd);
HWND HandleFromText(const std::string& text);

// Inverts a 3-pixel frame around the window's rectangle on screen (0 means
// the state's target) and flips its frame_shown, whatever window it frames.
void ToggleFrame(SpyState& state, HWND hwnd);

// Control text as the details show it: whole below 50000 bytes, else at
// most the first 50000 bytes, never half a character, and a note with the
// count of what was left out.
// `length` is the whole text's length in bytes, as far as it is known.
std::string CapControlText(std::string text, uint64_t length);
constexpr long kContentCap = 50000;

// Reads another window's text with WM_GETTEXTLENGTH and WM_GETTEXT, waiting
// at most timeout_ms for each answer: a hung window gives an empty text.
// The length the window claims is never trusted as a size: no more than
// the cap keeps (kContentCap + 1 characters) is asked for or allocated,
// and the characters beyond what was read count one each in the note. A
// window of a thread that once did not say a text's length in time gives
// an empty text at once (`reads` remembers it). Never throws.
std::string ReadControlContent(HWND hwnd, TextReads* reads, unsigned timeout_ms = 1000);

// The cursor position relative to the window's client-area origin.
POINT MouseInClient(HWND hwnd, POINT cursor);

// The window text as a 256-byte buffer would hold it: at most 255 bytes,
// never half a character.
std::string WindowTitle(HWND hwnd);
// The class name (a 256-byte buffer holds every class name).
std::string WindowClass(HWND hwnd);

// Full path of the process's program file, asked of the process (no module
// snapshot); empty when the process cannot be asked.
std::string ProcessImagePath(DWORD pid);

// Everything the details page shows about a window, as texts.
struct WindowDetails {
  std::string handle, title, content, parent, root_owner, class_name;
  std::string screen_x, screen_y, left, top, width, height, control_id;
  std::string process_id, thread_id, path, client_x, client_y;
};

// False when hwnd is not a window. `reads` as ReadControlContent takes it.
bool DescribeWindow(HWND hwnd, POINT cursor, TextReads* reads, WindowDetails* details);

}  // namespace spy
