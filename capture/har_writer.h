// The capture's records as a HAR 1.2 file (the format browsers' developer
// tools, Fiddler, Charles and Postman exchange captures in). Plain C++
// without windows: the file is UTF-8 JSON, the records' texts are GBK.
//
// Each call is one entry, its request paired with the response of the same
// connection that followed it (PairExchanges). Bodies are written as text
// in the charset the message names (else UTF-8, else GBK, said in
// "_charset"), or as Base64 where no charset gives every byte back
// ("content.encoding", and "_encoding" for request bodies). A response body
// captured only in part says so ("_cut"). A record without a partner is
// saved as what it is, the missing side marked "_notCaptured"; bytes that
// are no HTTP message are kept whole, marked "_raw". "_row" and "_number"
// give every record's place and 序号 in the list, so that a file saved here
// loads back as the same rows (har_reader.h).
#pragma once

#include <string>
#include <vector>

#include "capture/capture_record.h"

namespace capture {

// The records as a HAR file, UTF-8. `version` is Korrin's.
std::string WriteHar(const std::vector<CaptureRecord>& records, const std::string& version);

}  // namespace capture
