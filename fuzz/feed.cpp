// The feed page the update check and the logo wall read: its article and
// fields, the update status and question, the updater's argument, which
// addresses may be opened, and the logo cache's plan and wall. The input
// holds a flag byte and a byte of cached ads, the cached list texts, then
// the page.
#include <string>

#include "core/feed.h"
#include "fuzz/targets.h"
#include "ui/gbk.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void CheckOpenable(const std::string& address) {
  if (!core::IsOpenableAddress(address)) return;
  const std::string lower = ui::GbkLowerAscii(address);
  FUZZ_CHECK(lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0);
  for (char c : address) {
    // Compared unsigned, since where char is signed a GBK byte such as 0xB0 would be negative and
    // fail the test against 0x20.
    const auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(byte > 0x20 && byte != 0x7F && c != '"');
  }
}

// Joining the entries with "|" must give the text back, except that one trailing separator may be
// lost: "a|b|" may come back as "a" and "b". Empty entries inside must survive, so "a||b" needs
// three.
void CheckList(const std::string& text, const std::vector<std::string>& entries) {
  std::string joined;
  for (size_t i = 0; i < entries.size(); ++i) joined += (i ? "|" : "") + entries[i];
  FUZZ_CHECK(joined == text || joined + "|" == text);
}

}  // namespace

void FuzzFeed(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  const uint8_t cached_ads = input.Byte();
  core::LogoCacheState cache;
  cache.ad_list = input.Text();
  cache.placeholder_list = input.Text();
  cache.placeholder_cached = (flags & 1) != 0;
  // Bit i becomes ad_cached[i], so 0x05 marks entries 0 and 2. The vector has eight entries
  // however many ads the page lists, so the plan meets lists both longer and shorter than it.
  for (int i = 0; i < 8; ++i) cache.ad_cached.push_back(((cached_ads >> i) & 1) != 0);
  const std::vector<uint8_t> rest = input.Rest();
  const std::string page(rest.begin(), rest.end());

  const std::string article = core::FeedArticle(page);
  // An empty article passes too, because an empty string is found in any page.
  FUZZ_CHECK(Contains(page, article));
  const core::UpdateFeed feed = core::ReadUpdateFeed(article);
  for (const std::string* field : {&feed.version, &feed.notice, &feed.official_address, &feed.download_address})
    FUZZ_CHECK(Contains(article, *field));
  FUZZ_CHECK(Contains(core::UpdateStatusText(feed), feed.notice));
  FUZZ_CHECK(core::OffersUpdate(feed.version) == (!feed.version.empty() && feed.version != core::kOwnVersion));
  FUZZ_CHECK(Contains(core::UpdateQuestionText(feed.version), feed.version));
  // The program path has a space in it on purpose, so the check below fails if a space from the
  // path or from either address reaches the argument unchanged.
  const std::wstring argument = core::UpdaterArgument(L"C:\\Program Files\\Korrin\\Korrin.exe",
                                                fuzz::WideText(feed.official_address),
                                                fuzz::WideText(feed.download_address));
  FUZZ_CHECK(argument.find(L' ') == std::wstring::npos);
  CheckOpenable(feed.official_address);
  CheckOpenable(feed.download_address);

  const core::LogoFeed logos = core::ReadLogoFeed(article);
  CheckList(logos.ad_logo_text, logos.ad_logos);
  for (const auto& address : logos.ad_addresses) CheckOpenable(address);
  CheckOpenable(logos.placeholder_address);
  const core::LogoCachePlan plan = core::PlanLogoCache(logos, cache);
  FUZZ_CHECK(plan.cell_files.size() == logos.ad_logos.size());
  FUZZ_CHECK(plan.ad_downloads.size() <= logos.ad_logos.size());
  FUZZ_CHECK(plan.ad_list == logos.ad_logo_text && plan.placeholder_list == logos.placeholder_logo);
  FUZZ_CHECK(plan.placeholder_from_cache || plan.placeholder.address == logos.placeholder_logo);

  const size_t pictures = plan.cell_files.size();
  // The origin's left and top differ, so swapping them would fail the position checks.
  const std::vector<core::LogoCell> cells = core::LayOutLogoWall(7, 9, pictures, logos.ad_addresses, logos.placeholder_address);
  FUZZ_CHECK(cells.size() == static_cast<size_t>(core::kLogoRows * core::kLogoColumns));
  for (size_t i = 0; i < cells.size(); ++i) {
    // -1 is allowed as no picture; any other negative value turns into a huge size_t and fails.
    FUZZ_CHECK(cells[i].picture == -1 || static_cast<size_t>(cells[i].picture) < pictures);
    // Cells run row by row: index kLogoColumns starts the second row, at left 7 and top 9 +
    // kLogoRowStep.
    FUZZ_CHECK(cells[i].left == 7 + static_cast<int>(i % core::kLogoColumns) * core::kLogoColumnStep);
    FUZZ_CHECK(cells[i].top == 9 + static_cast<int>(i / core::kLogoColumns) * core::kLogoRowStep);
  }
}

KORRIN_FUZZ_TARGET(feed, FuzzFeed);
