// Installing a downloaded package and the small process, file and folder
// operations around it. Paths are GBK; window texts cross to UTF-16 in ui/.
#pragma once

#include <windows.h>

#include <string>

#include "updater/update_job.h"

namespace update {

// Ends the first process whose executable file name equals name exactly
// (case counts). False when none was ended; a program that is not running
// is no error.
bool TerminateProcessByName(const std::string& name);
// The id of the first process of that name, 0 when none.
DWORD ProcessIdByName(const std::string& name);

// Whether a file can be created in the folder (a test file is written and removed).
bool FolderIsUsable(const std::string& path);
// Copies the files of source into target (replacing existing ones when
// overwrite is set), then each subfolder whose name does not begin with "."
// without replacing anything. Runs on the updater's worker thread.
void CopyFolderTree(const std::string& source, const std::string& target, bool overwrite);
// Removes the folder with its contents through "scripting.FileSystemObject".
void DeleteFolder(const std::string& path);

// The temporary package and folder of a job.
struct TempPaths {
  std::string root;     // TEMP with its closing backslash
  std::string kind;     // package kind, empty until one is chosen
  std::string package() const { return TempPackagePath(root, kind); }
  std::string folder() const { return TempFolderPath(root); }
};
// Deletes the temporary package and the temporary folder.
void CleanTemp(const TempPaths& temp);

// Copies or unpacks the package over the program; the updater runs it on a
// thread that is not the window's. For a .zip package the result of the zip
// component (1 when every entry was written); for an .exe package 1 when the
// copy succeeded, else 0.
int InstallPackage(const UpdateJob& job, const TempPaths& temp);

// Starts a program through the shell; the result is not looked at.
void RunProgram(const std::string& path);

// A message box captioned "友情提醒", owned by the first visible top-level
// window of this process; returns the pressed button's identifier minus 1.
int ShowNotice(const std::string& text, UINT buttons = MB_OK);

}  // namespace update
