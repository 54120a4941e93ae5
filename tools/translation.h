// Web translation and pinyin. Every request is synchronous on the calling
// (GUI) thread.
#pragma once

#include <optional>
#include <string>

namespace tools {

// Where the services are; Start.ini section [翻译] can point them elsewhere.
struct TranslationSettings {
  std::string google = "http://translate.google.com";
  std::string google_referer = "http://translate.google.com/";
  std::string youdao = "http://fanyi.youdao.com";
  std::string microsoft = "http://api.microsofttranslator.com";
  std::string microsoft_app_id;
};
TranslationSettings ReadTranslationSettings(const std::wstring& start_ini_path);

// Language pair numbers: 0 detect into Chinese, 1 English into Chinese,
// 2 Chinese into English, 3 Japanese into Chinese, 4 Chinese into Japanese.
class TranslationClient {
 public:
  explicit TranslationClient(TranslationSettings settings = {}) : settings_(std::move(settings)) {}
  std::string TranslateGoogle(const std::string& text, int pair) const;
  std::string TranslateYoudao(const std::string& text, int pair) const;
  std::string TranslateMicrosoft(const std::string& text, int pair) const;
  static std::string TextBetween(const std::string& text, const std::string& start, const std::string& end);

 private:
  TranslationSettings settings_;
};

// The pinyin of the text, read from a Google web-translate answer; empty
// optional when the answer does not have it (no network, an error page).
std::optional<std::string> FetchPinyin(const std::string& text, const TranslationSettings& settings);

}  // namespace tools
