// A response's body as a person or another tool reads it: decoded
// (body_decoder.h) and read in its charset, which is the one its
// Content-Type names, else the one the page names inside itself
// (charset_sniff.h), else UTF-8 when every byte reads so, else GBK when
// every byte reads so (a Chinese page that is not UTF-8). What none of
// them reads is no text: the bytes are kept as they are. Plain C++ beside
// capture/charsets.h's conversions.
#pragma once

#include <string>

#include "capture/body_decoder.h"
#include "capture/capture_record.h"
#include "capture/http_message.h"

namespace capture {

struct ResponseText {
  DecodedBody decoded;     // the body with its codings undone
  bool text = false;       // the decoded body reads as text in `charset`
  std::string charset;     // "gbk", "utf-8", ...: the one it was read in
  bool charset_named = false;  // the Content-Type names that charset
  std::string unknown_charset; // a charset named (header or page) that is not known here
  std::string utf8;        // the text, when `text`
};

// `already_decoded`: the body is the decoded one already (a HAR file's
// text), whatever its headers say of codings.
ResponseText ReadResponseText(const HttpResponse& response, bool already_decoded, size_t limit = kMaxDecodedBody);

// What the data box shows of a record: a response row's header lines as
// they came followed by its body decoded and read as text (GBK), or, when
// `decode` is off or the body does not decode, the record's text as the
// list shows it. `note` (GBK) says which, for the line beside the box;
// empty for a row that is no response.
struct DataBoxView {
  std::string text;
  std::string note;
  bool decoded = false;  // `text` holds the decoded body
};
DataBoxView RecordForDataBox(const CaptureRecord& record, bool decode);

}  // namespace capture
