// The mojibake repair's rate on the garbled texts of the tests' table
// (tests/mojibake_cases.h), beside a library-based repair's on the same
// texts: charset-normalizer, from Debian, run on the host
// (bench/mojibake_library_repair.py). Prints both, chain by chain, the
// texts ours did not read back, how it did where the wrong readings lost
// bytes, and how many texts that are not garbled it left as they were
// (translations of Debian's tools, bench/mojibake_plain_texts.py).
//   cd build/x86_64 && ./wine-run.sh bench/mojibake_bench.exe
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "testsupport/host.h"
#include "tests/mojibake_cases.h"
#include "ui/files.h"
#include "ui/text.h"

namespace {

std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

std::string JsonString(const std::wstring& text) {
  std::string out = "\"";
  for (wchar_t c : text) {
    char escaped[8];
    if (c == L'"' || c == L'\\' || c < 0x20 || c >= 0x7F) {
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The strings of a JSON file the host wrote (UTF-8), in order, whatever
// lists hold them.
std::vector<std::wstring> ReadRepairs(const std::string& json) {
  const std::wstring text = ui::WideFromUtf8(json);
  std::vector<std::wstring> repairs;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'"') continue;
    std::wstring value;
    for (++i; i < text.size() && text[i] != L'"'; ++i) {
      if (text[i] != L'\\') {
        value += text[i];
        continue;
      }
      const wchar_t e = text[++i];
      if (e == L'u') {
        value += static_cast<wchar_t>(std::stoul(text.substr(i + 1, 4), nullptr, 16));
        i += 4;
      } else {
        value += e == L'n' ? L'\n' : e == L'r' ? L'\r' : e == L't' ? L'\t' : e;
      }
    }
    repairs.push_back(value);
  }
  return repairs;
}

struct Tally {
  int cases = 0, ours = 0, library = 0;
};

void Print(const char* name, const Tally& t) {
  std::printf("%-44s %4d   %4d %5.1f%%   %4d %5.1f%%\n", name, t.cases, t.ours, 100.0 * t.ours / t.cases, t.library,
              100.0 * t.library / t.cases);
}

}  // namespace

int main() {
  const std::vector<mojibake_cases::Case> all = mojibake_cases::AllCases();
  std::vector<const mojibake_cases::Case*> lossless;
  for (const auto& c : all)
    if (c.lossless) lossless.push_back(&c);

  std::string json = "[";
  for (const auto* c : lossless) json += (json.size() > 1 ? "," : "") + JsonString(c->garbled);
  json += "]";
  const std::string in = drive::HostTempPath("mojibake-in.json"), out = drive::HostTempPath("mojibake-out.json");
  ui::WriteFileBytes(drive::HostPath(in), ui::Bytes(json.begin(), json.end()));
  std::string output;
  int status = -1;
  const bool ran = drive::RunOnHost("/usr/bin/python3 " + drive::HostSourceDir() + "/bench/mojibake_library_repair.py " +
                                        in + " " + out,
                                    &output, &status, 600000);
  const ui::Bytes answer = ui::ReadFileBytes(drive::HostPath(out));
  const std::vector<std::wstring> library = ReadRepairs(std::string(answer.begin(), answer.end()));
  if (!ran || status != 0 || library.size() != lossless.size())
    std::printf("charset-normalizer did not answer (status %d): %s\n", status, output.c_str());

  std::map<std::string, Tally> by_chain;
  Tally total, single;
  double seconds = 0;
  for (size_t i = 0; i < lossless.size(); ++i) {
    const auto& c = *lossless[i];
    const auto start = std::chrono::steady_clock::now();
    const tools::MojibakeRepair repair = tools::RepairMojibake(U16(c.garbled));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool ours = repair.repaired && repair.text == U16(c.original) && repair.chain == c.named;
    const bool theirs = i < library.size() && library[i] == c.original;
    Tally& t = by_chain[mojibake_cases::ChainText(c.chain)];
    for (Tally* each : {&t, &total, c.chain.size() == 1 ? &single : nullptr}) {
      if (!each) continue;
      ++each->cases;
      each->ours += ours;
      each->library += theirs;
    }
    if (!ours)
      std::printf("not read back: %s | %s -> %s (%s)\n", mojibake_cases::ChainText(c.chain).c_str(),
                  ui::Utf8(c.garbled).c_str(), ui::Utf8(std::wstring(repair.text.begin(), repair.text.end())).c_str(),
                  mojibake_cases::ChainText(repair.chain).c_str());
  }
  int lossy = 0, exact_lossy = 0, told = 0;
  for (const auto& c : all) {
    if (c.lossless) continue;
    ++lossy;
    const tools::MojibakeRepair repair = tools::RepairMojibake(U16(c.garbled));
    if (repair.text == U16(c.original))
      ++exact_lossy;
    else
      told += repair.lost + repair.replacement_characters + repair.replacement_runs + repair.lost_question_marks > 0;
  }

  // Texts that are not garbled, by language.
  const std::string plain = drive::HostTempPath("mojibake-plain.json");
  drive::RunOnHost("/usr/bin/python3 " + drive::HostSourceDir() + "/bench/mojibake_plain_texts.py " + plain, &output,
                   &status, 600000);
  const ui::Bytes plain_json = ui::ReadFileBytes(drive::HostPath(plain));
  const std::vector<std::wstring> pairs = ReadRepairs(std::string(plain_json.begin(), plain_json.end()));
  std::map<std::wstring, std::pair<int, int>> left;  // language: texts, left as they were
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    auto& [texts, kept] = left[pairs[i]];
    ++texts;
    kept += !tools::RepairMojibake(U16(pairs[i + 1])).repaired;
  }

  std::printf("\nGarbled texts read back exactly (text and chain for ours, text for the library's):\n");
  std::printf("%-44s %4s   %11s   %11s\n", "chain", "n", "Korrin", "charset-n.");
  for (const auto& [name, tally] : by_chain) Print(name.c_str(), tally);
  Print("one wrong reading", single);
  Print("all", total);
  std::printf("\nOurs: %.2f ms a text on average.\n", 1000.0 * seconds / total.cases);
  std::printf("Texts whose wrong readings lost bytes: %d; ours read %d back exactly and told the loss in %d of the rest.\n",
              lossy, exact_lossy, told);
  std::printf("\nTexts not garbled that ours left as they were:\n");
  for (const auto& [language, counts] : left)
    std::printf("  %-6s %4d of %4d\n", ui::Utf8(language).c_str(), counts.second, counts.first);
  return 0;
}
