// Putting a package's files over the program so that it can all be undone:
// a file that is replaced is first moved aside (renamed, so it never leaves
// its disk) into a folder of the program's own, and every file and folder
// made is noted. Paths are UTF-16, as Windows gives them; reasons for the
// user are GBK.
#pragma once

#include <string>
#include <vector>

#include "updater/install.h"

namespace updater {

// One file of the package put where it goes: it replaces a file of the
// program, or it is a new one.
struct Placing {
  std::wstring source, target;
};

class Placement {
 public:
  // For the program's folder; the folder aside is a name in it that no
  // earlier, interrupted update left behind.
  explicit Placement(const std::wstring& program_folder);

  // False, with the reason, when the file could not be put; Undo then puts
  // back what was there, with everything put before.
  bool Put(const Placing& p, std::string* reason);
  // Everything back as it was: the files put go, the files kept aside come
  // back, the folders made go, and the folder aside with them. False when a
  // file kept aside could not be moved back (the new one in its place is
  // held by another program, say): the folder aside then stays, holding it.
  bool Undo();
  // The new files stay; the old ones kept aside go.
  void Keep();

  // Where the files replaced wait until Keep or Undo.
  const std::wstring& aside_folder() const { return aside_; }

 private:
  struct Done {
    std::wstring target;
    std::wstring kept;     // where the file it replaced waits; empty for a new file
    bool written = false;  // the package's file is in its place
  };

  // The place aside for a file of the program's folder: the same path below
  // the folder aside.
  std::wstring AsidePath(const std::wstring& target) const;

  std::wstring folder_;
  std::wstring aside_;
  std::vector<Done> done_;
  std::vector<std::wstring> made_folders_;
};

// Puts the plan's files with the placement, all or nothing: on the first
// that cannot be put, everything the placement put is undone and the outcome
// names that file, and the folder aside when an old file could not be put
// back; else the files moved aside go.
InstallOutcome PlaceAll(Placement* placement, const std::vector<Placing>& plan);

}  // namespace updater
