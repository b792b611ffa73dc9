// A streamed reply's chunks as they come off the wire: any bytes read as
// length-delimited chunks (as many as parse) without failing, and every
// response a chunk carries converts to the app's message or to none.
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/util/delimited_message_util.h>
#include <nlohmann/json.hpp>

#include "api/backend/backend_context.h"
#include "api/backend/streams/response_conversion.h"
#include "fuzz/fuzz_check.h"
#include "zorb_api/chat.pb.h"

namespace zorb::backend {
namespace {

// Every gate on, so that every conversion the gates guard runs.
class GatesOnContext final : public BackendContext {
 public:
  void logEvent(const std::string&, const foundation::Json&, const std::vector<EventDestination>&) override {}
  void logLine(std::string_view, foundation::LogLevel) override {}
  bool checkGate(const std::string&) override { return true; }
  std::optional<foundation::Json> dynamicConfig(const std::string&) override { return std::nullopt; }
  std::optional<bool> isNetworkConnected() override { return true; }
  void sendRecoverableAuthStatus(RecoverableAuthStatus) override {}
  void setIsReachable() override {}
};

void convert(const zorb_api::Response& response, bool fromHistory) {
  GatesOnContext context;
  std::size_t images = 0;
  const ConversionHooks hooks{.registerImage = [&](const std::string&, const foundation::Data&) { ++images; }};
  std::optional<models::Message> message = messageFromResponse(response, fromHistory, context, hooks);
  ZORB_FUZZ_CHECK(!message || !response.response_id().empty());
  ZORB_FUZZ_CHECK(images <= static_cast<std::size_t>(response.image_attachments_size()));
}

void readChunks(const std::uint8_t* data, std::size_t size) {
  google::protobuf::io::ArrayInputStream bytes(data, static_cast<int>(size));
  google::protobuf::io::CodedInputStream input(&bytes);
  for (;;) {
    zorb_api::AddResponseResponse chunk;
    bool clean = false;
    if (!google::protobuf::util::ParseDelimitedFromCodedStream(&chunk, &input, &clean)) return;
    if (chunk.has_user_response()) convert(chunk.user_response(), false);
    if (chunk.has_model_response()) {
      convert(chunk.model_response(), false);
      convert(chunk.model_response(), true);
    }
  }
}

}  // namespace
}  // namespace zorb::backend

// Parse failures are expected by the thousand; protobuf's log of each says nothing new.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  google::protobuf::SetLogHandler(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorb::backend::readChunks(data, size);
  return 0;
}
