// Reading the skin: Start.ini names the skin file, the skin file names the
// skin folder and the image of each skin key. Paths are glued exactly as
// written: program directory + value, skin folder + file name, with no
// separator inserted.
#pragma once

#include <string>

#include "shell/app_state.h"

struct SkinPaths {
  std::string skin_file;
  std::string skin_folder;
};

SkinPaths SkinPathsFor(const std::string& program_directory);
SkinImages LoadSkin(const std::string& program_directory);
