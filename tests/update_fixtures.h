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

// Whole-file helpers with wide paths.
std::string ReadAll(const std::wstring& path);
bool WriteAll(const std::wstring& path, const std::string& bytes);
bool Exists(const std::wstring& path);

}  // namespace fixture
