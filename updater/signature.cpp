/*
 * Decides whether a package file belongs to a detached signature and a public key, using CNG.
 * VerifyPackage brings the key, the signature and the file's digest into the raw forms CNG takes,
 * then makes one verify call. The helpers report failure as an empty result, and VerifyPackage
 * turns the first empty one into its verdict, so the file is hashed only after the key and
 * signature have parsed.
 */
#include "updater/signature.h"

#include <windows.h>
#include <bcrypt.h>
#include <wincrypt.h>

#include <cstring>
#include <vector>

#include "ui/handle.h"

namespace updater {

namespace {

// SubjectPublicKeyInfo of an uncompressed P-256 key up to the point: the
// algorithm id-ecPublicKey with the curve prime256v1, a 66-byte bit string.
const unsigned char kP256KeyInfoPrefix[] = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48, 0xce,
                                            0x3d, 0x02, 0x01, 0x06, 0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d,
                                            0x03, 0x01, 0x07, 0x03, 0x42, 0x00, 0x04};

// CNG has a different closing function for each kind of handle, hence a traits type for each.
struct AlgorithmTraits {
  static BCRYPT_ALG_HANDLE Invalid() { return nullptr; }
  static void Close(BCRYPT_ALG_HANDLE h) { BCryptCloseAlgorithmProvider(h, 0); }
};
struct KeyTraits {
  static BCRYPT_KEY_HANDLE Invalid() { return nullptr; }
  static void Close(BCRYPT_KEY_HANDLE h) { BCryptDestroyKey(h); }
};
struct HashTraits {
  static BCRYPT_HASH_HANDLE Invalid() { return nullptr; }
  static void Close(BCRYPT_HASH_HANDLE h) { BCryptDestroyHash(h); }
};
using Algorithm = ui::ScopedHandle<BCRYPT_ALG_HANDLE, AlgorithmTraits>;
using Key = ui::ScopedHandle<BCRYPT_KEY_HANDLE, KeyTraits>;
using Hash = ui::ScopedHandle<BCRYPT_HASH_HANDLE, HashTraits>;

// A failed open gives the null handle that AlgorithmTraits calls invalid, so callers test the
// result with !.
Algorithm OpenAlgorithm(const wchar_t* name) {
  BCRYPT_ALG_HANDLE h = nullptr;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&h, name, nullptr, 0))) h = nullptr;
  return Algorithm(h);
}

}  // namespace

ui::Bytes ParsePublicKeyPem(const std::string& pem) {
  DWORD n = 0;
  // Called without a buffer, this only reports the decoded size; the second call below fills the
  // buffer.
  if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &n,
                            nullptr, nullptr))
    return {};
  ui::Bytes der(n);
  if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &n,
                            nullptr, nullptr))
    return {};
  // The second call sets n to the bytes really written, and the exact size test below relies on
  // it.
  der.resize(n);
  const size_t prefix = sizeof(kP256KeyInfoPrefix);
  // Size and prefix must both match: 27 prefix bytes and 2 * 32 for the point make 91. The size is
  // tested first, so memcmp never reads past a short key.
  if (der.size() != prefix + 2 * kP256CoordinateBytes || std::memcmp(der.data(), kP256KeyInfoPrefix, prefix) != 0) return {};
  return ui::Bytes(der.begin() + prefix, der.end());
}

ui::Bytes HashFile(const std::wstring& path) {
  // Sharing only for reading keeps others from opening the file for writing while it is hashed.
  ui::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  Algorithm sha = OpenAlgorithm(BCRYPT_SHA256_ALGORITHM);
  if (!file || !sha) return {};
  BCRYPT_HASH_HANDLE h = nullptr;
  if (!BCRYPT_SUCCESS(BCryptCreateHash(sha.get(), &h, nullptr, 0, nullptr, 0, 0))) return {};
  // Declared after the provider, so it is destroyed before the provider closes.
  Hash hash(h);
  std::vector<unsigned char> buffer(256 * 1024);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return {};
    // Zero bytes from a successful read is the end of the file. An empty file therefore still gets
    // a digest and does not count as unreadable.
    if (!got) break;
    if (!BCRYPT_SUCCESS(BCryptHashData(hash.get(), buffer.data(), got, 0))) return {};
  }
  // BCryptFinishHash wants exactly the digest's length, 32 bytes for SHA-256.
  ui::Bytes digest(32);
  if (!BCRYPT_SUCCESS(BCryptFinishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0))) return {};
  return digest;
}

SignatureCheck VerifyPackage(const std::wstring& package_path, const ui::Bytes& signature_der,
                             const std::string& public_key_pem) {
  ui::Bytes point = ParsePublicKeyPem(public_key_pem);
  if (point.empty()) return SignatureCheck::NoKey;
  ui::Bytes signature = SignatureFromDer(signature_der);
  if (signature.empty()) return SignatureCheck::BadSignature;
  ui::Bytes digest = HashFile(package_path);
  // HashFile is also empty when the SHA-256 provider cannot be opened or hashing fails, so this
  // verdict covers those cases too.
  if (digest.empty()) return SignatureCheck::NoPackage;

  Algorithm ecdsa = OpenAlgorithm(BCRYPT_ECDSA_P256_ALGORITHM);
  if (!ecdsa) return SignatureCheck::NoKey;
  // The import takes one block: the header with its magic and coordinate size, then X and Y
  // without a gap. That is 8 + 64 = 72 bytes.
  ui::Bytes blob(sizeof(BCRYPT_ECCKEY_BLOB));
  BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, static_cast<ULONG>(kP256CoordinateBytes)};
  std::memcpy(blob.data(), &header, sizeof(header));
  blob.insert(blob.end(), point.begin(), point.end());
  BCRYPT_KEY_HANDLE k = nullptr;
  if (!BCRYPT_SUCCESS(BCryptImportKeyPair(ecdsa.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, &k, blob.data(),
                                          static_cast<ULONG>(blob.size()), 0)))
    return SignatureCheck::NoKey;
  Key key(k);
  NTSTATUS status = BCryptVerifySignature(key.get(), nullptr, digest.data(), static_cast<ULONG>(digest.size()),
                                          signature.data(), static_cast<ULONG>(signature.size()), 0);
  // Any failure status, not just a wrong signature, ends as Mismatch, so only a successful check
  // gives Verified.
  return BCRYPT_SUCCESS(status) ? SignatureCheck::Verified : SignatureCheck::Mismatch;
}

}  // namespace updater
