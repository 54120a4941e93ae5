#include "testsupport/tls_server.h"

#include <windows.h>

#include "testsupport/environment.h"

namespace drive {

std::string TlsServerPort() {
  const std::wstring port = EnvironmentValue(L"KORRIN_TLS_PORT");
  return std::string(port.begin(), port.end());  // digits
}

std::vector<std::string> TlsServerRequests() {
  // A Unix path: Wine shows the host's root as drive Z.
  std::wstring log = EnvironmentValue(L"KORRIN_TLS_LOG");
  if (log.empty()) return {};
  for (auto& c : log)
    if (c == L'/') c = L'\\';
  std::string text;
  HANDLE file = CreateFileW((L"Z:" + log).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got) text.append(buffer, got);
  CloseHandle(file);
  std::vector<std::string> requests;
  const std::string open = "<<<request\n", close = "\n>>>\n";
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    const size_t end = text.find(close, at + open.size());
    if (end == std::string::npos) break;
    requests.push_back(text.substr(at + open.size(), end - at - open.size()));
    at = end + close.size();
  }
  return requests;
}

}  // namespace drive
