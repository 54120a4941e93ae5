// Waiting in a test: for what must come, and for a marker that shows that
// something did not.
//
// A test never shows that something did not happen by waiting a while: a
// fault that comes late passes any wait. It sends a marker: a later event
// down the same ordered way as the one under test, whose own trace must
// come. Once the marker's trace is there, anything the earlier event would
// have left is there too, and the test checks that it is not. These ways
// keep their order:
// - the messages one thread sends to a window, each taken before the next
//   is sent (a capture provider's or the message log's batches to Korrin);
// - the messages posted to one thread, in the order posted;
// - one thread's input, in the order given; and what the handler of an
//   input posts to its own thread comes before that thread's next input;
// - the bytes of one connection.
// Nothing orders two threads or processes, a worker (RunInBackground), a
// timer or painting against anything; a message sent to a thread overtakes
// the messages posted to it and its input, and a posted one overtakes
// input, so a round trip with SendMessage shows nothing of either.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace drive {

// Polls until the condition holds; false after the time-out. The test's own
// windows keep working meanwhile.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms = 5000);

// Sends the marker and waits until its trace is there (`arrived`); a
// failure naming `what` when it does not come in time. `send` may be empty
// when the program's own later event is the marker.
::testing::AssertionResult MarkerArrived(const std::string& what, const std::function<void()>& send,
                                         const std::function<bool()>& arrived, DWORD timeout_ms = 15000);

// The same with real input on one window thread. The event under test
// went to `after`; the marker, `input`, must reach `marker`, a window of the
// same thread, else the result is a failure: threads keep no order between
// them. Once its effect shows, the handlers of the input given before have
// run, with what they posted to the thread.
::testing::AssertionResult InputMarkerArrived(HWND after, HWND marker, const std::function<void()>& input,
                                              const std::function<bool()>& arrived, DWORD timeout_ms = 15000);

// Three pauses of 20 ms, each with the test's own messages handled and a
// round trip to the window (WM_NULL, sent): paces real input as a user
// gives it. It shows nothing of what the window has done, and is never how
// a test shows that something did not happen.
void PauseAndPing(HWND hwnd);

}  // namespace drive
