#include "testsupport/host.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "testsupport/driver.h"
#include "ui/files.h"

namespace drive {

namespace {

std::string ReadAll(const std::wstring& path) {
  const ui::Bytes bytes = ui::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::wstring HostPath(const std::string& unix_path) {
  std::wstring path = L"Z:" + ToWide(unix_path);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

std::string HostSourceDir() { return KORRIN_HOST_SOURCE_DIR; }

std::string HostTempPath(const std::string& name) {
  char dir[1024];
  const DWORD length = GetEnvironmentVariableA("KORRIN_HOST_TMP", dir, sizeof(dir));
  if (length > 0 && length < sizeof(dir)) return std::string(dir, length) + "/" + name;
  return "/tmp/korrin-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

bool HarValidOnHost(const std::string& har, const std::string& name, std::string* said) {
  const std::string file = HostTempPath(name);
  if (!ui::WriteFileBytes(HostPath(file), ui::Bytes(har.begin(), har.end()))) {
    *said = "the file could not be written: " + file;
    return false;
  }
  int status = -1;
  const bool ran = RunOnHost("node " + HostSourceDir() + "/testsupport/har_check/validate.js " + file, said, &status);
  DeleteFileW(HostPath(file).c_str());
  if (!ran) *said = "the validator did not run: " + *said;
  return ran && status == 0 && said->find(": valid") != std::string::npos;
}

bool RunOnHost(const std::string& script, std::string* output, int* status, unsigned timeout_ms) {
  static int runs = 0;
  const std::string base = HostTempPath("host-" + std::to_string(++runs));
  const std::string out = base + ".out", done = base + ".done";
  // Wine does not wait for a Unix program's end nor tell its exit code:
  // the script says both in a file of its own, written last.
  const std::string whole = "( " + script + "\n) >" + out + " 2>&1\necho $? >" + done + ".part\nmv " + done + ".part " +
                            done + "\n";
  if (!ui::WriteFileBytes(HostPath(base + ".sh"), ui::Bytes(whole.begin(), whole.end()))) return false;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  std::wstring command = L"bash " + ToWide(base) + L".sh";
  if (!CreateProcessW(L"Z:\\bin\\bash", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  const bool ended = WaitUntil([&] { return ui::FileExists(HostPath(done)); }, timeout_ms);
  *output = ReadAll(HostPath(out));
  *status = ended ? std::atoi(ReadAll(HostPath(done)).c_str()) : -1;
  for (const std::string& f : {base + ".sh", out, done}) DeleteFileW(HostPath(f).c_str());
  return ended;
}

}  // namespace drive
