// What the test's environment says: the variables CTest and test-env.sh
// set for it (KORRIN_STAGE, KORRIN_SHOTS, KORRIN_TLS_PORT, ...).
#pragma once

#include <string>

namespace drive {

// The value of the variable in this process's environment; empty when it is
// not set (or longer than any of ours).
std::wstring EnvironmentValue(const wchar_t* name);

}  // namespace drive
