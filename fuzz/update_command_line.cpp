// The updater's command line: split into arguments, joined and split into
// the seven fields, the package kind chosen from the address; and seven
// fields taken from the input come back unchanged through the encoding the
// main program writes.
#include "fuzz/targets.h"
#include "ui/gbk.h"
#include "updater/update_job.h"

namespace {

constexpr size_t kFieldCount = 7;

void CheckKind(const std::string& address) {
  const std::string kind = update::PackageKind(address);
  FUZZ_CHECK(kind.empty() || kind == ".zip" || kind == ".exe");
  if (!kind.empty()) FUZZ_CHECK(ui::GbkLowerAscii(address).find(kind) != std::string::npos);
}

void CheckSplit(const std::string& line) {
  const std::vector<std::string> arguments = update::SplitArguments(line);
  size_t total = 0;
  for (const auto& argument : arguments) {
    FUZZ_CHECK(argument.find('"') == std::string::npos);
    FUZZ_CHECK(line.find(argument) != std::string::npos);
    total += argument.size();
  }
  FUZZ_CHECK(total <= line.size());

  const update::ParsedJob parsed = update::ParseUpdateArguments(arguments);
  const update::UpdateJob& job = parsed.job;
  switch (parsed.verdict) {
    case update::JobVerdict::Accepted:
      FUZZ_CHECK(job.download_address.compare(0, 7, "http://") == 0);
      FUZZ_CHECK(job.package_kind == update::PackageKind(job.download_address) && !job.package_kind.empty());
      break;
    case update::JobVerdict::UnsupportedKind:
      FUZZ_CHECK(job.download_address.compare(0, 7, "http://") == 0 && job.package_kind.empty());
      break;
    case update::JobVerdict::NotHttp:
      FUZZ_CHECK(job.download_address.compare(0, 7, "http://") != 0);
      break;
    case update::JobVerdict::WrongFieldCount:
      break;
  }
}

// A field as the main program may write one: no control characters, quotes
// or angle brackets, which the command line or the marks would take apart.
std::string PlainField(const std::string& text) {
  std::string field;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= ' ' && b != 0x7F && c != '"' && c != '<' && c != '>') field += c;
  }
  return field;
}

void CheckRoundTrip(fuzz::FuzzInput& input) {
  std::vector<std::string> fields;
  for (size_t i = 0; i < kFieldCount; ++i) fields.push_back(PlainField(input.Text()));
  const std::string line = "\"C:\\Program Files\\Korrin\\update.exe\" " + update::EncodeUpdateFields(fields);
  const update::ParsedJob parsed = update::ParseUpdateArguments(update::SplitArguments(line));
  FUZZ_CHECK(parsed.verdict != update::JobVerdict::WrongFieldCount);
  const update::UpdateJob& job = parsed.job;
  const std::vector<std::string> back = {job.caption,          job.link_text,    job.link_address, job.program_path,
                                         job.download_address, job.done_message, job.restart};
  FUZZ_CHECK(back == fields);
}

}  // namespace

void FuzzUpdateCommandLine(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  CheckSplit(line);
  CheckKind(line);
  fuzz::FuzzInput input(data, size);
  CheckRoundTrip(input);
}

KORRIN_FUZZ_TARGET(update_command_line, FuzzUpdateCommandLine);
