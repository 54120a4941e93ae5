// The programs running now, as the capture's chooser lists them, and what
// one of them is before the capture tries to go into it: its name and
// architecture, the title of a window it shows, whether it may be entered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

struct RunningProcess {
  int32_t id = 0;
  std::string name;   // GBK: its program's file name ("client.exe")
  int bits = 0;       // 32 or 64; 0 when it cannot be told (it may not be opened)
  std::string title;  // GBK: the title of its first visible top-level window; empty when it shows none
};

// Every running process but Korrin itself, by name (letter case ignored),
// then by id.
std::vector<RunningProcess> ListRunningProcesses();

enum class ProcessCheck {
  kRunning,        // may be tried
  kNoSuchProcess,  // no process has the id now (it may have ended)
  kSystem,         // the system's own (the idle process, the system): no program to capture
  kNoAccess,       // it may not even be asked about: another user's, or at a higher integrity level
};
// What the id is now, and (for kRunning) what `out` says of it.
ProcessCheck CheckProcess(int32_t id, RunningProcess* out);
// What the user is told of a check that is not kRunning (GBK), after
// "无法抓取 ...：".
std::string ProcessCheckMessage(ProcessCheck check, int32_t id);

}  // namespace capture
