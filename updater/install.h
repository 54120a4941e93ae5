// Installing a downloaded package and the small process, file and folder
// operations around it. Paths are UTF-16, as Windows gives them; texts for
// the user are GBK.
#pragma once

#include <windows.h>

#include <string>

#include "updater/update_job.h"

namespace updater {

// Ends the first process whose executable file name equals name exactly
// (case counts). False when none was ended; a program that is not running
// is no error.
bool TerminateProcessByName(const std::wstring& name);
// The id of the first process of that name, 0 when none.
DWORD ProcessIdByName(const std::wstring& name);

// Whether a file can be created in the folder (a test file is written and removed).
bool FolderIsUsable(const std::wstring& path);
// Whether the updater may change the folder: a file of a name no other check
// uses is created in it and deleted again. Under Program Files a user
// without administrator rights is refused (access denied). On false, *error
// holds the system's error code of the step that failed.
bool CanWriteFolder(const std::wstring& folder, DWORD* error = nullptr);
// Removes the folder with its contents through "scripting.FileSystemObject".
void DeleteFolder(const std::wstring& path);

// The temporary package and folder of a job.
struct TempPaths {
  std::wstring root;  // TEMP with its closing backslash
  std::wstring kind;  // package kind, empty until one is chosen
  std::wstring package() const { return TempPackagePath(root, kind); }
  std::wstring folder() const { return TempFolderPath(root); }
};
// Deletes the temporary package and the temporary folder.
void CleanTemp(const TempPaths& temp);

// What an install did: installed, or why not. Then the program is as it
// was, unless a file moved aside could not be put back: it waits in
// old_files_folder, which is kept for the user.
struct InstallOutcome {
  bool installed = false;
  std::wstring file;   // the program's file that could not be replaced, when that was it
  std::string reason;  // GBK, for the user and the log
  std::wstring old_files_folder;  // where old files wait that could not be put back; empty when none
};

// Why an install failed, on one line: "无法替换文件 <file>（<reason>）", or
// the reason alone when no file of the program was it.
std::wstring InstallFailureCause(const InstallOutcome& outcome);
// What the user is told of an install that failed: "更新失败：" with the
// cause and that the program is unchanged; when old files could not be put
// back, "更新失败，旧文件留在 <folder>" (OldFilesLeftText), then the cause
// and what to do.
std::wstring InstallFailedText(const InstallOutcome& outcome);

// Puts the package over the program, all or nothing; the updater runs it on
// a thread that is not the window's. A .exe package replaces the program's
// file; a .zip package is unpacked into the temporary folder, whose files
// then replace those directly in the program's folder, while files in its
// subfolders are added only where none of that name is there yet, and
// folders whose names begin with "." are left out. Every file that is
// replaced is first moved aside into a folder of the program's own; when any
// copy fails, every file put is taken away again and every file moved aside
// put back, and the outcome names the file. A file that cannot be put back
// (another program holds the new one) stays in the folder aside, which is
// kept and named in the outcome.
InstallOutcome InstallPackage(const UpdateJob& job, const TempPaths& temp);

// Starts a program through the shell; the result is not looked at.
void RunProgram(const std::wstring& path);

// A message box captioned "友情提醒", owned by the first visible top-level
// window of this process; returns the pressed button's identifier minus 1.
// The text may name a path of any characters.
int ShowNotice(const std::wstring& text, UINT buttons = MB_OK);
int ShowNotice(const std::string& gbk_text, UINT buttons = MB_OK);

}  // namespace updater
