// Drives the real programs from a test process: copies the staged program
// directory into a fresh folder, starts a program there, finds its controls
// by name (the "ControlName" window property) and works them with real
// input. One header for all of it; each part is a header of its own.
#pragma once

#include "testsupport/controls.h"     // controls found by name, read and set
#include "testsupport/dialogs.h"      // message boxes, open and save dialogs
#include "testsupport/environment.h"  // what the test's environment says
#include "testsupport/input.h"        // real mouse and keyboard input, the focus
#include "testsupport/programs.h"     // program folders, started programs, their windows
#include "testsupport/screen.h"       // rectangles, pixels, screenshots, the screen's DPI
#include "testsupport/tls_server.h"   // the loopback HTTPS server beside a test
#include "testsupport/waiting.h"      // waiting for what must come; markers for what must not
