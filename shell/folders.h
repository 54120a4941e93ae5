// Folder operations of the main program.
#pragma once

#include <string>

// Makes sure a folder exists, creating every missing level. Returns 0 when it
// already existed, 1 when this call made it, 255 on an empty path or a level
// that cannot be created; in that case the first folder this call created is
// removed again with everything in it.
int EnsureFolder(std::string path);
