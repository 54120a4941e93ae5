// A text file's bytes read as text in every encoding Korrin reads files
// in, and whether they say they are Unicode. The input's first byte picks
// the encoding (of the list below), the rest are the file's bytes.
#include <algorithm>

#include "core/text_decoding.h"
#include "fuzz/targets.h"

namespace {

const char* const kCharsets[] = {
    "UTF-8",       "GB18030",     "HZ-GB-2312",   "BIG5",         "EUC-TW",       "ISO-2022-CN",
    "SHIFT_JIS",   "EUC-JP",      "ISO-2022-JP",  "EUC-KR",       "ISO-2022-KR",  "WINDOWS-1252",
    "KOI8-R",      "ISO-8859-10", "ISO-8859-16",  "VISCII",       "WINDOWS-1251", "TIS-620",
};

void Check(const core::DecodedText& decoded, size_t bytes) {
  if (decoded.page_missing) {
    FUZZ_CHECK(decoded.text.empty());
    return;
  }
  // Every unit comes of a byte at least: nothing grows.
  FUZZ_CHECK(decoded.text.size() <= bytes);
  FUZZ_CHECK(std::find(decoded.text.begin(), decoded.text.end(), u'\0') == decoded.text.end());
  const size_t marks = static_cast<size_t>(std::count(decoded.text.begin(), decoded.text.end(), u'\uFFFD'));
  FUZZ_CHECK(decoded.unreadable <= marks);
}

}  // namespace

void FuzzTextDecoding(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const size_t which = input.Byte();
  const std::vector<uint8_t> rest = input.Rest();
  const std::string_view bytes(reinterpret_cast<const char*>(rest.data()), rest.size());

  const size_t count = sizeof(kCharsets) / sizeof(kCharsets[0]);
  const core::TextEncoding* encoding = core::EncodingOfCharset(kCharsets[which % count]);
  FUZZ_CHECK(encoding != nullptr);
  Check(core::DecodeText(bytes, *encoding), bytes.size());
  for (core::TextForm form : {core::TextForm::kUtf16Le, core::TextForm::kUtf16Be, core::TextForm::kUtf32Be})
    Check(core::DecodeText(bytes, core::UnicodeEncoding(form)), bytes.size());

  core::TextForm form = core::TextForm::kUtf8;
  size_t mark = 99;
  if (core::SniffUnicode(bytes, &form, &mark)) {
    FUZZ_CHECK(mark <= 4 && mark <= bytes.size());
    FUZZ_CHECK(form <= core::TextForm::kUtf32Be);
  }
}

KORRIN_FUZZ_TARGET(text_decoding, FuzzTextDecoding);
