// Release signatures: a package is installed only when its detached
// signature verifies against the maker's public key, a file beside
// update.exe. The scheme is ECDSA on the P-256 curve over SHA-256, what
// `openssl dgst -sha256 -sign` makes with an EC key (scripts/sign-release.sh);
// Windows checks it natively through CNG.
#pragma once

#include <cstddef>
#include <string>

#include "ui/text.h"

namespace updater {

// Bytes of one P-256 coordinate, and of each half of a signature.
constexpr size_t kP256CoordinateBytes = 32;

// The key file's name in the program directory.
constexpr wchar_t kPublicKeyFile[] = L"update.pub";
// The signature of a package lies at its address followed by this.
constexpr wchar_t kSignatureSuffix[] = L".sig";

enum class SignatureCheck {
  Verified,
  NoKey,          // the key file is missing or holds no P-256 public key
  BadSignature,   // the signature is missing or not a DER ECDSA signature
  NoPackage,      // the package cannot be read
  Mismatch,       // the signature does not belong to this package and key
};

// The 64 bytes X || Y of a P-256 key from a PEM "PUBLIC KEY" text
// (SubjectPublicKeyInfo); empty when the text holds no such key.
ui::Bytes ParsePublicKeyPem(const std::string& pem);
// The 64 bytes r || s of a DER ECDSA-Sig-Value; empty when malformed.
// Plain C++ (signature_der.cpp): the signature file is outside data.
ui::Bytes SignatureFromDer(const ui::Bytes& der);
// SHA-256 of a file read piece by piece; empty when it cannot be read.
ui::Bytes HashFile(const std::wstring& path);

SignatureCheck VerifyPackage(const std::wstring& package_path, const ui::Bytes& signature_der,
                             const std::string& public_key_pem);

}  // namespace updater
