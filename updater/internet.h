// WinINet as the updater uses it: handles closed by scope, an address cut
// into its parts, a GET request that no cache answers, what a response's
// header says, and the one small fetch of the updater (the signature). The
// download engine (updater/download_engine.h) is made of these.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/handle.h"

namespace updater {

struct InternetTraits {
  static HINTERNET Invalid() { return nullptr; }
  static void Close(HINTERNET h) { InternetCloseHandle(h); }
};
using InternetHandle = ui::ScopedHandle<HINTERNET, InternetTraits>;

// An HTTP, HTTPS or FTP address in its parts.
struct InternetAddress {
  bool ftp = false;
  bool secure = false;
  std::wstring host, user, password, path;  // path with the query
  INTERNET_PORT port = 0;
};
// False for anything else, or an address without a host.
bool CrackAddress(const std::string& gbk, InternetAddress* out);

// A GET request for the address's path, never answered from a cache, with
// no cookies and no dialogs.
HINTERNET OpenGetRequest(HINTERNET connection, const InternetAddress& a);

// A header of the response as text (GBK), empty when it has none; its
// status; its Content-Length, -1 when it tells none.
std::string QueryText(HINTERNET request, DWORD what);
int QueryStatus(HINTERNET request);
int64_t QueryLength(HINTERNET request);

// Reads a small resource (a signature) whole over HTTP: what it does apart
// from the page fetcher (core::FetchPage) is to take only a 200 answer, to
// give up on one larger than max_bytes, and to wait for each step at most
// timeout_ms, with none of the page fetcher's header lines or cookies.
bool FetchSmall(const std::string& address, size_t max_bytes, int timeout_ms, std::string* body);

}  // namespace updater
