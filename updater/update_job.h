// The update job: the command line Korrin starts the updater with, the kind
// of package it names, the temporary paths and the figures the window shows.
// Plain functions without windows; the command line's fields and the paths
// are UTF-16, the figures' texts GBK.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

// The seven fields of the update command line, in their order, as the
// command line gives them (UTF-16): the program path is a path of Windows
// and may hold any character.
struct UpdateJob {
  std::wstring caption;           // 1: caption of the updater window
  std::wstring link_text;         // 2: text of the hyperlink
  std::wstring link_address;      // 3: address the hyperlink opens
  std::wstring program_path;      // 4: program to stop before and start after the update
  std::wstring download_address;  // 5: the package, "http://..."
  std::wstring done_message;      // 6: shown when the package is installed; "不提示" shows none
  std::wstring restart;           // 7: "真" starts field 4 again after installing
  std::wstring package_kind;      // ".zip" or ".exe", chosen from field 5

  bool ShowsDoneMessage() const { return done_message != L"不提示"; }
  bool Restarts() const { return restart == L"真"; }
};

// How the updater treats a command line.
enum class JobVerdict {
  Accepted,
  WrongFieldCount,  // not exactly seven fields: ends silently
  NotHttp,          // field 5 does not begin with "http://": ends silently
  UnsupportedKind,  // no package kind: the notice, then the end
};

struct ParsedJob {
  JobVerdict verdict = JobVerdict::WrongFieldCount;
  UpdateJob job;  // fields 1 to 3 are set from WrongFieldCount on; all when Accepted
};

constexpr char kUnsupportedKindNotice[] = "对不起,本程序只支持zip和exe格式的下载文件";
constexpr char kNoticeCaption[] = "友情提醒";

// The job of the command line's arguments (SplitArguments of
// core/update_command.h), with its verdict.
ParsedJob ParseUpdateArguments(const std::vector<std::wstring>& arguments);

// ".zip", ".exe" or empty when the address names neither.
std::wstring PackageKind(std::wstring_view address);

// The text after the last backslash, and the text up to and including it.
std::wstring FileNamePart(std::wstring_view path);
std::wstring DirectoryPart(std::wstring_view path);

// The folder of the job's program, where the package goes: as a path, without
// the closing backslash a drive's root keeps ("C:\Program Files\Korrin",
// "D:\").
std::wstring ProgramFolder(const UpdateJob& job);
// What the updater says when it may not change that folder:
// "无法写入程序目录：<folder>，请以管理员身份运行或把程序放在可写的目录".
std::wstring CannotWriteFolderText(const std::wstring& folder);
// What the updater says when an install failed and old files of the program
// could not be put back from the folder they were moved aside into:
// "更新失败，旧文件留在 <folder>".
std::wstring OldFilesLeftText(const std::wstring& folder);

// Where the package goes: TEMP + "Temp" + kind, and the folder a .zip is
// unpacked into, TEMP + "Temp". TEMP ends with a backslash. TempFolderRoot
// alone asks the system (temp_paths.cpp); the rest is plain text work.
std::wstring TempFolderRoot();
std::wstring TempPackagePath(const std::wstring& temp_root, const std::wstring& kind);
std::wstring TempFolderPath(const std::wstring& temp_root);

// floor(done / total * 100) in double precision, 0 while the total is unknown.
int Percent(int64_t done, int64_t total);
// "正在更新：<speed> KB/S 大小：<total> KB 已下载：<done> KB", in 1000-byte kilobytes.
std::string StatusText(int64_t speed, int64_t total, int64_t done);

}  // namespace updater
