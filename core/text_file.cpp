#include "core/text_file.h"

#include <memory>

#include "core/text_decoding.h"
#include "uchardet.h"

namespace core {

std::string DetectCharset(std::string_view bytes) {
  std::unique_ptr<struct uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
  if (!detector) return {};
  if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
  uchardet_data_end(detector.get());
  const char* charset = uchardet_get_charset(detector.get());
  return charset ? charset : "";
}

TextFile ReadTextFile(std::string_view bytes, size_t max_units) {
  TextFile file;
  if (bytes.empty()) {
    file.outcome = TextFile::Outcome::kEmpty;
    return file;
  }
  TextForm form = TextForm::kUtf8;
  size_t mark = 0;
  const TextEncoding* encoding = nullptr;
  if (SniffUnicode(bytes, &form, &mark)) {
    encoding = &UnicodeEncoding(form);
    file.byte_order_mark = mark > 0;
    bytes.remove_prefix(mark);
  } else {
    const std::string charset = DetectCharset(bytes);
    if (charset.empty()) {
      file.outcome = TextFile::Outcome::kUnknownEncoding;
      return file;
    }
    encoding = EncodingOfCharset(charset);
    if (!encoding) {
      file.outcome = TextFile::Outcome::kUnreadableEncoding;
      file.encoding = charset;
      return file;
    }
  }
  DecodedText decoded = DecodeText(bytes, *encoding);
  file.encoding = encoding->form == TextForm::kGb18030 && !decoded.four_byte ? "GBK" : encoding->name;
  if (decoded.page_missing) {
    file.outcome = TextFile::Outcome::kUnreadableEncoding;
  } else if (decoded.text.size() > max_units) {
    file.outcome = TextFile::Outcome::kTooLong;
    file.length = decoded.text.size();
  } else {
    file.text = std::move(decoded.text);
    file.unreadable = decoded.unreadable;
  }
  return file;
}

}  // namespace core
