// What the two halves of tests/http_client.cpp share.
#pragma once

#include <windows.h>

#include <string>

struct Target {
  bool https = false;
  std::wstring host;
  unsigned short port = 80;
};
// "http://127.0.0.1:8080" or "https://localhost:8443".
Target Parse(const std::wstring& address);
extern std::wstring g_address;

// A request through WinINet, its answer read to the end; false when it failed.
bool SendWinInet(const wchar_t* method, const std::wstring& path, const char* body, const wchar_t* headers);
