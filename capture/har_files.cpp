#include "capture/har_files.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "capture/har_reader.h"
#include "capture/har_writer.h"
#include "core/feed.h"
#include "ui/dialogs.h"
#include "ui/files.h"

namespace capture {

namespace {

const char kHarFilter[] = "HAR 文件(*.har)|*.har|所有文件(*.*)|*.*";
const char kCannotOpen[] = "无法打开这个 HAR 文件：";

struct HarLoad {
  bool ok = false;
  HarContents contents;
  std::string error;
};

HarLoad LoadHar(const std::wstring& path) {
  HarLoad load;
  const ui::BoundedRead read = ui::ReadFileBytes(path, kHarMaxBytes);
  switch (read.outcome) {
    case ui::BoundedRead::Outcome::kTooLarge:
      load.error = kCannotOpen + std::string("文件超过 ") + std::to_string(kHarMaxBytes >> 20) + " MB";
      return load;
    case ui::BoundedRead::Outcome::kFailed:
      load.error = kCannotOpen + std::string("读不出这个文件");
      return load;
    case ui::BoundedRead::Outcome::kRead:
      break;
  }
  const ui::Bytes& bytes = read.bytes;
  load.ok = ReadHar(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &load.contents,
                    &load.error);
  return load;
}

}  // namespace

HWND HarFiles::Owner() const { return GetAncestor(form_.hwnd(), GA_ROOT); }

void HarFiles::Save() {
  if (busy_) return;
  const std::wstring path = ui::AskSaveFile(Owner(), kHarFilter, "har", "抓包.har");
  if (path.empty()) return;
  busy_ = true;
  arriving_.Hold();
  form_.RunInBackground(
      [path, records = records_.Listed()] {
        const std::string har = WriteHar(records, core::kOwnVersion);
        return ui::WriteFileBytes(path, ui::Bytes(har.begin(), har.end()));
      },
      [this, path](bool saved) {
        Done();
        if (!saved) ui::ShowMessage(Owner(), ui::Wide("无法保存这个 HAR 文件：") + path, {}, MB_OK | MB_ICONWARNING);
      });
}

void HarFiles::Open() {
  if (busy_) return;
  const std::wstring path = ui::AskOpenFile(Owner(), kHarFilter);
  if (path.empty()) return;
  busy_ = true;
  arriving_.Hold();
  form_.RunInBackground([path] { return LoadHar(path); }, [this](HarLoad load) {
    if (!load.ok) {
      Done();
      ui::ShowMessage(Owner(), load.error, {}, MB_OK | MB_ICONWARNING);
      return;
    }
    ShowLoaded(std::move(load.contents));
  });
}

// The file's records take the list's place a slice of rows at a time, as
// arriving calls do, so that a large file never holds the window.
void HarFiles::ShowLoaded(HarContents contents) {
  records_.Clear();
  auto loaded = std::make_shared<HarContents>(std::move(contents));
  auto next = std::make_shared<size_t>(0);
  form_.RunInSlices([this, loaded, next] {
    constexpr size_t kRowsASlice = 500;
    // The list repaints once a slice, not once a row.
    records_.list().SetRedraw(false);
    for (size_t end = std::min(*next + kRowsASlice, loaded->records.size()); *next < end; ++*next)
      records_.Add(std::move(loaded->records[*next]), true);
    records_.list().SetRedraw(true);
    if (*next < loaded->records.size()) return true;
    if (on_loaded) on_loaded();
    Done();
    if (loaded->skipped > 0)
      ui::ShowMessage(Owner(), "跳过了 " + std::to_string(loaded->skipped) + " 个不是 HTTP 的条目", {},
                      MB_OK | MB_ICONINFORMATION);
    return false;
  });
}

void HarFiles::Done() {
  busy_ = false;
  arriving_.Release();
}

}  // namespace capture
