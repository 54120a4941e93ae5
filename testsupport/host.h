// Programs of the machine the tests run on (bash, curl, python3, node),
// started from a test under Wine: Wine starts a Unix program named by its
// path on drive Z. For tests that check what we write for other tools with
// the tools themselves.
#pragma once

#include <string>

namespace drive {

// Runs the script with bash on the host, its output and errors together
// into `output`; `status` is its exit status. False when bash could not be
// started or the script did not end within the time. The script sees the
// environment Wine was started with.
bool RunOnHost(const std::string& script, std::string* output, int* status, unsigned timeout_ms = 60000);

// A host path (Unix) for a file a test writes for or with a host program:
// in the test's own folder (KORRIN_HOST_TMP, which test-env.sh makes and
// removes), else in /tmp with this process's id in its name. Tests that run
// side by side never share one.
std::string HostTempPath(const std::string& name);

// A file of the host as a Windows path (drive Z), and back.
std::wstring HostPath(const std::string& unix_path);

// Where the source tree lies on the host.
std::string HostSourceDir();

// Whether the HAR text passes the HAR 1.2 schema by har-validator on the
// host (testsupport/har_check), written meanwhile to the test's host file
// `name`; `said` gets what the validator said, or why it could not run.
bool HarValidOnHost(const std::string& har, const std::string& name, std::string* said);

}  // namespace drive
