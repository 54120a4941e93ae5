#include "tools/translation.h"

#include <windows.h>
#include <oleauto.h>

#include <vector>

#include "shell/page_fetcher.h"
#include "shell/settings.h"
#include "tools/encoding.h"
#include "ui/text.h"

namespace {

const char kUserAgent[] =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; QQDownload 663; Mozilla/4.0 (compatible; MSIE 6.0; "
    "Windows NT 5.1; SV1) ; .NET CLR 2.0.50727)";
const char kMicrosoftStart[] = "<string xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/\">";

struct Pair {
  const char* google;
  const char* youdao;
  const char* microsoft;
};
const Pair kPairs[] = {
    {"&sl=auto&tl=zh-CN", "AUTO", "from=&to=zh-CHS"},
    {"&sl=en&tl=zh-CN", "EN2ZH_CN", "from=en&to=zh-CHS"},
    {"&sl=zh-CN&tl=en", "ZH_CN2EN", "from=zh-CHS&to=en"},
    {"&sl=ja&tl=zh-CN", "JA2ZH_CN", "from=ja&to=zh-CHS"},
    {"&sl=zh-CN&tl=ja", "ZH_CN2JA", "from=zh-CHS&to=ja"},
};

const Pair* PairOf(int pair) {
  return pair >= 0 && pair < static_cast<int>(std::size(kPairs)) ? &kPairs[pair] : nullptr;
}

// The "WinHttp.WinHttpRequest.5.1" object, called by name.
class HttpRequest {
 public:
  HttpRequest() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CLSID clsid;
    if (SUCCEEDED(CLSIDFromProgID(L"WinHttp.WinHttpRequest.5.1", &clsid)))
      CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object_));
  }
  ~HttpRequest() {
    if (object_) object_->Release();
  }
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  bool Open(const std::string& method, const std::string& address) {
    // A silent service must not hold the window for long.
    Call(L"SetTimeouts", DISPATCH_METHOD, {Long(5000), Long(5000), Long(10000), Long(10000)});
    VARIANT async;
    VariantInit(&async);
    async.vt = VT_BOOL;
    async.boolVal = VARIANT_FALSE;
    return Call(L"open", DISPATCH_METHOD, {Text(method), Text(address), async});
  }
  void SetRequestHeader(const std::string& name, const std::string& value) {
    Call(L"SetRequestHeader", DISPATCH_METHOD, {Text(name), Text(value)});
  }
  bool Send(const std::string* body = nullptr) {
    return body ? Call(L"send", DISPATCH_METHOD, {Text(*body)}) : Call(L"send", DISPATCH_METHOD, {});
  }
  // The response body as the object decodes it, in GBK.
  std::string ResponseText() {
    VARIANT result;
    VariantInit(&result);
    std::string text;
    if (Call(L"ResponseText", DISPATCH_PROPERTYGET, {}, &result) && result.vt == VT_BSTR && result.bstrVal)
      text = ui::Gbk(std::wstring(result.bstrVal, SysStringLen(result.bstrVal)));
    VariantClear(&result);
    return text;
  }

 private:
  static VARIANT Text(const std::string& gbk) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(ui::Wide(gbk).c_str());
    return v;
  }
  static VARIANT Long(long value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
  }
  // Calls a member by name; the arguments are given in order and released.
  bool Call(const wchar_t* name, WORD kind, std::vector<VARIANT> args, VARIANT* result = nullptr) {
    bool ok = false;
    if (object_) {
      DISPID id;
      LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
      if (SUCCEEDED(object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        ok = SUCCEEDED(object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, result, nullptr, nullptr));
      }
    }
    for (VARIANT& v : args) VariantClear(&v);
    return ok;
  }

  IDispatch* object_ = nullptr;
};

}  // namespace

TranslationSettings ReadTranslationSettings(const std::string& start_ini_path) {
  TranslationSettings settings;
  const std::pair<const char*, std::string TranslationSettings::*> keys[] = {
      {"Google地址", &TranslationSettings::google},
      {"Google来源", &TranslationSettings::google_referer},
      {"有道地址", &TranslationSettings::youdao},
      {"微软地址", &TranslationSettings::microsoft},
      {"微软应用ID", &TranslationSettings::microsoft_app_id},
  };
  const std::string ini = ReadIniText(start_ini_path);
  for (const auto& [key, member] : keys) {
    std::string value = IniValue(ini, "翻译", key);
    if (!value.empty()) settings.*member = value;
  }
  return settings;
}

std::string TranslationClient::TextBetween(const std::string& text, const std::string& start, const std::string& end) {
  return ExtractBetween(text, start, end, false);
}

std::string TranslationClient::TranslateGoogle(const std::string& text, int pair) const {
  const Pair* p = PairOf(pair);
  if (!p) return {};
  HttpRequest request;
  std::string address = settings_.google + "/translate_a/t?client=t&text=" + PercentEncodeUtf8(text) +
                        "&hl=zh-CN&multires=1&otf=1&pc=0&sc=1" + p->google;
  if (!request.Open("GET", address)) return {};
  request.SetRequestHeader("Referer", settings_.google_referer);
  request.SetRequestHeader("User-Agent", kUserAgent);
  if (!request.Send()) return {};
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
  const std::string body = std::string("ue=UTF-8&keyfrom=fanyi.web&o=&action=%E7%BF%BB%E8%AF%91&type=") + p->youdao +
                           "&i=" + PercentEncodeUtf8(text);
  if (!request.Send(&body)) return {};
  return ExtractBetween(request.ResponseText(), "<tgt><![CDATA[", "]]></tgt></s></p>", false);
}

std::string TranslationClient::TranslateMicrosoft(const std::string& text, int pair) const {
  const Pair* p = PairOf(pair);
  if (!p) return {};
  HttpRequest request;
  std::string address = settings_.microsoft + "/v2/Http.svc/Translate?appId=" + settings_.microsoft_app_id +
                        "&text=" + PercentEncodeUtf8(text) + "&" + p->microsoft;
  if (!request.Open("GET", address) || !request.Send()) return {};
  return TextBetween(request.ResponseText(), kMicrosoftStart, "</string>");
}

std::optional<std::string> FetchPinyin(const std::string& text, const TranslationSettings& settings) {
  // The text is escaped as UTF-8, as the translate requests do, so "&", "#"
  // and spaces cannot break the address.
  const std::string address =
      settings.google + "/translate_a/t?client=t&text=" + PercentEncodeUtf8(text) + "&sl=auto&tl=" + "zh-CN" + "&pc=0";
  ui::Bytes bytes = FetchPage(address, "GET", "", "", "", 0);
  std::vector<std::string> pieces = ui::Split(Utf8ToGbk(BytesToText(bytes)), '"');
  if (pieces.size() < 6) return std::nullopt;
  return pieces[5];
}
