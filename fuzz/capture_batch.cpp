// The batches the capture provider sends from inside the browser: whatever
// the bytes, a batch is taken whole or not at all, and one taken encodes back
// to exactly the bytes it came from.
#include "capture/capture_wire.h"
#include "fuzz/targets.h"

void FuzzCaptureBatch(const uint8_t* data, size_t size) {
  capture::CaptureBatch batch;
  batch.process_id = 77;
  if (!capture::DecodeBatch(data, size, &batch)) {
    FUZZ_CHECK(batch.process_id == 77 && batch.process_name.empty() && batch.calls.empty());
    return;
  }
  size_t data_bytes = 0;
  for (const auto& call : batch.calls) {
    FUZZ_CHECK(call.kind == capture::CallKind::kSend || call.kind == capture::CallKind::kReceive);
    data_bytes += call.data.size();
  }
  FUZZ_CHECK(data_bytes + batch.calls.size() * capture::kCallOverhead <= size);

  ui::Bytes again;
  capture::EncodeBatchHeader(batch.process_id, batch.token, batch.process_name, batch.dropped,
                             static_cast<uint32_t>(batch.calls.size()), &again);
  for (const auto& call : batch.calls)
    capture::EncodeCall(call.kind, call.channel, call.thread_id, call.socket, call.flags, call.data.data(), call.data.size(), &again);
  FUZZ_CHECK(again == ui::Bytes(data, data + size));
}

KORRIN_FUZZ_TARGET(capture_batch, FuzzCaptureBatch);
