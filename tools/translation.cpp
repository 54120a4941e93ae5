/*
 * Translates text by asking one of three web services over HTTP, using addresses and an
 * application ID from an ini file. Each translate method looks its direction up in one shared
 * table, puts the percent-encoded text into a query or form body, waits for the answer and cuts
 * the translation out between two fixed markers. An unknown direction or a failed request gives an
 * empty string. The pinyin lookup uses the page fetcher instead and reports an answer with too few
 * pieces as nullopt.
 */
#include "tools/translation.h"

#include <windows.h>

#include <iterator>
#include <utility>
#include <vector>

#include "core/encoding.h"
#include "core/page_fetcher.h"
#include "core/settings.h"
#include "ui/com.h"
#include "ui/text.h"

namespace tools {

namespace {

const char kUserAgent[] =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; QQDownload 663; Mozilla/4.0 (compatible; MSIE 6.0; "
    "Windows NT 5.1; SV1) ; .NET CLR 2.0.50727)";
const char kMicrosoftStart[] = "<string xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/\">";

// One translation direction as each service spells it: query parameters for google and microsoft,
// the value of the form field "type" for youdao.
struct Pair {
  const char* google;
  const char* youdao;
  const char* microsoft;
};
// The row number is the `pair` callers pass, so reordering rows changes what existing numbers
// mean: 1 is English to Chinese, 2 the way back.
const Pair kPairs[] = {
    {"&sl=auto&tl=zh-CN", "AUTO", "from=&to=zh-CHS"},
    {"&sl=en&tl=zh-CN", "EN2ZH_CN", "from=en&to=zh-CHS"},
    {"&sl=zh-CN&tl=en", "ZH_CN2EN", "from=zh-CHS&to=en"},
    {"&sl=ja&tl=zh-CN", "JA2ZH_CN", "from=ja&to=zh-CHS"},
    {"&sl=zh-CN&tl=ja", "ZH_CN2JA", "from=zh-CHS&to=ja"},
};

// With five rows, 0 to 4 are valid; -1 or 5 gives null, and the translate methods then return
// before making a request.
const Pair* PairOf(int pair) {
  return pair >= 0 && pair < static_cast<int>(std::size(kPairs)) ? &kPairs[pair] : nullptr;
}

// The "WinHttp.WinHttpRequest.5.1" object, called by name.
class HttpRequest {
 public:
  bool Open(const std::string& method, const std::string& address) {
    // A silent service must not hold the window for long.
    std::vector<ui::Variant> timeouts;
    // Milliseconds for resolving the name, connecting, sending and receiving, in that order.
    for (long ms : {5000L, 5000L, 10000L, 10000L}) timeouts.push_back(ui::Variant::Long(ms));
    object_.Call(L"SetTimeouts", std::move(timeouts));
    // The false asks for a synchronous request: Send returns once the answer is there, so
    // ResponseText can be read straight after it.
    return object_.Call(L"open", Args(ui::Variant::Text(method), ui::Variant::Text(address), ui::Variant::Bool(false)));
  }
  void SetRequestHeader(const std::string& name, const std::string& value) {
    object_.Call(L"SetRequestHeader", Args(ui::Variant::Text(name), ui::Variant::Text(value)));
  }
  // Without a body, "send" gets no argument at all. True means the call went through, whatever
  // HTTP status the server answered with.
  bool Send(const std::string* body = nullptr) {
    return object_.Call(L"send", body ? Args(ui::Variant::Text(*body)) : std::vector<ui::Variant>{});
  }
  // The response body as the object decodes it, in GBK.
  std::string ResponseText() {
    ui::Variant result;
    return object_.Call(L"ResponseText", {}, &result, DISPATCH_PROPERTYGET) ? result.text() : std::string();
  }

 private:
  template <typename... V>
  static std::vector<ui::Variant> Args(V&&... values) {
    std::vector<ui::Variant> args;
    (args.push_back(std::forward<V>(values)), ...);
    return args;
  }

  // Members are built in this order and destroyed in reverse, so com_ exists before object_ is
  // created and until after it is gone.
  ui::ComScope com_;
  ui::Automation object_{L"WinHttp.WinHttpRequest.5.1"};
};

}  // namespace

TranslationSettings ReadTranslationSettings(const std::wstring& start_ini_path) {
  TranslationSettings settings;
  const std::pair<const char*, std::string TranslationSettings::*> keys[] = {
      {"Google地址", &TranslationSettings::google},
      {"Google来源", &TranslationSettings::google_referer},
      {"有道地址", &TranslationSettings::youdao},
      {"微软地址", &TranslationSettings::microsoft},
      {"微软应用ID", &TranslationSettings::microsoft_app_id},
  };
  const std::string ini = core::ReadIniText(start_ini_path);
  for (const auto& [key, member] : keys) {
    // A missing or empty key leaves the default of TranslationSettings in place.
    std::string value = core::IniValue(ini, "翻译", key);
    if (!value.empty()) settings.*member = value;
  }
  return settings;
}

std::string TranslationClient::TextBetween(const std::string& text, const std::string& start, const std::string& end) {
  return core::ExtractBetween(text, start, end, false);
}

std::string TranslationClient::TranslateGoogle(const std::string& text, int pair) const {
  const Pair* p = PairOf(pair);
  if (!p) return {};
  HttpRequest request;
  // The google strings begin with their own "&": pair 1 ends the address in
  // "&sc=1&sl=en&tl=zh-CN".
  std::string address = settings_.google + "/translate_a/t?client=t&text=" + core::PercentEncodeUtf8(text) +
                        "&hl=zh-CN&multires=1&otf=1&pc=0&sc=1" + p->google;
  if (!request.Open("GET", address)) return {};
  // Headers belong between Open and Send; WinHttp refuses them on a request not yet opened.
  request.SetRequestHeader("Referer", settings_.google_referer);
  request.SetRequestHeader("User-Agent", kUserAgent);
  if (!request.Send()) return {};
  // From [["A","B" this takes A, the first quoted string.
  return TextBetween(request.ResponseText(), "[[\"", "\",\"");
}

std::string TranslationClient::TranslateYoudao(const std::string& text, int pair) const {
  const Pair* p = PairOf(pair);
  if (!p) return {};
  HttpRequest request;
  const std::string address = settings_.youdao + "/translate";
  if (!request.Open("POST", address)) return {};
  request.SetRequestHeader("Referer", address);
  request.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  // The value of "action" is already percent-encoded; only the user's text still needs it.
  const std::string body = std::string("ue=UTF-8&keyfrom=fanyi.web&o=&action=%E7%BF%BB%E8%AF%91&type=") + p->youdao +
                           "&i=" + core::PercentEncodeUtf8(text);
  if (!request.Send(&body)) return {};
  return core::ExtractBetween(request.ResponseText(), "<tgt><![CDATA[", "]]></tgt></s></p>", false);
}

std::string TranslationClient::TranslateMicrosoft(const std::string& text, int pair) const {
  const Pair* p = PairOf(pair);
  if (!p) return {};
  HttpRequest request;
  // The microsoft strings have no leading "&", so it is added here.
  std::string address = settings_.microsoft + "/v2/Http.svc/Translate?appId=" + settings_.microsoft_app_id +
                        "&text=" + core::PercentEncodeUtf8(text) + "&" + p->microsoft;
  if (!request.Open("GET", address) || !request.Send()) return {};
  return TextBetween(request.ResponseText(), kMicrosoftStart, "</string>");
}

std::optional<std::string> FetchPinyin(const std::string& text, const TranslationSettings& settings) {
  // The text is escaped as UTF-8, as the translate requests do, so "&", "#"
  // and spaces cannot break the address.
  const std::string address =
      settings.google + "/translate_a/t?client=t&text=" + core::PercentEncodeUtf8(text) + "&sl=auto&tl=" + "zh-CN" + "&pc=0";
  ui::Bytes bytes = core::FetchPage(core::FetchRequest(address).WithMethod("GET"));
  // Cutting at the quotes puts quoted strings at odd places: [["a","b","c"]] gives a at 1, b at 3
  // and c at 5, so the result is the third quoted string.
  std::vector<std::string> pieces = ui::Split(core::Utf8ToGbk(core::BytesToText(bytes)), '"');
  if (pieces.size() < 6) return std::nullopt;
  return pieces[5];
}

}  // namespace tools
