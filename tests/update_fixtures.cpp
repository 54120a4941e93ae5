/*
 * Builds update packages in memory for tests and gives them the file helpers to put those on disk.
 * MakeZip writes the archive byte by byte through Put16 and Put32, and Deflate packs the entries
 * that ask for it. SignWithTestKey hashes data, signs the digest through Windows CNG and wraps the
 * result as DER with DerInteger. The functions share no changing state, so they can be called in
 * any order.
 */
#include "tests/update_fixtures.h"

#include <windows.h>
#include <bcrypt.h>
#include <zlib.h>

#include <cstring>

namespace fixture {

// A const at namespace scope is local to its source file by default; the extern declaration in the
// header is what lets other files link to it.
const char kTestPublicKeyPem[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEqOiMZbe1p0umq04wqdf6RfRrfGTa\n"
    "QCRcdBoO8m9zetC5ylmM6ZB32lAuH54Z375V7MKCGIbipqTc00dVdqeX6g==\n"
    "-----END PUBLIC KEY-----\n";

namespace {

// TEST-ONLY private key (tests/fixtures/update-test-key.pem) as X, Y and d.
const char kTestKeyX[] = "a8e88c65b7b5a74ba6ab4e30a9d7fa45f46b7c64da40245c741a0ef26f737ad0";
const char kTestKeyY[] = "b9ca598ce99077da502e1f9e19dfbe55ecc2821886e2a6a4dcd3475576a797ea";
const char kTestKeyD[] = "6645809c93c7fdd41c037bb4cc2f02632383d1e06ac6b6dd6f68af6dcc01680e";

// Turns each pair of digits into one byte, so "a8e8" gives A8 E8. A single digit left at the end
// is dropped.
std::string FromHex(const char* hex) {
  std::string out;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) out += static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16));
  return out;
}

// Low byte first, as zip stores its numbers: 20 becomes 14 00.
void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, unsigned long v) {
  Put16(s, static_cast<unsigned>(v & 0xFFFF));
  Put16(s, static_cast<unsigned>((v >> 16) & 0xFFFF));
}

std::string Deflate(const std::string& data) {
  z_stream z{};
  // Negative window bits give a raw deflate stream. Zip method 8 needs that form, without the zlib
  // header and checksum.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound is the worst-case size, so the single Z_FINISH call below has room to complete.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string DerInteger(std::string v) {
  while (v.size() > 1 && v[0] == 0 && !(static_cast<unsigned char>(v[1]) & 0x80)) v.erase(0, 1);
  // DER integers are signed, so a set top bit would read as negative: 80 becomes 00 80, while 00
  // 7F was cut to 7F above.
  if (static_cast<unsigned char>(v[0]) & 0x80) v.insert(v.begin(), '\0');
  return std::string{0x02, static_cast<char>(v.size())} + v;
}

}  // namespace

// One pass fills two strings: out gets each local header with its data, directory the matching
// central entry. The directory is appended after the last item.
std::string MakeZip(const std::vector<ZipItem>& items) {
  std::string out, directory;
  for (const auto& item : items) {
    bool folder = !item.name.empty() && item.name.back() == '/';
    std::string packed = folder || !item.deflate ? item.data : Deflate(item.data);
    unsigned method = folder || !item.deflate ? 0 : 8;
    // The checksum covers the unpacked data, whatever the method.
    unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(item.data.data()), static_cast<uInt>(item.data.size()));
    unsigned flags = item.utf8_name ? 1u << 11 : 0;
    // Taken before the local header is written, because the central entry must point at that
    // header's first byte.
    unsigned long offset = static_cast<unsigned long>(out.size());
    Put32(out, 0x04034b50);
    Put16(out, 20);
    Put16(out, flags);
    Put16(out, method);
    Put32(out, 0);  // time and date
    Put32(out, crc);
    Put32(out, static_cast<unsigned long>(packed.size()));
    Put32(out, static_cast<unsigned long>(item.data.size()));
    Put16(out, static_cast<unsigned>(item.name.size()));
    Put16(out, 0);
    out += item.name + packed;

    Put32(directory, 0x02014b50);
    Put16(directory, 20);
    Put16(directory, 20);
    Put16(directory, flags);
    Put16(directory, method);
    Put32(directory, 0);
    Put32(directory, crc);
    Put32(directory, static_cast<unsigned long>(packed.size()));
    Put32(directory, static_cast<unsigned long>(item.data.size()));
    Put16(directory, static_cast<unsigned>(item.name.size()));
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0);
    // 0x10 is the DOS directory attribute.
    Put32(directory, folder ? 0x10 : 0);
    Put32(directory, offset);
    directory += item.name;
  }
  unsigned long directory_at = static_cast<unsigned long>(out.size());
  out += directory;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<unsigned>(items.size()));
  Put16(out, static_cast<unsigned>(items.size()));
  Put32(out, static_cast<unsigned long>(directory.size()));
  Put32(out, directory_at);
  Put16(out, 0);
  return out;
}

