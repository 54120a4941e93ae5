// The system's dialogs a program shows: message boxes and open or save
// dialogs, found among its windows, read and answered.
#pragma once

#include <windows.h>

#include <string>

#include "testsupport/programs.h"

namespace drive {

// Message boxes of a program: the first visible one (null after the
// time-out), its text, whether it shows an icon, and an answer to it (the
// id of a button, IDOK, IDYES, IDNO...).
HWND WaitMessageBox(const Program& program, DWORD timeout_ms = 5000);
std::wstring MessageBoxText(HWND box);
bool MessageBoxHasIcon(HWND box);
void AnswerMessageBox(HWND box, int button = IDOK);

// A program's open or save dialog, and an answer to it: the path typed as
// the file name, the file type chosen (from 1; 0 leaves it), then OK.
HWND WaitFileDialog(const Program& program, DWORD timeout_ms = 10000);
void ChooseFile(HWND dialog, const std::wstring& path, int file_type = 0);

}  // namespace drive
