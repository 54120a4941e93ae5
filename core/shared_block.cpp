#include "core/shared_block.h"

#include <bcrypt.h>
#include <sddl.h>

#include <vector>

#include "ui/handle.h"

namespace core {

namespace {

// A SID in its string form ("S-1-5-21-..."), empty when it cannot be told.
std::wstring SidText(PSID sid) {
  LPWSTR text = nullptr;
  if (!sid || !ConvertSidToStringSidW(sid, &text)) return {};
  std::wstring result(text);
  LocalFree(text);
  return result;
}

// What the process's token says of one class of information, empty when
// it cannot be read.
std::vector<BYTE> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS what) {
  DWORD size = 0;
  GetTokenInformation(token, what, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<BYTE> buffer(size);
  if (!GetTokenInformation(token, what, buffer.data(), size, &size)) return {};
  return buffer;
}

struct TokenFacts {
  std::wstring user;       // SID text
  std::wstring integrity;  // SID text of the mandatory label
};

bool ReadTokenFacts(HANDLE process, TokenFacts* facts) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return false;
  ui::Handle token(raw);
  const std::vector<BYTE> user = TokenInformation(token.get(), TokenUser);
  if (user.empty()) return false;
  facts->user = SidText(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid);
  const std::vector<BYTE> label = TokenInformation(token.get(), TokenIntegrityLevel);
  if (!label.empty())
    facts->integrity = SidText(reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(label.data())->Label.Sid);
  return !facts->user.empty();
}

// Holds a security descriptor made from SDDL for as long as it lives; a
// null attributes pointer (the default security) when there is none.
class Security {
 public:
  explicit Security(DWORD peer_process_id) {
    const std::wstring sddl = PeerSecurity(peer_process_id);
    if (sddl.empty() || !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                              &descriptor_, nullptr))
      return;
    attributes_.nLength = sizeof(attributes_);
    attributes_.lpSecurityDescriptor = descriptor_;
    attributes_.bInheritHandle = FALSE;
  }
  ~Security() {
    if (descriptor_) LocalFree(descriptor_);
  }
  Security(const Security&) = delete;
  Security& operator=(const Security&) = delete;
  SECURITY_ATTRIBUTES* attributes() { return descriptor_ ? &attributes_ : nullptr; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace

std::wstring PeerSecurity(DWORD peer_process_id) {
  ui::Handle peer(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, peer_process_id));
  TokenFacts theirs, ours;
  if (!peer || !ReadTokenFacts(peer.get(), &theirs) || !ReadTokenFacts(GetCurrentProcess(), &ours)) return {};
  std::wstring sddl = L"D:P(A;;GA;;;" + ours.user + L")";
  if (theirs.user != ours.user) sddl += L"(A;;GA;;;" + theirs.user + L")";
  // Neither write-up nor read-up: the block holds the session token, which a
  // process of a lower level must not learn either.
  if (!theirs.integrity.empty()) sddl += L"S:(ML;;NWNR;;;" + theirs.integrity + L")";
  return sddl;
}

std::shared_ptr<SharedBlock> SharedBlock::Create(const std::wstring& name, size_t size, DWORD peer_process_id) {
  Security security(peer_process_id);
  std::shared_ptr<SharedBlock> block(new SharedBlock);
  block->mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, security.attributes(), PAGE_READWRITE, 0,
                                       static_cast<DWORD>(size), name.c_str());
  // A descriptor this system does not take (no mandatory labels, say) must
  // not cost the feature: the default security then.
  if (!block->mapping_ && security.attributes())
    block->mapping_ =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size), name.c_str());
  if (!block->mapping_) return nullptr;
  block->view_ = MapViewOfFile(block->mapping_, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, size);
  if (!block->view_) return nullptr;
  return block;
}

SharedBlock::~SharedBlock() {
  if (view_) UnmapViewOfFile(view_);
  if (mapping_) CloseHandle(mapping_);
}

HANDLE CreatePeerEvent(const std::wstring& name, DWORD peer_process_id) {
  Security security(peer_process_id);
  HANDLE event = CreateEventW(security.attributes(), FALSE, FALSE, name.c_str());
  if (!event && security.attributes()) event = CreateEventW(nullptr, FALSE, FALSE, name.c_str());
  return event;
}

uint64_t NewSessionToken() {
  uint64_t token = 0;
  while (token == 0) {
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&token), sizeof(token),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      // Never seen; a token from the clock still tells sessions apart.
      LARGE_INTEGER now;
      QueryPerformanceCounter(&now);
      token = static_cast<uint64_t>(now.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 32);
    }
  }
  return token;
}

}  // namespace core
