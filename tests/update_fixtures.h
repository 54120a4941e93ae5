// What the updater tests build their packages with: zip archives written
// here, and signatures made with the test-only key of tests/fixtures.
#pragma once

#include <string>
#include <vector>

namespace fixture {

// TEST-ONLY key (tests/fixtures/update-test-key.pub); never a release key.
extern const char kTestPublicKeyPem[];

struct ZipItem {
  std::string name;      // stored as given ("sub/b.txt", "..\\x.txt", "dir/")
  std::string data;
  bool deflate = true;
  bool utf8_name = false;
};
// A zip archive holding the items, in their order.
std::string MakeZip(const std::vector<ZipItem>& items);

// A DER ECDSA P-256 SHA-256 signature of data with the test-only key.
std::string SignWithTestKey(const std::string& data);

// A folder in which this process may not make files, empty where none is
// known. Under Wine, run as root as CI runs it, no folder of our own can be
// made to refuse: the read-only attribute never stopped new files in a
// folder (on Windows neither), and root passes a `chmod 555` on the host
// folder. The root of sysfs, Z:\sys, refuses everyone, root included
// (EACCES, which Wine reports as access denied), as a folder under Program
// Files refuses a user without administrator rights on Windows.
std::wstring UnwritableFolder();

// Whole-file helpers with wide paths.
std::string ReadAll(const std::wstring& path);
bool WriteAll(const std::wstring& path, const std::string& bytes);
bool Exists(const std::wstring& path);

}  // namespace fixture
