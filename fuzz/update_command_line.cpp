// The updater's command line: split into arguments, joined and split into
// the seven fields, the package kind chosen from the address; and seven
// fields taken from the input come back unchanged through the encoding the
// main program writes. The command line is UTF-16: the input's bytes are
// taken two to a character.
#include "core/update_command.h"
#include "fuzz/targets.h"
#include "updater/update_job.h"

namespace {

constexpr size_t kFieldCount = 7;

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

void CheckKind(const std::wstring& address) {
  const std::wstring kind = updater::PackageKind(address);
  FUZZ_CHECK(kind.empty() || kind == L".zip" || kind == L".exe");
  if (!kind.empty()) FUZZ_CHECK(Lower(address).find(kind) != std::wstring::npos);
}

void CheckSplit(const std::wstring& line) {
  const std::vector<std::wstring> arguments = core::SplitArguments(line);
  size_t total = 0;
  for (const auto& argument : arguments) {
    FUZZ_CHECK(argument.find(L'"') == std::wstring::npos);
    FUZZ_CHECK(line.find(argument) != std::wstring::npos);
    total += argument.size();
  }
  FUZZ_CHECK(total <= line.size());

  const updater::ParsedJob parsed = updater::ParseUpdateArguments(arguments);
  const updater::UpdateJob& job = parsed.job;
  switch (parsed.verdict) {
    case updater::JobVerdict::Accepted:
      FUZZ_CHECK(job.download_address.compare(0, 7, L"http://") == 0);
      FUZZ_CHECK(job.package_kind == updater::PackageKind(job.download_address) && !job.package_kind.empty());
      break;
    case updater::JobVerdict::UnsupportedKind:
      FUZZ_CHECK(job.download_address.compare(0, 7, L"http://") == 0 && job.package_kind.empty());
      break;
    case updater::JobVerdict::NotHttp:
      FUZZ_CHECK(job.download_address.compare(0, 7, L"http://") != 0);
      break;
    case updater::JobVerdict::WrongFieldCount:
      break;
  }
}

// A field as the main program may write one: no control characters, quotes
// or angle brackets, which the command line or the marks would take apart.
std::wstring PlainField(const std::wstring& text) {
  std::wstring field;
  for (wchar_t c : text)
    if (c >= L' ' && c != 0x7F && c != L'"' && c != L'<' && c != L'>') field += c;
  return field;
}

void CheckRoundTrip(fuzz::FuzzInput& input) {
  std::vector<std::wstring> fields;
  for (size_t i = 0; i < kFieldCount; ++i) fields.push_back(PlainField(fuzz::WideText(input.Text())));
  const std::wstring line = L"\"C:\\Program Files\\Korrin\\update.exe\" " + core::EncodeUpdateFields(fields);
  const updater::ParsedJob parsed = updater::ParseUpdateArguments(core::SplitArguments(line));
  FUZZ_CHECK(parsed.verdict != updater::JobVerdict::WrongFieldCount);
  const updater::UpdateJob& job = parsed.job;
  const std::vector<std::wstring> back = {job.caption,          job.link_text,    job.link_address, job.program_path,
                                          job.download_address, job.done_message, job.restart};
  FUZZ_CHECK(back == fields);
}

}  // namespace

void FuzzUpdateCommandLine(const uint8_t* data, size_t size) {
  const std::wstring line = fuzz::WideText(std::vector<uint8_t>(data, data + size));
  CheckSplit(line);
  CheckKind(line);
  fuzz::FuzzInput input(data, size);
  CheckRoundTrip(input);
}

KORRIN_FUZZ_TARGET(update_command_line, FuzzUpdateCommandLine);
