// The realtime voice connection's frames: any text decodes to an event or
// fails with an error; an event prints its log form, and encodes to a frame
// that decodes to the same event.
#include "app/voice/realtime/realtime_event.h"
#include "fuzz/fuzz_check.h"

namespace zorb::voice {
namespace {

void decodeFrame(std::string_view text) {
  Result<RealtimeEvent> event = decodeRealtimeEvent(text);
  if (!event) return;
  (void)event->description();
  Result<std::string> frame = encodeRealtimeEvent(*event);
  ZORB_FUZZ_CHECK_OK(frame);
  Result<RealtimeEvent> again = decodeRealtimeEvent(*frame);
  ZORB_FUZZ_CHECK_OK(again);
  ZORB_FUZZ_CHECK(*again == *event);
}

}  // namespace
}  // namespace zorb::voice

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorb::voice::decodeFrame(zorb::fuzz::textOf(data, size));
  return 0;
}
