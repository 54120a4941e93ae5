// The updater's workings without its window: the command line, package
// kinds, figures, the zip component, signatures, the folder operations and
// the download engine against a loopback server.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <mutex>
#include <variant>
#include <vector>

#include "core/folders.h"
#include "core/update_command.h"
#include "testsupport/driver.h"
#include "testsupport/http_server.h"
#include "tests/update_fixtures.h"
#include "ui/files.h"
#include "ui/handle.h"
#include "ui/text.h"
#include "updater/download_engine.h"
#include "updater/internet.h"
#include "updater/install.h"
#include "updater/placement.h"
#include "updater/signature.h"
#include "updater/update_job.h"
#include "updater/zip_reader.h"

namespace {

using updater::JobVerdict;

// A fresh folder in the temporary folder, removed afterwards. Its name holds
// characters that GBK has not (ö, 한글), as a user's temporary folder may.
class TempDir {
 public:
  // The process id keeps test programs running side by side apart, and the counter keeps folders
  // within one run apart. The static counter goes up with each construction, so two TempDir
  // objects in one test get different paths.
  TempDir() {
    static int counter = 0;
    // No separator goes between the two parts because the temporary root already ends in a
    // backslash, which the PathParts test checks.
    path_ = updater::TempFolderRoot() + L"updcore J\u00f6rg-\ud55c\uae00 " + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(++counter);
    // Process ids are reused, so a run that was ended before its destructors ran may have left a
    // folder of this very name. It has to go before the folder is made, or old files would show up
    // in the test.
    ui::RemoveFolderTree(path_);
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  // Removal happens when the object goes out of scope, so a test has to close its own file handles
  // before that. Windows does not delete a file held open without sharing.
  ~TempDir() { ui::RemoveFolderTree(path_); }
  // A path below the folder; the relative part is GBK text.
  std::wstring operator/(const std::string& relative) const { return path_ + L"\\" + ui::Wide(relative); }
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

// ASSERT_TRUE needs a function returning void and leaves just that function. When a write fails
// the test is marked as failed, but the calling test goes on with its next line.
void Put(const std::wstring& path, const std::string& bytes) {
  ASSERT_TRUE(fixture::WriteAll(path, bytes)) << ui::Utf8(path);
}
std::string Get(const std::wstring& path) { return fixture::ReadAll(path); }
bool Exists(const std::wstring& path) { return fixture::Exists(path); }

// The seven fields in the order the parser expects them: caption, link text, link address, program
// path, download address, done message, restart text. Tests change them by index, so the order
// matters. The program path and the download address hold spaces on purpose, to put the encoding
// to work.
const std::vector<std::wstring> kFields = {L"Korrin自动更新程序", L"如果更新不了,请直接到官方下载,点击进入",
                                           L"http://example.invalid/", L"C:\\Program Files\\Korrin\\Korrin.exe",
                                           L"http://127.0.0.1/new version.zip", L"更新完成", L"真"};

// Takes a whole command line, the program's own name included, through the same two steps:
// splitting drops that name, and parsing then judges the fields that remain.
updater::ParsedJob ParseLine(const std::wstring& line) { return updater::ParseUpdateArguments(core::SplitArguments(line)); }

// ---- Command line

TEST(UpdateCommandLine, FieldsComeBackThroughTheEncodingSpacesIncluded) {
  // The program path is quoted and has a space of its own, so the split has to skip the quoted
  // name before it reaches the fields.
  std::wstring line = L"\"C:\\Program Files\\Korrin\\update.exe\" " + core::EncodeUpdateFields(kFields);
  // The text searched for is five characters long, so adding 5 starts the second search at the
  // first encoded character. Spaces in the program's path are thereby left out of the check.
  EXPECT_EQ(line.find(L' ', line.find(L"exe\" ") + 5), std::wstring::npos) << "no space survives the encoding";
  updater::ParsedJob parsed = ParseLine(line);
  ASSERT_EQ(parsed.verdict, JobVerdict::Accepted);
  EXPECT_EQ(parsed.job.caption, kFields[0]);
  EXPECT_EQ(parsed.job.link_text, kFields[1]);
  EXPECT_EQ(parsed.job.link_address, kFields[2]);
  EXPECT_EQ(parsed.job.program_path, kFields[3]);
  EXPECT_EQ(parsed.job.download_address, kFields[4]);
  EXPECT_EQ(parsed.job.done_message, kFields[5]);
  EXPECT_TRUE(parsed.job.Restarts());
  EXPECT_TRUE(parsed.job.ShowsDoneMessage());
  EXPECT_EQ(parsed.job.package_kind, L".zip");
}

// Pins the splitting rules. The program's name is dropped, quoted or not, even when text follows
// its closing quote directly. Spaces, tabs and the control character 1 separate arguments. A quote
// in the middle of a word starts or ends an argument, so a"b c"d gives three, and an unclosed
// quote runs to the end of the line. The literal with \x01 is written in two parts because the c
// after it would otherwise be read as another hex digit.
TEST(UpdateCommandLine, ArgumentSplitTable) {
  struct Case {
    const wchar_t* line;
    std::vector<std::wstring> arguments;
  } cases[] = {
      {L"\"C:\\a b\\update.exe\" x<#>y", {L"x<#>y"}},
      {L"\"C:\\a b\\update.exe\"x", {L"x"}},
      {L"update.exe one two", {L"one", L"two"}},
      {L"update.exe", {}},
      {L"update.exe a\"b c\"d", {L"a", L"b c", L"d"}},
      {L"update.exe a\tb\x01" L"c", {L"a", L"b", L"c"}},
      {L"update.exe \"unclosed quote", {L"unclosed quote"}},
      {L"update.exe 中文<?>字段", {L"中文<?>字段"}},
      {L"update.exe C:\\Users\\J\u00f6rg\\\ud55c\uae00", {L"C:\\Users\\J\u00f6rg\\\ud55c\uae00"}},
  };
  for (const auto& c : cases) EXPECT_EQ(core::SplitArguments(c.line), c.arguments) << ui::Utf8(c.line);
}

TEST(UpdateCommandLine, VerdictTable) {
  // Changes one field in a copy, so kFields stays whole for the other rows and tests.
  auto fields_with = [](size_t index, const std::wstring& value) {
    auto f = kFields;
    f[index] = value;
    return f;
  };
  // One field too few and one too many: the count has to be exactly seven, and surplus fields are
  // not ignored.
  auto six = kFields;
  six.pop_back();
  auto eight = kFields;
  eight.push_back(L"多余");
  struct Case {
    std::vector<std::wstring> fields;
    JobVerdict verdict;
  } cases[] = {
      {kFields, JobVerdict::Accepted},
      {six, JobVerdict::WrongFieldCount},
      {eight, JobVerdict::WrongFieldCount},
      {{}, JobVerdict::WrongFieldCount},
      {fields_with(4, L"https://127.0.0.1/new.zip"), JobVerdict::NotHttp},
      {fields_with(4, L"HTTP://127.0.0.1/new.zip"), JobVerdict::NotHttp},
      // "<?>" turns back into a space, so the address begins with one.
      {fields_with(4, L" http://127.0.0.1/new.zip"), JobVerdict::NotHttp},
      {fields_with(4, L"http://127.0.0.1/download"), JobVerdict::UnsupportedKind},
      {fields_with(4, L"ftp://127.0.0.1/new.zip"), JobVerdict::NotHttp},
  };
  for (const auto& c : cases) {
    std::wstring line = L"update.exe " + core::EncodeUpdateFields(c.fields);
    EXPECT_EQ(ParseLine(line).verdict, c.verdict) << ui::Utf8(line);
  }
}

// A quote also delimits arguments, so it cannot travel inside a field. The marks vanish, but the
// text around them stays joined in its field: the verdict is still Accepted, which needs exactly
// seven fields.
TEST(UpdateCommandLine, ADoubleQuoteInAFieldIsLost) {
  auto fields = kFields;
  fields[0] = L"Korrin\"自动\"更新";
  fields[5] = L"更新\"完成";
  updater::ParsedJob parsed = ParseLine(L"update.exe " + core::EncodeUpdateFields(fields));
  ASSERT_EQ(parsed.verdict, JobVerdict::Accepted);
  EXPECT_EQ(parsed.job.caption, L"Korrin自动更新");
  EXPECT_EQ(parsed.job.done_message, L"更新完成");
}

// The encoding writes a space as <?> and has no escape for that mark, so a field that already
// holds the mark does not come back unchanged. The other two fields show values that turn off the
// done message and the restart.
TEST(UpdateCommandLine, LiteralSpaceMarkComesBackAsASpaceAndOtherRestartTextsDoNotRestart) {
  auto fields = kFields;
  fields[0] = L"a<?>b";
  fields[5] = L"不提示";
  fields[6] = L"假";
  updater::ParsedJob parsed = ParseLine(L"update.exe " + core::EncodeUpdateFields(fields));
  ASSERT_EQ(parsed.verdict, JobVerdict::Accepted);
  EXPECT_EQ(parsed.job.caption, L"a b");
  EXPECT_FALSE(parsed.job.ShowsDoneMessage());
  EXPECT_FALSE(parsed.job.Restarts());
}

TEST(UpdateCommandLine, PackageKindTable) {
  struct Case {
    const wchar_t* address;
    const wchar_t* kind;
  } cases[] = {
      {L"http://h/new.zip", L".zip"},
      {L"http://h/NEW.ZIP", L".zip"},
      {L"http://h/new.Exe", L".exe"},
      {L"http://h/get.php?file=new.exe&v=2", L".exe"},
      {L"http://h/new.zip?v=2", L".zip"},
      {L"http://h/a.zip/b.exe", L".exe"},
      {L"http://h/a.exe/b.php?x.zip", L".zip"},
      {L"http://h/更新包.ZIP", L".zip"},
      {L"http://h/download", L""},
      {L"http://h/zip", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(updater::PackageKind(c.address), c.kind) << ui::Utf8(c.address);
}

TEST(UpdateCommandLine, PathParts) {
  // The directory part keeps its closing backslash, so joining it to the file name gives the path
  // again. A bare file name has an empty directory part.
  EXPECT_EQ(updater::FileNamePart(L"C:\\Korrin\\Korrin.exe"), L"Korrin.exe");
  EXPECT_EQ(updater::DirectoryPart(L"C:\\Korrin\\Korrin.exe"), L"C:\\Korrin\\");
  EXPECT_EQ(updater::FileNamePart(L"Korrin.exe"), L"Korrin.exe");
  EXPECT_EQ(updater::DirectoryPart(L"Korrin.exe"), L"");
  // "乗" is 81 5C in GBK; as UTF-16 it is one character, not a separator.
  EXPECT_EQ(updater::FileNamePart(L"C:\\J\u00f6rg\\K乗.exe"), L"K乗.exe");
  EXPECT_EQ(updater::DirectoryPart(L"C:\\J\u00f6rg\\K乗.exe"), L"C:\\J\u00f6rg\\");
  // ProgramFolder drops the closing backslash except at the root of a drive. There it has to stay,
  // since on Windows D: without it means the current folder of that drive, not its root.
  struct Folder {
    const wchar_t* program;
    const wchar_t* folder;
  } folders[] = {
      {L"C:\\Program Files\\Korrin\\Korrin.exe", L"C:\\Program Files\\Korrin"},
      {L"D:\\Korrin.exe", L"D:\\"},
      {L"\\\\server\\share\\Korrin.exe", L"\\\\server\\share"},
      {L"C:\\J\u00f6rg\\K乗.exe", L"C:\\J\u00f6rg"},
  };
  for (const auto& f : folders) {
    updater::UpdateJob job;
    job.program_path = f.program;
    EXPECT_EQ(updater::ProgramFolder(job), f.folder) << ui::Utf8(f.program);
  }
  EXPECT_EQ(updater::CannotWriteFolderText(L"C:\\Program Files\\Korrin"),
            L"无法写入程序目录：C:\\Program Files\\Korrin，请以管理员身份运行或把程序放在可写的目录");
  std::wstring root = updater::TempFolderRoot();
  ASSERT_FALSE(root.empty());
  // Callers append names straight to the root, as in the two checks below, so the closing
  // backslash is a precondition for building these paths.
  EXPECT_EQ(root.back(), L'\\');
  EXPECT_EQ(updater::TempPackagePath(root, L".zip"), root + L"Temp.zip");
  EXPECT_EQ(updater::TempFolderPath(root), root + L"Temp");
}

// ---- Figures

TEST(UpdateFigures, PercentAndStatusTable) {
  // In double precision 29 / 100 is slightly below 0.29, so times 100 it is about
  // 28.999999999999996 and is cut to 28. Multiplying first would give 29 and fail here.
  EXPECT_EQ(updater::Percent(29, 100), 28) << "divide, then multiply, in double precision";
  EXPECT_EQ(updater::Percent(0, 0), 0);
  // A total of zero, or -1 for an unknown size, gives 0 and so avoids a division by zero or a
  // negative figure.
  EXPECT_EQ(updater::Percent(500, 0), 0);
  EXPECT_EQ(updater::Percent(500, -1), 0);
  EXPECT_EQ(updater::Percent(1, 3), 33);
  EXPECT_EQ(updater::Percent(100, 100), 100);
  // Both figures are beyond the range of a 32-bit integer, so this fails if a size is narrowed on
  // the way.
  EXPECT_EQ(updater::Percent(3000000000LL, 4000000000LL), 75);
  // The speed is divided by 1024 but the sizes by 1000, and both are cut, not rounded: 20480 gives
  // 20 KB/S, 1234567 gives 1234 KB and 999 gives 0 KB. The arguments are speed, size and
  // downloaded bytes, in that order.
  EXPECT_EQ(updater::StatusText(0, 1234567, 0), "正在更新：0 KB/S 大小：1234 KB 已下载：0 KB");
  EXPECT_EQ(updater::StatusText(20480, 1000, 999), "正在更新：20 KB/S 大小：1 KB 已下载：0 KB");
}

// ---- Zip component

TEST(ZipComponent, WritesEveryEntryBelowTheTarget) {
  TempDir dir;
  // A large entry with varied content, so that a block lost, repeated or misplaced while unpacking
  // shows up in the comparison, which a run of equal bytes would hide.
  std::string big(300000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 5);
  // In an item the third value false stores the data without compressing it, and the fourth marks
  // the name as UTF-8. The set thus mixes both storage methods with both name encodings, and holds
  // folder entries as well as a file whose folder sub/deep has no entry of its own.
  Put(dir / "p.zip", fixture::MakeZip({{"a.txt", "new a"},
                                       {"sub/", ""},
                                       {"sub/b.txt", "new b", false},
                                       {"sub/deep/big.bin", big},
                                       {"朶.txt", "gbk name with a 0x5C second byte"},
                                       {u8"utf8名.txt", "utf-8 name", true, true},
                                       {u8"J\u00f6rg\ud55c\uae00.txt", "a name GBK has not", true, true},
                                       {"empty/", ""}}));
  // The folder out does not exist yet, so unpacking has to create the target as well as the
  // folders below it.
  ASSERT_EQ(updater::UnpackZip(dir / "p.zip", dir / "out"), updater::kZipDone);
  EXPECT_EQ(Get(dir / "out\\a.txt"), "new a");
  EXPECT_EQ(Get(dir / "out\\sub\\b.txt"), "new b");
  EXPECT_EQ(Get(dir / "out\\sub\\deep\\big.bin"), big);
  EXPECT_EQ(Get(dir / "out\\朶.txt"), "gbk name with a 0x5C second byte");
  EXPECT_EQ(Get(dir / "out\\utf8名.txt"), "utf-8 name");
  // The path is joined by hand because operator/ takes GBK text, which cannot hold these
  // characters.
  EXPECT_EQ(Get(dir.path() + L"\\out\\J\u00f6rg\ud55c\uae00.txt"), "a name GBK has not");
  EXPECT_TRUE(Exists(dir / "out\\empty"));
}

TEST(ZipComponent, RefusesNamesThatLeaveTheTargetAndWritesNothing) {
  // Covers parent steps with either slash, a path that ends on the target itself, rooted paths, a
  // drive with and without a slash, a colon that would name a file stream, and an empty name.
  const char* unsafe[] = {"../x.txt",   "..\\x.txt", "sub/../../x.txt", "sub/..", "/abs.txt",
                          "\\abs.txt",  "C:\\x.txt", "c:x.txt",         "a.txt:stream", ""};
  for (const char* name : unsafe) {
    TempDir dir;
    // The harmless entry comes first on purpose. If names were checked one at a time during
    // writing, first.txt would already be on disk when the bad name is met, so this proves that
    // the names are checked before the first write.
    Put(dir / "p.zip", fixture::MakeZip({{"first.txt", "written before the bad entry?"}, {name, "evil"}}));
    // The target lies two levels down, so a name that climbs one level would land in out, still
    // inside the test's folder, where the checks below can find it.
    EXPECT_EQ(updater::UnpackZip(dir / "p.zip", dir / "out\\in"), updater::kZipUnsafeName) << name;
    EXPECT_FALSE(Exists(dir / "out\\in\\first.txt")) << name;
    EXPECT_FALSE(Exists(dir / "out\\x.txt")) << name;
    EXPECT_FALSE(Exists(dir / "x.txt")) << name;
  }
  // A part is refused when it is exactly two dots. A single dot, or two dots at the start or end
  // of a longer name, is harmless.
  EXPECT_TRUE(updater::IsSafeEntryName("a\\.\\b.txt"));
  EXPECT_TRUE(updater::IsSafeEntryName("..a\\b..\\c"));
}

TEST(ZipComponent, DamagedArchivesAreNotDone) {
  TempDir dir;
  std::string good = fixture::MakeZip({{"a.txt", "stored content", false}});
  std::string bad_crc = good;
  // A local zip header has 30 fixed bytes and the name a.txt adds 5, so index 35 is the first byte
  // of content. The flip turns s into S: the length stays right and just the checksum can tell.
  bad_crc[30 + 5] ^= 0x20;  // a byte of the stored data
  Put(dir / "crc.zip", bad_crc);
  EXPECT_EQ(updater::UnpackZip(dir / "crc.zip", dir / "o1"), updater::kZipBadData);

  std::string deflated = fixture::MakeZip({{"a.txt", std::string(5000, 'x')}});
  std::string bad_stream = deflated;
  // In a deflate stream the lowest bit of the first byte marks the last block and the next two
  // bits give the block type. 0xFF sets both type bits, a reserved value, so decoding has to fail
  // at the very start.
  bad_stream[30 + 5] = '\xFF';
  bad_stream[30 + 6] = '\xFF';
  Put(dir / "stream.zip", bad_stream);
  // The exact code is left open: the check asks for a value below kZipUnreadable, so the numeric
  // order of the result codes is part of what this test relies on.
  EXPECT_LT(updater::UnpackZip(dir / "stream.zip", dir / "o2"), updater::kZipUnreadable);

  // The record that closes a zip is at least 22 bytes long. Cutting 10 leaves it incomplete, so
  // the archive cannot be opened, with the same result as for a file that is no zip or is missing.
  Put(dir / "cut.zip", good.substr(0, good.size() - 10));
  EXPECT_EQ(updater::UnpackZip(dir / "cut.zip", dir / "o3"), updater::kZipUnreadable);
  Put(dir / "none.zip", "not a zip at all");
  EXPECT_EQ(updater::UnpackZip(dir / "none.zip", dir / "o4"), updater::kZipUnreadable);
  EXPECT_EQ(updater::UnpackZip(dir / "missing.zip", dir / "o5"), updater::kZipUnreadable);
}

// ---- Signatures

// Made by scripts/sign-release.sh with the test-only key over kSample.
const char kSample[] = "Korrin release signature sample\n";
// The signature belongs to the exact bytes of kSample, its line break included. A change to that
// text makes this table useless until it is signed again.
const unsigned char kSampleSignature[] = {
    0x30, 0x44, 0x02, 0x20, 0x43, 0xc5, 0x88, 0x17, 0x5c, 0x22, 0x64, 0xd5, 0x37, 0x74, 0x99, 0xc3, 0x5f, 0x5e,
    0x90, 0x3b, 0x8e, 0xc9, 0xed, 0xac, 0x42, 0x70, 0x48, 0x47, 0x38, 0xf6, 0x16, 0xef, 0x0b, 0x32, 0x84, 0x21,
    0x02, 0x20, 0x3c, 0x37, 0xaa, 0xfd, 0xb1, 0xde, 0x09, 0xb4, 0x68, 0x65, 0xb2, 0x69, 0xe8, 0x9a, 0xcc, 0xaa,
    0x83, 0x01, 0xbb, 0xfe, 0xf9, 0x04, 0xf8, 0xa5, 0x87, 0x4e, 0xee, 0x1e, 0x5a, 0x9f, 0x7a, 0x13};

ui::Bytes B(const std::string& s) { return ui::Bytes(s.begin(), s.end()); }

TEST(PackageSignature, AnOpensslSignatureFromTheReleaseScriptVerifies) {
  TempDir dir;
  // The array turns into a string up to its terminating zero, so the file holds the text without
  // that zero, as it was signed.
  Put(dir / "sample.txt", kSample);
  ui::Bytes sig(std::begin(kSampleSignature), std::end(kSampleSignature));
  EXPECT_EQ(updater::VerifyPackage(dir / "sample.txt", sig, fixture::kTestPublicKeyPem), updater::SignatureCheck::Verified);
}

TEST(PackageSignature, OnlyTheRightPackageKeyAndSignaturePass) {
  TempDir dir;
  std::string package = fixture::MakeZip({{"a.txt", "content"}});
  Put(dir / "p.zip", package);
  std::string tampered = package;
  // One flipped bit leaves the size the same, so the check depends on the content alone.
  tampered[tampered.size() / 2] ^= 1;
  Put(dir / "tampered.zip", tampered);
  ui::Bytes good = B(fixture::SignWithTestKey(package));
  ASSERT_FALSE(good.empty());
  // A well-formed key that did not sign the package. It has to give Mismatch, whereas a key that
  // cannot be read gives NoKey, and the table below keeps the two apart.
  ui::Bytes release_key = ui::ReadFileBytes(drive::StageDir() + L"\\update.pub");
  ASSERT_FALSE(release_key.empty()) << "the release public key is staged beside update.exe";
  ui::Bytes flipped = good;
  // In a DER signature the outer header and the first integer's header take 4 bytes, so index 10
  // lies within the first number. The structure stays readable and the result is Mismatch, not
  // BadSignature.
  flipped[10] ^= 1;

  using updater::SignatureCheck;
  struct Case {
    const char* what;
    std::wstring package;
    ui::Bytes signature;
    std::string key;
    SignatureCheck expected;
  } cases[] = {
      {"signed package", dir / "p.zip", good, fixture::kTestPublicKeyPem, SignatureCheck::Verified},
      {"tampered package", dir / "tampered.zip", good, fixture::kTestPublicKeyPem, SignatureCheck::Mismatch},
      {"another key", dir / "p.zip", good, std::string(release_key.begin(), release_key.end()), SignatureCheck::Mismatch},
      {"altered signature", dir / "p.zip", flipped, fixture::kTestPublicKeyPem, SignatureCheck::Mismatch},
      {"no signature", dir / "p.zip", {}, fixture::kTestPublicKeyPem, SignatureCheck::BadSignature},
      {"an error page as signature", dir / "p.zip", B("<html>404</html>"), fixture::kTestPublicKeyPem,
       SignatureCheck::BadSignature},
      {"no key", dir / "p.zip", good, "", SignatureCheck::NoKey},
      {"not a P-256 key", dir / "p.zip", good, "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n",
       SignatureCheck::NoKey},
      {"no package", dir / "missing.zip", good, fixture::kTestPublicKeyPem, SignatureCheck::NoPackage},
  };
  // The results tell the causes apart: BadSignature for bytes that are no signature at all, NoKey
  // for an empty or unusable key, NoPackage for a missing file, and Mismatch when the parts can be
  // read but do not belong together.
  for (const auto& c : cases) EXPECT_EQ(updater::VerifyPackage(c.package, c.signature, c.key), c.expected) << c.what;
}

// DER writes integers with varying lengths, while the raw form is two fields of exactly 32 bytes.
// The declared length 0x44 is 68: 2 + 33 bytes for r and 2 + 31 for s.
TEST(PackageSignature, DerIntegersArePaddedAndStripped) {
  // r with a leading zero byte (33 bytes), s of 31 bytes.
  ui::Bytes der = {0x30, 0x44, 0x02, 0x21, 0x00};
  // These 32 bytes start with 0x80. DER integers are signed, so a number with its top bit set
  // needs the zero byte put before it above, and the conversion has to strip that byte again.
  for (int i = 0; i < 32; ++i) der.push_back(static_cast<unsigned char>(0x80 + i));
  der.push_back(0x02);
  der.push_back(31);
  for (int i = 0; i < 31; ++i) der.push_back(static_cast<unsigned char>(i + 1));
  ui::Bytes raw = updater::SignatureFromDer(der);
  ASSERT_EQ(raw.size(), 64u);
  EXPECT_EQ(raw[0], 0x80);
  // s has 31 bytes, so a zero is put in front of it and its first byte, 1, moves to index 33.
  // Padding at the end instead would change the number.
  EXPECT_EQ(raw[32], 0x00);
  EXPECT_EQ(raw[33], 0x01);
  EXPECT_EQ(raw[63], 31);
  // 0x45 announces 69 bytes where 68 follow. The result is empty, not a partly filled signature.
  der[1] = 0x45;  // a length that does not fit
  EXPECT_TRUE(updater::SignatureFromDer(der).empty());
}

// ---- Folder operations

// A program folder and a package for it, installed through InstallPackage.
class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: CreateDirectoryW makes one level at a time, so program has to exist
    // before program\sub.
    for (const char* f : {"program", "program\\sub", "temp"}) CreateDirectoryW((dir / f).c_str(), nullptr);
    Put(dir / "program\\Korrin.exe", "old program");
    Put(dir / "program\\a.txt", "old a");
    Put(dir / "program\\sub\\b.txt", "old b");
    job.program_path = dir / "program\\Korrin.exe";
    job.package_kind = L".zip";
    // The root needs its closing backslash, as the names of the package and the unpacking folder
    // are appended to it. The kind has to agree with job.package_kind.
    temp = {dir / "temp\\", L".zip"};
  }
  // Writes the zip to the place where InstallPackage looks for it, so a test calls this before
  // installing.
  void Package(const std::vector<fixture::ZipItem>& items) { Put(temp.package(), fixture::MakeZip(items)); }
  // The program folder's files as they are now, by relative path.
  std::map<std::wstring, std::string> ProgramFiles() const {
    // The map holds files alone. An empty folder leaves no trace in it, so tests that care about
    // leftover folders check for them separately.
    std::map<std::wstring, std::string> files;
    Collect(dir / "program", L"", &files);
    return files;
  }
  // Walks the tree recursively and builds the key from the path so far, for example sub\b.txt. A
  // folder that cannot be listed adds nothing.
  static void Collect(const std::wstring& folder, const std::wstring& relative, std::map<std::wstring, std::string>* files) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
      // The entries for the folder itself and its parent have to be skipped, or the recursion
      // would not end. The continue still runs the loop's condition, so the search moves on to the
      // next entry.
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        Collect(folder + L"\\" + name, relative + name + L"\\", files);
      else
        (*files)[relative + name] = Get(folder + L"\\" + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }

  TempDir dir;
  updater::UpdateJob job;
  updater::TempPaths temp;
};

TEST_F(Install, AZipReplacesTopFilesAddsNewOnesAndLeavesSubfolderFilesAndDotFolders) {
  Package({{"Korrin.exe", "new program"},
           {"a.txt", "new a"},
           {"new.txt", "new file"},
           {"sub/b.txt", "new b"},
           {"sub/c.txt", "new c"},
           {"deep/er/d.txt", "new d"},
           {".cache/x.txt", "cache"}});
  const updater::InstallOutcome outcome = updater::InstallPackage(job, temp);
  EXPECT_TRUE(outcome.installed) << outcome.reason;
  // The whole folder is compared, so a stray backup or a .cache entry would fail the test as
  // surely as a wrong content. sub\b.txt keeps its old text while sub\c.txt, new in the same
  // folder, is added.
  const std::map<std::wstring, std::string> expected = {{L"Korrin.exe", "new program"}, {L"a.txt", "new a"},
                                                        {L"new.txt", "new file"},       {L"sub\\b.txt", "old b"},
                                                        {L"sub\\c.txt", "new c"},       {L"deep\\er\\d.txt", "new d"}};
  EXPECT_EQ(ProgramFiles(), expected) << "files in subfolders are not replaced; no dot folder, nothing kept aside";
  EXPECT_FALSE(Exists(temp.package()));
  EXPECT_FALSE(Exists(temp.folder()));
}

TEST_F(Install, AFileThatCannotBeReplacedStopsTheInstallAndNothingChanges) {
  Package({{"Korrin.exe", "new program"}, {"a.txt", "new a"}, {"new.txt", "new file"}, {"sub/c.txt", "new c"},
           {"fresh/d.txt", "new d"}});
  const auto before = ProgramFiles();
  // a.txt is held open, without sharing, as a running program holds a file.
  HANDLE held = CreateFileW((dir / "program\\a.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const updater::InstallOutcome outcome = updater::InstallPackage(job, temp);
  CloseHandle(held);
  EXPECT_FALSE(outcome.installed);
  EXPECT_EQ(outcome.file, dir / "program\\a.txt");
  EXPECT_FALSE(outcome.reason.empty());
  EXPECT_EQ(ProgramFiles(), before) << "every old file as it was, nothing new left";
  EXPECT_FALSE(Exists(dir / "program\\fresh")) << "no folder made for the install is left";
  EXPECT_TRUE(outcome.old_files_folder.empty());
  const std::wstring text = updater::InstallFailedText(outcome);
  EXPECT_EQ(text.rfind(L"更新失败：无法替换文件 " + outcome.file, 0), 0u) << ui::Utf8(text);
  EXPECT_NE(text.find(L"原来的程序没有改动"), std::wstring::npos) << ui::Utf8(text);
}

TEST_F(Install, AnExePackageReplacesTheProgramAllOrNothing) {
  job.package_kind = L".exe";
  // Both kinds change together: this one decides the package's file name, so it has to be set
  // before the package is written on the next line.
  temp.kind = L".exe";
  Put(temp.package(), "new program");
  HANDLE held = CreateFileW(job.program_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  updater::InstallOutcome outcome = updater::InstallPackage(job, temp);
  CloseHandle(held);
  EXPECT_FALSE(outcome.installed);
  EXPECT_EQ(outcome.file, job.program_path);
  EXPECT_EQ(Get(job.program_path), "old program");

  // The package is not written again, so this also shows that the failed attempt left it in place
  // and that a second try works once the file is free.
  outcome = updater::InstallPackage(job, temp);
  EXPECT_TRUE(outcome.installed) << outcome.reason;
  EXPECT_EQ(Get(job.program_path), "new program");
  // The three are the program, a.txt and sub\b.txt from SetUp.
  EXPECT_EQ(ProgramFiles().size(), 3u) << "nothing kept aside is left";
}

TEST_F(Install, APackageThatCannotBeUnpackedChangesNothing) {
  Put(temp.package(), "not a zip at all");
  const auto before = ProgramFiles();
  const updater::InstallOutcome outcome = updater::InstallPackage(job, temp);
  EXPECT_FALSE(outcome.installed);
  // No single program file is to blame when the package itself cannot be read, so the file stays
  // empty and just the reason is given.
  EXPECT_TRUE(outcome.file.empty());
  EXPECT_FALSE(outcome.reason.empty());
  EXPECT_EQ(ProgramFiles(), before);
}

// A later file fails while a file already replaced cannot be moved back: a
// program (a virus scanner, say) has opened the new file without letting it
// be deleted. The old file must not be lost: it stays in the folder aside.
TEST_F(Install, AnOldFileThatCannotBeMovedBackStaysInTheFolderAside) {
  CreateDirectoryW((dir / "new").c_str(), nullptr);
  Put(dir / "new\\a.txt", "new a");
  Put(dir / "new\\Korrin.exe", "new program");
  updater::Placement placement(dir / "program");
  std::string reason;
  ASSERT_TRUE(placement.Put({dir / "new\\a.txt", dir / "program\\a.txt"}, &reason)) << reason;
  ui::FileHandle scanner(CreateFileW((dir / "program\\a.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(scanner);
  // The old program held open without sharing, as it is while it runs.
  ui::FileHandle running(CreateFileW(job.program_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(running);

  const updater::InstallOutcome outcome = updater::PlaceAll(&placement, {{dir / "new\\Korrin.exe", job.program_path}});
  EXPECT_FALSE(outcome.installed);
  EXPECT_EQ(outcome.file, job.program_path);
  const std::wstring aside = placement.aside_folder();
  EXPECT_EQ(Get(aside + L"\\a.txt"), "old a") << "the old a.txt waits in the folder aside: " << ui::Utf8(aside);
  EXPECT_EQ(outcome.old_files_folder, aside);
  const std::wstring text = updater::InstallFailedText(outcome);
  EXPECT_EQ(text.rfind(L"更新失败，旧文件留在 " + aside + L"\r\n", 0), 0u) << ui::Utf8(text);
  EXPECT_NE(text.find(job.program_path), std::wstring::npos) << "it names the file that stopped the install";
  EXPECT_EQ(text.find(L"没有改动"), std::wstring::npos) << "the program is not as it was: " << ui::Utf8(text);

  scanner.reset();
  running.reset();
  EXPECT_EQ(Get(job.program_path), "old program");
  EXPECT_EQ(Get(dir / "program\\a.txt"), "new a") << "the new file, which could not be taken away, is still there";
}

TEST(InstallFolders, UsableCreateAndDelete) {
  TempDir dir;
  EXPECT_TRUE(updater::FolderIsUsable(dir.path()));
  EXPECT_FALSE(Exists(dir / "TEMP.TMP")) << "the test file is removed";
  EXPECT_FALSE(updater::FolderIsUsable(dir / "missing"));
  // A path of nothing but spaces counts as no folder, just like the empty one below.
  EXPECT_FALSE(updater::FolderIsUsable(L"   "));
  EXPECT_FALSE(updater::FolderIsUsable(L""));

  // Creates several missing levels at once and accepts a closing backslash. The second call below
  // leaves it out and finds the folder already there.
  EXPECT_TRUE(core::CreateFolderTree(dir / "x\\y\\z\\"));
  EXPECT_TRUE(updater::FolderIsUsable(dir / "x\\y\\z"));
  EXPECT_TRUE(core::CreateFolderTree(dir / "x\\y\\z")) << "an existing folder is fine";

  Put(dir / "x\\y\\z\\f.txt", "f");
  Put(dir / "x\\g.txt", "g");
  updater::DeleteFolder(dir / "x");
  EXPECT_FALSE(Exists(dir / "x"));
  updater::DeleteFolder(dir / "x");  // a missing folder does nothing

  // CleanTemp is given a package and a filled unpacking folder and has to remove both, although
  // the folder is not empty.
  updater::TempPaths temp{dir.path() + L"\\", L".zip"};
  Put(temp.package(), "package");
  CreateDirectoryW(temp.folder().c_str(), nullptr);
  Put(temp.folder() + L"\\a.txt", "a");
  updater::CleanTemp(temp);
  EXPECT_FALSE(Exists(temp.package()));
  EXPECT_FALSE(Exists(temp.folder()));
}

// The names in a folder, its subfolders' included.
std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  // Lists a single level: a subfolder appears by its name, but what it holds does not. The order
  // is the one the file system gives, which does not matter to the callers here, as they expect
  // one name.
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0) names.push_back(data.cFileName);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

TEST(InstallFolders, AFolderIsWritableWhenAFileCanBeMadeAndRemovedInIt) {
  TempDir dir;  // a name GBK cannot write
  Put(dir / "kept.txt", "kept");
  // Starts as an error on purpose, so the check for ERROR_SUCCESS proves that the function sets
  // the value on success too.
  DWORD error = ERROR_GEN_FAILURE;
  EXPECT_TRUE(updater::CanWriteFolder(dir.path(), &error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(updater::CanWriteFolder(dir.path() + L"\\")) << "with its closing backslash";
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::wstring>{L"kept.txt"}) << "the test file is gone";
  EXPECT_EQ(Get(dir / "kept.txt"), "kept");
}

TEST(InstallFolders, AFolderThatRefusesNewFilesIsNotWritable) {
  TempDir dir;
  Put(dir / "a.txt", "a");
  struct Case {
    const char* what;
    std::wstring folder;
    DWORD error;  // 0: any error
  } cases[] = {
      {"missing, in a writable folder", dir / "missing", 0},
      {"a file, not a folder", dir / "a.txt", 0},
      {"refusing new files", fixture::UnwritableFolder(), ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without such a folder the row would test nothing. It is reported as a failure instead of
    // passing unnoticed, and the continue lets the loop carry on.
    if (c.folder.empty()) {
      ADD_FAILURE() << "no folder that refuses writes is known here";
      continue;
    }
    // The reverse of the test above: starting from success shows that a refusal fills in an error
    // code.
    DWORD error = ERROR_SUCCESS;
    EXPECT_FALSE(updater::CanWriteFolder(c.folder, &error)) << ui::Utf8(c.folder);
    if (c.error)
      EXPECT_EQ(error, c.error);
    else
      EXPECT_NE(error, static_cast<DWORD>(ERROR_SUCCESS));
  }
  // A refused attempt leaves no test file behind, and a.txt has not been replaced by a folder or
  // removed.
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::wstring>{L"a.txt"});
}

TEST(InstallProcesses, TerminateProcessByNameEndsTheFirstOfExactlyThatName) {
  auto standin = drive::Program::Start(drive::TestDir(), L"update_standin.exe");
  ASSERT_TRUE(standin);
  // A new process may take a moment to appear in the system's list, so the test waits for it
  // before comparing ids.
  ASSERT_TRUE(drive::WaitUntil([&] { return updater::ProcessIdByName(L"update_standin.exe") != 0; }));
  EXPECT_EQ(updater::ProcessIdByName(L"update_standin.exe"), standin->pid());
  EXPECT_FALSE(updater::TerminateProcessByName(L"UPDATE_STANDIN.EXE")) << "letter case counts";
  EXPECT_TRUE(standin->Running());
  EXPECT_TRUE(updater::TerminateProcessByName(L"update_standin.exe"));
  // Windows ends a process asynchronously, so the test waits for the exit before it asks for the
  // name again below.
  EXPECT_TRUE(standin->WaitExit(5000));
  EXPECT_FALSE(updater::TerminateProcessByName(L"update_standin.exe")) << "not running is no error, just false";
}

// ---- Download engine: pure parts

TEST(DownloadPlan, RangesCoverTheFileContiguously) {
  // The number of pieces is limited by the connections and by the smallest piece. 5000 bytes hold
  // four pieces of 1024 but not five, hence 4 times 1250. With 10003 bytes the remainder of 3 goes
  // to the first three pieces, one byte each. Zero connections count as one, and an empty or
  // unknown size gives no pieces.
  struct Case {
    int64_t total;
    int connections;
    int64_t min_piece;
    std::vector<int64_t> sizes;
  } cases[] = {
      {100, 5, 1024, {100}},
      {10000, 5, 1024, {2000, 2000, 2000, 2000, 2000}},
      {5000, 5, 1024, {1250, 1250, 1250, 1250}},
      {10003, 5, 1, {2001, 2001, 2001, 2000, 2000}},
      {7, 0, 1, {7}},
      {0, 5, 1024, {}},
      {-1, 5, 1024, {}},
  };
  for (const auto& c : cases) {
    auto ranges = updater::PlanRanges(c.total, c.connections, c.min_piece);
    std::vector<int64_t> sizes;
    int64_t at = 0;
    // The end is exclusive: each range has to start where the one before ended, so there is
    // neither a gap nor an overlap.
    for (const auto& r : ranges) {
      EXPECT_EQ(r.start, at) << c.total;
      sizes.push_back(r.end - r.start);
      at = r.end;
    }
    EXPECT_EQ(sizes, c.sizes) << c.total;
  }
}

TEST(DownloadPlan, ContentRangeAndResponseTable) {
  updater::ContentRange r;
  ASSERT_TRUE(updater::ParseContentRange("bytes 0-0/1000", &r));
  EXPECT_EQ(r.total, 1000);
  // The unit is read without regard to letter case, and a star for the size becomes -1. Unlike the
  // planned ranges, last is inclusive: 100-199 is 100 bytes.
  ASSERT_TRUE(updater::ParseContentRange("Bytes 100-199/*", &r));
  EXPECT_EQ(r.first, 100);
  EXPECT_EQ(r.last, 199);
  EXPECT_EQ(r.total, -1);
  // Refused are a header that names no range, one that runs backwards, and one that reaches past
  // the end: with 9 bytes the last valid position is 8, not 9.
  EXPECT_FALSE(updater::ParseContentRange("bytes */1000", &r));
  EXPECT_FALSE(updater::ParseContentRange("bytes 5-4/10", &r));
  EXPECT_FALSE(updater::ParseContentRange("bytes 0-9/9", &r));
  EXPECT_FALSE(updater::ParseContentRange("", &r));

  using updater::ResponsePlan;
  updater::ContentRange at100{100, 199, 1000};
  // The arguments are the status, whether the range header could be read, that range, the position
  // wanted and the known size. Position and size both have to agree, or bytes of another place or
  // another file would be written into the target.
  EXPECT_EQ(updater::PlanResponse(206, true, at100, 100, 1000), ResponsePlan::Use);
  EXPECT_EQ(updater::PlanResponse(206, true, at100, 150, 1000), ResponsePlan::Fail) << "another start";
  EXPECT_EQ(updater::PlanResponse(206, true, at100, 100, 2000), ResponsePlan::Fail) << "the file changed";
  EXPECT_EQ(updater::PlanResponse(206, false, at100, 100, 1000), ResponsePlan::Fail);
  // A 200 answer carries the whole file from its first byte. It fits when position 0 is wanted;
  // for position 100 the first 100 bytes have to be read and dropped.
  EXPECT_EQ(updater::PlanResponse(200, false, {}, 0, 1000), ResponsePlan::Use);
  EXPECT_EQ(updater::PlanResponse(200, false, {}, 100, 1000), ResponsePlan::SkipToPosition);
  EXPECT_EQ(updater::PlanResponse(404, false, {}, 0, 1000), ResponsePlan::Fail);

  // Mode 1 transfers in binary whatever the name, mode 2 does not even though the name matches the
  // list, and mode 3 decides by the list, ignoring letter case.
  EXPECT_TRUE(updater::FtpBinaryTransfer(1, "", "a.txt"));
  EXPECT_FALSE(updater::FtpBinaryTransfer(2, ".txt", "a.txt"));
  EXPECT_TRUE(updater::FtpBinaryTransfer(3, ".exe|.rar|.zip", "/pub/NEW.ZIP"));
  EXPECT_FALSE(updater::FtpBinaryTransfer(3, ".exe|.rar|.zip", "/pub/readme.txt"));
}

// ---- Download engine against the loopback server

std::string Body(size_t n) {
  std::string body(n, '\0');
  // A fixed seed gives the same bytes on each run, so a failure can be repeated. The unsigned
  // arithmetic wraps by definition, and the top byte is taken because the low bits of such a
  // generator repeat quickly.
  uint32_t x = 12345;
  for (auto& c : body) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return body;
}

// Filled by the engine's event callback and read by the test, so the fields are guarded by the
// mutex while a download runs. Data events are added up in received and not stored.
struct DownloadRun {
  std::mutex mutex;
  std::vector<updater::DownloadEvent> events;  // all but the data received

  int64_t received = 0;
  int connections = 0;
};

// Runs one download to its end event; the task's pauses are short for tests.
void Download(const std::string& url, const std::wstring& target, DownloadRun* run) {
  // The engine is local while the callback keeps a pointer to run, so the caller's DownloadRun has
  // to live until this function returns.
  updater::DownloadEngine engine;
  ASSERT_TRUE(engine.Initialise(20000));
  updater::DownloadTask task;
  task.source = url;
  task.target = target;
  task.retry_delay_ms = 50;
  task.on_event = [run](const updater::DownloadEvent& event) {
    // Connections run side by side and may report at the same time, so the counters and the list
    // need the lock.
    std::lock_guard<std::mutex> lock(run->mutex);
    if (const auto* data = std::get_if<updater::DataReceived>(&event)) {
      run->received += data->size;
      return;
    }
    run->events.push_back(event);
    if (std::holds_alternative<updater::ConnectionStarted>(event)) ++run->connections;
  };
  ASSERT_TRUE(engine.AddTask(task));
  // Waits until the engine is idle, at most a minute. The checks that follow read the last event,
  // so they need the end event to have been reported by then.
  ASSERT_TRUE(drive::WaitUntil([&] { return !engine.Running(); }, 60000));
  std::lock_guard<std::mutex> lock(run->mutex);
  ASSERT_FALSE(run->events.empty());
  const auto* ended = std::get_if<updater::DownloadEnded>(&run->events.back());
  ASSERT_TRUE(ended) << "the end is the last event";
  // The figure in the end event and the engine's own count have to agree.
  EXPECT_EQ(ended->downloaded, engine.DoneLength());
}

// A resource served at /p.zip and downloaded into a fresh folder.
struct ServedDownload {
  // The download runs to its end inside the constructor, so a test can check the results at once.
  // The resource has to be served before the download asks for it. The folder is declared first
  // and is therefore destroyed last, after the server and the recorded run.
  explicit ServedDownload(const drive::Resource& resource) {
    server.Serve("/p.zip", resource);
    Download(server.Url("/p.zip"), dir / "p.zip", &run);
  }
  std::string Fetched() const { return Get(dir / "p.zip"); }
  TempDir dir;
  drive::LoopbackServer server;
  DownloadRun run;
};

// The total the start event announced, the bytes the end event counted;
// -2 when there was no such event.
int64_t StartedTotal(const DownloadRun& run) {
  // An unknown size is announced as -1, so a missing event needs a different value, -2, to be told
  // apart from it.
  for (const auto& e : run.events)
    if (const auto* started = std::get_if<updater::DownloadStarted>(&e)) return started->total;
  return -2;
}
int64_t EndedBytes(const DownloadRun& run) {
  for (const auto& e : run.events)
    if (const auto* ended = std::get_if<updater::DownloadEnded>(&e)) return ended->downloaded;
  return -2;
}

int RangedRequests(const drive::LoopbackServer& server) {
  int n = 0;
  // Leaves out the probe, which asks for the single byte 0-0 to learn whether the server supports
  // ranges. The line break in the pattern makes it match that range exactly.
  for (const auto& r : server.Requests())
    if (r.find("Range: bytes=") != std::string::npos && r.find("bytes=0-0\r\n") == std::string::npos) ++n;
  return n;
}

TEST(DownloadEngine, ServerBehaviourTable) {
  const std::string body = Body(300000);
  struct Case {
    const char* what;
    drive::Resource resource;
    int connections;   // connection threads the engine runs
    int64_t announced; // size in the start event
  } cases[] = {
      {"ranges and a length", {body, L"", true, true}, 5, 300000},
      {"no ranges", {body, L"", false, true}, 1, 300000},
      {"no ranges and no length", {body, L"", false, false}, 1, 300000},
      {"ranges, cut twice", {body, L"", true, true, 70000, 2}, 5, 300000},
      {"no ranges, cut once", {body, L"", false, true, 120000, 1}, 1, 300000},
      {"a small file", {body.substr(0, 100), L"", true, true}, 1, 100},
      {"an empty file", {"", L"", true, true}, 1, 0},
  };
  // Several connections need a server that supports ranges and a file large enough to split:
  // 300000 bytes give five pieces, 100 bytes stay with one. Without a length header the size is
  // still announced as 300000 in the third row.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    ServedDownload d(c.resource);
    const std::string& expected = c.resource.body;
    EXPECT_EQ(d.Fetched(), expected);
    EXPECT_EQ(d.run.connections, c.connections);
    EXPECT_EQ(StartedTotal(d.run), c.announced);
    EXPECT_EQ(EndedBytes(d.run), static_cast<int64_t>(expected.size()));
    // When a server without ranges is asked again after a cut, it sends the file from the start.
    // The bytes already held must be dropped without being counted, or the sum would exceed the
    // file's size.
    EXPECT_EQ(d.run.received, static_cast<int64_t>(expected.size())) << "no byte counted twice";
    // At least five, not exactly five, because a range that was cut is asked for again.
    if (c.connections == 5) {
      EXPECT_GE(RangedRequests(d.server), 5);
    }
  }
}

TEST(DownloadEngine, ACutRangeResumesAtItsPosition) {
  TempDir dir;
  drive::LoopbackServer server;
  std::string body = Body(200000);
  // The probe takes the first of the two cuts; the other cuts one of the five
  // 40000-byte ranges after 10000 bytes.
  server.Serve("/p.exe", {body, L"", true, true, 10000, 2});
  DownloadRun run;
  Download(server.Url("/p.exe"), dir / "p.exe", &run);
  EXPECT_EQ(Get(dir / "p.exe"), body);
  int resumed = 0;
  for (const auto& r : server.Requests()) {
    // The ranges start at 0, 40000, 80000 and so on, so a cut after 10000 bytes resumes at 10000,
    // 50000, 90000, 130000 or 170000. Which range is hit depends on timing, so all five are looked
    // for. The hyphen stops 10000 from matching 100000.
    for (int start = 10000; start < 200000; start += 40000)
      if (r.find("Range: bytes=" + std::to_string(start) + "-") != std::string::npos) ++resumed;
  }
  EXPECT_EQ(resumed, 1) << "the cut range was asked again from where it broke";
  EXPECT_GE(std::count_if(run.events.begin(), run.events.end(),
                          [](const auto& e) { return std::holds_alternative<updater::ConnectionFailed>(e); }),
            1);
}

TEST(DownloadEngine, FailuresEndShort) {
  struct Case {
    const char* what;
    drive::Resource resource;
  } cases[] = {
      {"not found", {"", L"", true, true, -1, 0, 0, 404}},
      {"cut every time before any byte", {Body(50000), L"", true, true, 0, 1000}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    ServedDownload d(c.resource);
    EXPECT_EQ(EndedBytes(d.run), 0);
    // A size of 0 with 0 bytes downloaded is what a complete empty file looks like, as in the
    // table above. A failed download must not report that pair.
    EXPECT_NE(StartedTotal(d.run), 0) << "done differs from the size: the state becomes 2";
  }
  // Nobody listens.
  TempDir dir;
  DownloadRun run;
  Download("http://127.0.0.1:1/p.zip", dir / "p.zip", &run);
  // The start event comes even without a connection, with -1 for the unknown size; -2 here would
  // mean that it was missing.
  EXPECT_EQ(StartedTotal(run), -1);
  EXPECT_EQ(EndedBytes(run), 0);
}

// An error answer will not change when asked again; a server error or a
// dropped connection may, after a pause.
TEST(DownloadEngine, AnErrorAnswerIsAskedOnceAndAServerErrorAFewTimes) {
  const std::string body = Body(5000);
  // The request counts are bounds because pauses and connections make the exact number vary. Where
  // 1 is both minimum and maximum, the first answer has to end the download. With two 503 answers
  // the third request is the earliest that can succeed.
  struct Case {
    const char* what;
    int status;
    int status_times;  // -1: every answer
    int min_requests, max_requests;
    bool completes;
  } const cases[] = {
      {"not found", 404, -1, 1, 1, false},
      {"forbidden", 403, -1, 1, 1, false},
      {"unavailable, always", 503, -1, 3, 5, false},
      {"unavailable, twice", 503, 2, 3, 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The remaining settings keep their defaults, and just the status and how often it is sent are
    // changed.
    drive::Resource resource{body, L""};
    resource.status = c.status;
    resource.status_times = c.status_times;
    ServedDownload d(resource);
    const int requests = static_cast<int>(d.server.Requests().size());
    EXPECT_GE(requests, c.min_requests);
    EXPECT_LE(requests, c.max_requests);
    // Compares two truth values: the file has to match where the row says it completes, and has to
    // differ where it does not.
    EXPECT_EQ(d.Fetched() == body, c.completes);
    EXPECT_EQ(EndedBytes(d.run), c.completes ? 5000 : 0);
  }
  // Client errors end the attempts, while server errors and a status of 0 leave room for another
  // try.
  EXPECT_TRUE(updater::GivesUpOn(404));
  EXPECT_TRUE(updater::GivesUpOn(410));
  EXPECT_FALSE(updater::GivesUpOn(0));
  EXPECT_FALSE(updater::GivesUpOn(500));
  EXPECT_FALSE(updater::GivesUpOn(503));
}

TEST(DownloadEngine, SmallFetchTakesOnlyWholeSmallAnswers) {
  drive::LoopbackServer server;
  server.Serve("/p.zip.sig", {"0123456789", L""});
  server.Serve("/missing.sig", {"", L"", true, true, -1, 0, 0, 404});
  std::string body;
  EXPECT_TRUE(updater::FetchSmall(server.Url("/p.zip.sig"), 100, 5000, &body));
  EXPECT_EQ(body, "0123456789");
  // The answer has 10 bytes and the limit is 5: the fetch fails instead of handing back a
  // shortened text. An error status fails as well, whatever the limit.
  EXPECT_FALSE(updater::FetchSmall(server.Url("/p.zip.sig"), 5, 5000, &body));
  EXPECT_FALSE(updater::FetchSmall(server.Url("/missing.sig"), 100, 5000, &body));
}

}  // namespace