std::string SignWithTestKey(const std::string& data) {
  BCRYPT_ALG_HANDLE sha = nullptr, ecdsa = nullptr;
  BCRYPT_KEY_HANDLE key = nullptr;
  unsigned char digest[32];
  BCryptOpenAlgorithmProvider(&sha, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
  BCRYPT_HASH_HANDLE hash = nullptr;
  BCryptCreateHash(sha, &hash, nullptr, 0, nullptr, 0, 0);
  BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(data.data())), static_cast<ULONG>(data.size()), 0);
  BCryptFinishHash(hash, digest, sizeof(digest), 0);
  BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(sha, 0);

  BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PRIVATE_P256_MAGIC, 32};
  std::string blob(reinterpret_cast<const char*>(&header), sizeof(header));
  // The import expects X, Y and d in this order right after the header, 32 bytes each.
  blob += FromHex(kTestKeyX) + FromHex(kTestKeyY) + FromHex(kTestKeyD);
  BCryptOpenAlgorithmProvider(&ecdsa, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0);
  BCryptImportKeyPair(ecdsa, nullptr, BCRYPT_ECCPRIVATE_BLOB, &key, reinterpret_cast<PUCHAR>(&blob[0]),
                      static_cast<ULONG>(blob.size()), 0);
  unsigned char raw[64];
  ULONG n = 0;
  NTSTATUS status = BCryptSignHash(key, nullptr, digest, sizeof(digest), raw, sizeof(raw), &n, 0);
  BCryptDestroyKey(key);
  BCryptCloseAlgorithmProvider(ecdsa, 0);
  // The raw signature is r and s, 32 bytes each; anything else yields an empty string.
  if (!BCRYPT_SUCCESS(status) || n != 64) return {};
  std::string body = DerInteger(std::string(reinterpret_cast<char*>(raw), 32)) +
                     DerInteger(std::string(reinterpret_cast<char*>(raw) + 32, 32));
  // One length byte is enough: each integer takes at most 2 + 33 bytes, so the body is at most 70,
  // below the 128 where DER needs a longer form.
  return std::string{0x30, static_cast<char>(body.size())} + body;
}

std::wstring UnwritableFolder() {
  const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  const DWORD sys = GetFileAttributesW(L"Z:\\sys");
  // INVALID_FILE_ATTRIBUTES has every bit set, so the directory test alone would also pass for a
  // missing path.
  if (wine && sys != INVALID_FILE_ATTRIBUTES && (sys & FILE_ATTRIBUTE_DIRECTORY)) return L"Z:\\sys";
  return {};
}

std::string ReadAll(const std::wstring& path) {
  // Full sharing lets a file be read while another process still has it open. A file that can't be
  // opened reads the same as an empty one.
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  std::string out;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(f, buffer, sizeof(buffer), &got, nullptr) && got) out.append(buffer, got);
  CloseHandle(f);
  return out;
}

bool WriteAll(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // For empty bytes the write is skipped, as CREATE_ALWAYS has already left an empty file. A short
  // write counts as failure.
  bool ok = bytes.empty() || (WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                              written == bytes.size());
  CloseHandle(f);
  return ok;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace fixture
