// Inline hooks in this process: the start of a function is replaced by a
// jump to a hook, and the hook reaches the original through a trampoline.
#pragma once

#include <vector>

namespace core {

struct InlineHook {
  void* function;  // to hook
  void* hook;      // what runs instead
  void** original; // receives the trampoline: calling it runs the function
};

// Installs every hook or none: trampolines are built first (next to the
// functions, so moved code still reaches what it addresses), then the
// process's other threads are held while the jumps are written, never while
// one of them is inside the bytes being replaced (a thread whose place
// cannot be read counts as inside), and nothing is allocated while any is
// held. A function whose first instructions cannot be moved safely (a call
// among them, say) makes the whole group fail, and so does one whose code
// cannot be made writable: the patches written before it are put back
// while the threads are still held. A group that fails leaves every
// function as it was and every `original` null.
bool InstallInlineHooks(const std::vector<InlineHook>& hooks);

}  // namespace core
