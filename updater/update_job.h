// The update job: the command line Korrin starts the updater with, the kind
// of package it names, the temporary paths and the figures the window shows.
// Plain functions on GBK text, without windows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace update {

// The seven fields of the update command line, in their order.
struct UpdateJob {
  std::string caption;           // 1: caption of the updater window
  std::string link_text;         // 2: text of the hyperlink
  std::string link_address;      // 3: address the hyperlink opens
  std::string program_path;      // 4: program to stop before and start after the update
  std::string download_address;  // 5: the package, "http://..."
  std::string done_message;      // 6: shown when the download is complete; "不提示" shows none
  std::string restart;           // 7: "真" starts field 4 again after installing
  std::string package_kind;      // ".zip" or ".exe", chosen from field 5

  bool ShowsDoneMessage() const { return done_message != "不提示"; }
  bool Restarts() const { return restart == "真"; }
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

constexpr char kFieldSeparator[] = "<#>";
constexpr char kSpaceMark[] = "<?>";
constexpr char kUnsupportedKindNotice[] = "对不起,本程序只支持zip和exe格式的下载文件";
constexpr char kNoticeCaption[] = "友情提醒";

// The arguments after the program name: a double-quoted run is one argument
// without its quotes, otherwise an argument is a run of bytes that are
// neither control characters, spaces nor double quotes.
std::vector<std::string> SplitArguments(std::string_view command_line);

// Joins the arguments, turns every "<?>" into a space, splits at "<#>" and
// checks the fields.
ParsedJob ParseUpdateArguments(const std::vector<std::string>& arguments);

// The text the main program appends after the updater's path and a space.
std::string EncodeUpdateFields(const std::vector<std::string>& fields);

// ".zip", ".exe" or empty when the address names neither.
std::string PackageKind(std::string_view address);

// The text after the last backslash, and the text up to and including it.
std::string FileNamePart(std::string_view path);
std::string DirectoryPart(std::string_view path);

// Where the package goes: TEMP + "Temp" + kind, and the folder a .zip is
// unpacked into, TEMP + "Temp". TEMP ends with a backslash. TempFolderRoot
// alone asks the system (temp_paths.cpp); the rest is plain text work.
std::string TempFolderRoot();
std::string TempPackagePath(const std::string& temp_root, const std::string& kind);
std::string TempFolderPath(const std::string& temp_root);

// floor(done / total * 100) in double precision, 0 while the total is unknown.
int Percent(int64_t done, int64_t total);
// "正在更新：<speed> KB/S 大小：<total> KB 已下载：<done> KB", in 1000-byte kilobytes.
std::string StatusText(int64_t speed, int64_t total, int64_t done);

}  // namespace update
