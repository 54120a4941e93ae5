#include "capture/har_time.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace capture {

namespace {

// Days since 1970 of a civil date (Howard Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

std::string HarTime(int64_t ms) {
  // Years 0 to 9999: four digits, as the format writes them.
  ms = std::max<int64_t>(ms, -62167219200000LL);
  ms = std::min<int64_t>(ms, 253402300799999LL);
  const int64_t days = (ms >= 0 ? ms : ms - 86399999) / 86400000;
  const int64_t in_day = ms - days * 86400000;
  // Civil date from days since 1970 (Howard Hinnant's algorithm).
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
  char text[40];
  std::snprintf(text, sizeof(text), "%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<long long>(y), m, d,
                static_cast<int>(in_day / 3600000), static_cast<int>(in_day / 60000 % 60),
                static_cast<int>(in_day / 1000 % 60), static_cast<int>(in_day % 1000));
  return text;
}

bool ParseHarTime(std::string_view t, int64_t* ms) {
  const auto digits = [&](size_t at, size_t n, int* value) {
    if (at + n > t.size()) return false;
    *value = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
      *value = *value * 10 + (t[i] - '0');
    }
    return true;
  };
  int y, mo, d, h, mi, s;
  if (!digits(0, 4, &y) || t.size() < 19 || t[4] != '-' || !digits(5, 2, &mo) || t[7] != '-' || !digits(8, 2, &d) ||
      (t[10] != 'T' && t[10] != ' ') || !digits(11, 2, &h) || t[13] != ':' || !digits(14, 2, &mi) || t[16] != ':' ||
      !digits(17, 2, &s))
    return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return false;
  size_t at = 19;
  int fraction_ms = 0;
  if (at < t.size() && t[at] == '.') {
    size_t n = 0;
    int scale = 100;
    for (++at; at < t.size() && std::isdigit(static_cast<unsigned char>(t[at])); ++at, ++n) {
      fraction_ms += (t[at] - '0') * scale;
      scale /= 10;
    }
    if (n == 0) return false;
  }
  int offset_minutes = 0;
  if (at < t.size() && (t[at] == 'Z' || t[at] == 'z')) {
    ++at;
  } else if (at < t.size() && (t[at] == '+' || t[at] == '-')) {
    int oh, om;
    const int sign = t[at] == '-' ? -1 : 1;
    if (!digits(at + 1, 2, &oh)) return false;
    size_t m_at = at + 3;
    if (m_at < t.size() && t[m_at] == ':') ++m_at;
    if (!digits(m_at, 2, &om) || oh > 23 || om > 59) return false;
    offset_minutes = sign * (oh * 60 + om);
    at = m_at + 2;
  } else {
    return false;
  }
  if (at != t.size()) return false;
  const int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
  *ms = ((days * 24 + h) * 60 + mi) * 60000LL + s * 1000LL + fraction_ms - offset_minutes * 60000LL;
  return true;
}

}  // namespace capture
