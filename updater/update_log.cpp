/*
 * Adds a line to the log by reading the whole file, dropping its oldest lines and writing it all
 * back.
 */
#include "updater/update_log.h"

#include <windows.h>

#include <deque>

#include "ui/files.h"
#include "ui/text.h"

namespace updater {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

std::wstring Now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  wchar_t text[32];
  swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return text;
}

}  // namespace

void UpdateLog::Write(const std::string& gbk_line) { Write(ui::Wide(gbk_line)); }

void UpdateLog::Write(const std::wstring& line) {
  // Held from the read to the write, or two threads could each rewrite the file without the
  // other's line.
  std::lock_guard<std::mutex> lock(mutex_);
  const ui::Bytes old = ui::ReadFileBytes(path_);
  std::string text(old.begin(), old.end());
  // Removed here because one mark is put in front again when the file is rewritten.
  if (text.compare(0, 3, kByteOrderMark) == 0) text.erase(0, 3);
  // Each entry keeps its own line break. The oldest go until 299 remain, so the new line makes
  // 300.
  std::deque<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start + (end < text.size() ? 1 : 0)));
    start = end + 1;
  }
  while (lines.size() >= kKeptLines) lines.pop_front();
  std::string out = kByteOrderMark;
  for (const std::string& l : lines) out += l;
  out += ui::Utf8(Now() + L"  " + line) + "\r\n";
  ui::WriteFileBytes(path_, ui::Bytes(out.begin(), out.end()));
}

}  // namespace updater
