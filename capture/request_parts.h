// The parts of an HTTP request that HAR files list apart: the address split
// into scheme, host and target; the query's name-value pairs; the Cookie
// header's pairs and the names and values the Set-Cookie headers give.
// Plain C++; the texts are GBK bytes as the request carried them.
#pragma once

#include <string>
#include <vector>

#include "capture/http_message.h"

namespace capture {

struct NameValue {
  std::string name;
  std::string value;  // empty when the pair had no '='
};

struct UrlParts {
  std::string scheme;     // in lower case: "http", "https", "ws" or "wss"
  std::string authority;  // "host:port"
  std::string target;     // from the first '/', without the fragment; "/" at least
};
enum class UrlSplit { kSplit, kNotHttp, kNoHost, kBlankInTarget };
// An address of one of the four schemes split; anything else (data:,
// blob:, about:) is kNotHttp.
UrlSplit SplitHttpUrl(const std::string& url, UrlParts* out);

// "%D6%D0+x" as the bytes it stands for ("中 x" in GBK); a '%' not followed
// by two hexadecimal digits stays as it is.
std::string PercentDecoded(const std::string& text);

// The pairs after the '?' of a target or address, up to a '#', as written
// (not decoded).
std::vector<NameValue> QueryPairs(const std::string& target);
// The pairs of every Cookie header, in order.
std::vector<NameValue> RequestCookiePairs(const std::vector<HeaderLine>& headers);
// The name and value of every Set-Cookie header (what comes before its
// first ';'), in order.
std::vector<NameValue> ResponseCookiePairs(const std::vector<HeaderLine>& headers);

}  // namespace capture
