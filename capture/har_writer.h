// The capture's records as a HAR 1.2 file (the format browsers' developer
// tools, Fiddler, Charles and Postman exchange captures in). Plain C++
// without windows: the file is UTF-8 JSON, the records' texts are GBK.
//
// Each call is one entry, its request paired with the response of the same
// connection that followed it (PairExchanges). A response's body is
// written decoded, as HAR says: unchunked and decompressed, read in its
// charset (response_text.h), with the bytes as they came kept in "_wire"
// where decoding changed them; a body that does not decode is written as
// it came and says why ("_notDecoded"); one another tool's file gave
// decoded already is written as it is ("_decoded"). Request bodies are written as they
// were sent. Bodies are text in the charset the message names (else the
// one the page names, else UTF-8, else GBK, said in "_charset"), or Base64
// where no charset gives every byte back ("content.encoding", and
// "_encoding" for request bodies). A response body captured only in part
// says so ("_cut"). A record without a partner is
// saved as what it is, the missing side marked "_notCaptured"; bytes that
// are no HTTP message are kept whole, marked "_raw". "_row" and "_number"
// give every record's place and 序号 in the list, "_process" and
// "_processId" the program it came from, so that a file saved here loads
// back as the same rows (har_reader.h).
#pragma once

#include <string>
#include <vector>

#include "capture/capture_record.h"

namespace capture {

// Decoded bytes a whole file may hold at the most: decoding stops there,
// the bodies after are written as they came. A file of our own grows
// past what reading it back allows (kHarMaxBytes) no sooner.
constexpr size_t kHarDecodeBudget = 128u << 20;

// The records as a HAR file, UTF-8. `version` is Korrin's.
std::string WriteHar(const std::vector<CaptureRecord>& records, const std::string& version);

}  // namespace capture
