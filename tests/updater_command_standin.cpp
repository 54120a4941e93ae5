// A stand-in for update.exe in the update check's tests: writes the command
// line it was started with (UTF-16, as the system hands it over) to
// command_line.txt beside itself and ends.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring file(path, n);
  file = file.substr(0, file.rfind(L'\\') + 1) + L"command_line.txt";
  const std::wstring command = GetCommandLineW();
  HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(out, command.data(), static_cast<DWORD>(command.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(out);
  return 0;
}
