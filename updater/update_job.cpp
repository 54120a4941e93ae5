#include "updater/update_job.h"

#include <cmath>

#include "ui/gbk.h"

namespace update {

namespace {

bool IsArgumentByte(unsigned char c) { return c > ' ' && c != '"' && c != 0x7F; }

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Pieces between separators; empty pieces count, so "a<#>" is two fields.
std::vector<std::string> SplitAt(const std::string& text, std::string_view sep) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t at = text.find(sep); at != std::string::npos; at = text.find(sep, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + sep.size();
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

std::vector<std::string> SplitArguments(std::string_view line) {
  size_t i = 0;
  if (!line.empty() && line[0] == '"') {
    size_t close = line.find('"', 1);
    i = close == std::string_view::npos ? line.size() : close + 1;
    if (i < line.size() && line[i] == ' ') ++i;
  } else {
    size_t space = line.find(' ');
    i = space == std::string_view::npos ? line.size() : space;
  }
  std::vector<std::string> arguments;
  while (i < line.size()) {
    if (line[i] == '"') {
      size_t close = line.find('"', i + 1);
      size_t end = close == std::string_view::npos ? line.size() : close;
      arguments.emplace_back(line.substr(i + 1, end - i - 1));
      i = close == std::string_view::npos ? line.size() : close + 1;
    } else if (IsArgumentByte(static_cast<unsigned char>(line[i]))) {
      size_t start = i;
      while (i < line.size() && IsArgumentByte(static_cast<unsigned char>(line[i]))) ++i;
      arguments.emplace_back(line.substr(start, i - start));
    } else {
      ++i;
    }
  }
  return arguments;
}

ParsedJob ParseUpdateArguments(const std::vector<std::string>& arguments) {
  std::string joined;
  for (const auto& a : arguments) joined += a;
  ReplaceAll(joined, kSpaceMark, " ");
  std::vector<std::string> fields = SplitAt(joined, kFieldSeparator);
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
  if (job.download_address.compare(0, 7, "http://") != 0) {
    parsed.verdict = JobVerdict::NotHttp;
    return parsed;
  }
  job.package_kind = PackageKind(job.download_address);
  parsed.verdict = job.package_kind.empty() ? JobVerdict::UnsupportedKind : JobVerdict::Accepted;
  return parsed;
}

std::string EncodeUpdateFields(const std::vector<std::string>& fields) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) text += kFieldSeparator;
    text += fields[i];
  }
  ReplaceAll(text, " ", kSpaceMark);
  return text;
}

std::string PackageKind(std::string_view address) {
  std::string lower = ui::GbkLowerAscii(address);
  if (EndsWith(lower, ".zip")) return ".zip";
  if (EndsWith(lower, ".exe")) return ".exe";
  if (lower.find(".zip") != std::string::npos) return ".zip";
  if (lower.find(".exe") != std::string::npos) return ".exe";
  return {};
}

namespace {

// The last backslash that is a character of its own, not the second byte
// of a double-byte one.
size_t LastSeparator(std::string_view path) {
  size_t last = std::string_view::npos;
  for (size_t at = ui::GbkFind(path, "\\", 0, false); at != std::string_view::npos;
       at = ui::GbkFind(path, "\\", at + 1, false))
    last = at;
  return last;
}

}  // namespace

std::string FileNamePart(std::string_view path) {
  size_t slash = LastSeparator(path);
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DirectoryPart(std::string_view path) {
  size_t slash = LastSeparator(path);
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string TempPackagePath(const std::string& temp_root, const std::string& kind) { return temp_root + "Temp" + kind; }

std::string TempFolderPath(const std::string& temp_root) { return temp_root + "Temp"; }

int Percent(int64_t done, int64_t total) {
  if (total <= 0) return 0;
  return static_cast<int>(std::floor(static_cast<double>(done) / static_cast<double>(total) * 100.0));
}

std::string StatusText(int64_t speed, int64_t total, int64_t done) {
  return "正在更新：" + std::to_string(speed / 1000) + " KB/S 大小：" + std::to_string(total / 1000) +
         " KB 已下载：" + std::to_string(done / 1000) + " KB";
}

}  // namespace update
