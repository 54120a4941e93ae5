// The batches the message log's library sends from inside the logged
// process: whatever the bytes, a batch is taken whole or not at all, and one
// taken encodes back to exactly the bytes it came from.
#include "fuzz/targets.h"
#include "spy/message_log_wire.h"

void FuzzMessageLogBatch(const uint8_t* data, size_t size) {
  spy::LogBatch batch;
  batch.process_id = 77;
  if (!spy::DecodeLogBatch(data, size, &batch)) {
    FUZZ_CHECK(batch.process_id == 77 && batch.entries.empty());
    return;
  }
  for (const auto& e : batch.entries) FUZZ_CHECK(e.delivery <= spy::Delivery::kPosted);
  std::vector<uint8_t> again;
  spy::EncodeLogBatch(batch.process_id, batch.token, batch.lost, batch.entries, &again);
  FUZZ_CHECK(again == std::vector<uint8_t>(data, data + size));
}

KORRIN_FUZZ_TARGET(message_log_batch, FuzzMessageLogBatch);
