// The lightbox fixture's look at the server's replies in flight, through a
// reconnect of the conversation (the stream's messages are complete here).
#include <optional>

#include "api/backend/streams/reply_chunks.h"
#include "app/imagegen/viewer/lightbox_backend_fixture.h"

namespace zorb::imagegen {

bool LightboxBackendTest::replyInflightOnServer(const std::string& conversationID) {
  std::optional<bool> inflight;
  runtime::spawnDetached(loop_, [](std::shared_ptr<backend::ZorbBackend> api, std::string id,
                                   std::optional<bool>& out) -> runtime::Task<void> {
    auto found = co_await api->replies().reconnectResponse(id);
    out = found.ok() && found.value().inflight.has_value();
    if (found.ok() && found.value().stream) found.value().stream->cancel();
  }(backend_, conversationID, inflight));
  EXPECT_TRUE(runUntil([&] { return inflight.has_value(); }));
  return inflight.value_or(false);
}

}  // namespace zorb::imagegen
