// The times of HAR files: ISO 8601 with a date, a time of day, an optional
// fraction of a second and a zone ("2026-12-14T15:38:28.123+08:00").
// Plain C++.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace capture {

// When the text's time was, in ms since 1970 (UTC); false when the text is
// not such a time.
bool ParseHarTime(std::string_view text, int64_t* ms);
// The time in UTC with milliseconds ("2025-12-14T08:13:20.123Z"), years 0
// to 9999 (earlier and later times are written as their ends).
std::string HarTime(int64_t ms);

}  // namespace capture
