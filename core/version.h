// The program's version, in one place for the code (core::kOwnVersion, which
// the update check compares with the feed's) and for the resource compiler
// (the programs' version resources, core/version_info.rc). Only preprocessor
// definitions, so windres can include it.
#pragma once

// As the feed writes it and the user reads it.
#define KORRIN_VERSION_TEXT "1.08"
// The same version as the four numbers of a version resource.
#define KORRIN_VERSION_NUMBERS 1,8,0,0
