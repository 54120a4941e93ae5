// Inputs the fuzzers once failed on, kept in fuzz/regressions/<target>/, and
// the seed corpus of fuzz/corpus/<target>/, run through the same target
// bodies the fuzzers use. A failed check or a crash ends the program with
// the input's path on stderr. The folder comes from KORRIN_FUZZ_REGRESSIONS
// (the corpus lies beside it); the native build has it compiled in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/trampoline.h"
#include "fuzz/targets.h"
#include "updater/zip_archive.h"

namespace {

namespace fs = std::filesystem;

fs::path RegressionsFolder() {
  if (const char* folder = std::getenv("KORRIN_FUZZ_REGRESSIONS")) return fs::path(folder);
#ifdef KORRIN_FUZZ_REGRESSIONS_DEFAULT
  return fs::path(KORRIN_FUZZ_REGRESSIONS_DEFAULT);
#else
  return {};
#endif
}

fs::path CorpusFolder() { return RegressionsFolder().parent_path() / "corpus"; }

const fuzz::FuzzTarget* FindTarget(const std::string& name) {
  for (const auto& target : fuzz::FuzzTargets()) {
    if (target.name == name) return &target;
  }
  return nullptr;
}

std::vector<fs::path> Sorted(const fs::path& folder) {
  std::vector<fs::path> paths;
  std::error_code error;
  for (const auto& item : fs::directory_iterator(folder, error)) paths.push_back(item.path());
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs every file of every target folder below root; returns how many ran.
size_t RunAll(const fs::path& root) {
  size_t ran = 0;
  for (const auto& folder : Sorted(root)) {
    if (!fs::is_directory(folder)) continue;
    const fuzz::FuzzTarget* target = FindTarget(folder.filename().string());
    EXPECT_NE(target, nullptr) << folder.string() << " names no fuzz target";
    if (!target) continue;
    for (const auto& file : Sorted(folder)) {
      if (!fs::is_regular_file(file)) continue;
      const std::vector<uint8_t> bytes = ReadBytes(file);
      // Said before the run: a crash ends the program without a report.
      std::fprintf(stderr, "running %s\n", file.string().c_str());
      std::fflush(stderr);
      target->run(bytes.data(), bytes.size());
      ++ran;
    }
  }
  return ran;
}

TEST(FuzzRegressions, EveryKeptInputRunsCleanThroughItsTarget) {
  ASSERT_TRUE(fs::is_directory(RegressionsFolder())) << "KORRIN_FUZZ_REGRESSIONS names no folder";
  EXPECT_GT(RunAll(RegressionsFolder()), 0u);
}

TEST(FuzzRegressions, EverySeedRunsCleanThroughItsTarget) {
  ASSERT_TRUE(fs::is_directory(CorpusFolder())) << CorpusFolder().string();
  EXPECT_GT(RunAll(CorpusFolder()), 0u);
}

TEST(FuzzRegressions, EveryTargetHasSeedsToStartFrom) {
  ASSERT_FALSE(fuzz::FuzzTargets().empty());
  for (const auto& target : fuzz::FuzzTargets()) {
    const fs::path folder = CorpusFolder() / target.name;
    EXPECT_FALSE(Sorted(folder).empty()) << target.name << " has no seeds in " << folder.string();
  }
}

// The zip target's first finding, pinned to its result: an entry whose
// deflate stream holds more than its stated size. Unpacking used to write
// the stream out whole, however long; it stops at the size now.
TEST(FuzzRegressions, AZipEntryThatInflatesPastItsSizeIsDamagedData) {
  const std::vector<uint8_t> bytes = ReadBytes(RegressionsFolder() / "zip" / "inflates_past_its_size");
  const ui::Bytes archive(bytes.begin(), bytes.end());
  std::vector<updater::ZipEntry> entries;
  ASSERT_TRUE(updater::ReadZipDirectory(archive, &entries));
  ASSERT_EQ(entries.size(), 1u);
  ui::Bytes content;
  EXPECT_EQ(updater::ExtractZipEntry(archive, entries[0], &content), updater::kZipBadData);
  EXPECT_LE(content.size(), entries[0].size);
}

// The x86 target's finding: a short conditional jump behind twelve segment
// prefixes is 14 bytes; its rel32 form would be 18, past the 15 bytes the
// processor runs. Such a start is refused rather than moved.
TEST(FuzzRegressions, AShortBranchThatWouldGrowPast15BytesIsNotMoved) {
  std::vector<uint8_t> code(12, 0x26);  // es
  code.insert(code.end(), {0x77, 0x00, 0x90, 0x90});  // ja +0, nop, nop
  core::TrampolineResult result;
  EXPECT_FALSE(core::BuildTrampoline(code.data(), code.size(), 0x77001000, 0x10000, false, &result));
  // Behind nine prefixes it still fits: 9 + 6 = 15 bytes.
  const std::vector<uint8_t> fits(code.begin() + 3, code.end());
  EXPECT_TRUE(core::BuildTrampoline(fits.data(), fits.size(), 0x77001000, 0x10000, false, &result));
}

}  // namespace
