#include "updater/update_job.h"

#include <cmath>

#include "core/update_command.h"

namespace updater {

namespace {

bool EndsWith(std::wstring_view text, std::wstring_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

ParsedJob ParseUpdateArguments(const std::vector<std::wstring>& arguments) {
  const std::vector<std::wstring> fields = core::DecodeUpdateFields(arguments);
  ParsedJob parsed;
  if (fields.size() != 7) return parsed;
  UpdateJob& job = parsed.job;
  job.caption = fields[0];
  job.link_text = fields[1];
  job.link_address = fields[2];
  job.program_path = fields[3];
  job.download_address = fields[4];
  job.done_message = fields[5];
  job.restart = fields[6];
  if (job.download_address.compare(0, 7, L"http://") != 0) {
    parsed.verdict = JobVerdict::NotHttp;
    return parsed;
  }
  job.package_kind = PackageKind(job.download_address);
  parsed.verdict = job.package_kind.empty() ? JobVerdict::UnsupportedKind : JobVerdict::Accepted;
  return parsed;
}

std::wstring PackageKind(std::wstring_view address) {
  std::wstring lower(address);
  // Only ASCII letters are folded, so the result does not depend on the locale.
  for (wchar_t& c : lower)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  // An ending outweighs a match further in: "/a.zip/b.exe" is .exe. The search below catches
  // addresses with a query, such as "/a.zip?v=1", and tries .zip first.
  if (EndsWith(lower, L".zip")) return L".zip";
  if (EndsWith(lower, L".exe")) return L".exe";
  if (lower.find(L".zip") != std::wstring::npos) return L".zip";
  if (lower.find(L".exe") != std::wstring::npos) return L".exe";
  return {};
}

std::wstring FileNamePart(std::wstring_view path) {
  const size_t slash = path.find_last_of(L'\\');
  return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

std::wstring DirectoryPart(std::wstring_view path) {
  const size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, slash + 1));
}

std::wstring ProgramFolder(const UpdateJob& job) {
  std::wstring folder = DirectoryPart(job.program_path);
  // "C:\App\" becomes "C:\App", but "D:\" stays, since "D:" alone means the current folder of that
  // drive. The size test keeps the look at the second-last character in range.
  if (folder.size() > 1 && folder.back() == L'\\' && folder[folder.size() - 2] != L':') folder.pop_back();
  return folder;
}

std::wstring CannotWriteFolderText(const std::wstring& folder) {
  return L"无法写入程序目录：" + folder + L"，请以管理员身份运行或把程序放在可写的目录";
}

std::wstring OldFilesLeftText(const std::wstring& folder) { return L"更新失败，旧文件留在 " + folder; }

std::wstring TempPackagePath(const std::wstring& temp_root, const std::wstring& kind) {
  return temp_root + L"Temp" + kind;
}

std::wstring TempFolderPath(const std::wstring& temp_root) { return temp_root + L"Temp"; }

int Percent(int64_t done, int64_t total) {
  if (total <= 0) return 0;
  // Rounded down, so 999 of 1000 bytes shows 99.
  return static_cast<int>(std::floor(static_cast<double>(done) / static_cast<double>(total) * 100.0));
}

std::string StatusText(int64_t speed, int64_t total, int64_t done) {
  // Integer division drops the remainder: 1999 bytes show as 1 KB.
  return "正在更新：" + std::to_string(speed / 1000) + " KB/S 大小：" + std::to_string(total / 1000) +
         " KB 已下载：" + std::to_string(done / 1000) + " KB";
}

}  // namespace updater
