// The companion dialogue service's JSON: any reply body decodes or fails
// with an error, and a decoded reply written out reads back the same; a
// request (as the service reads it) likewise; a tool call's arguments read
// as a map of strings or not at all; structured content is cleaned.
#include <nlohmann/json.hpp>

#include "app/companions/characters/zorb_api_types.h"
#include "fuzz/fuzz_check.h"
#include "platform/foundation/json_text.h"

namespace zorb::companions {
namespace {

void decodeReply(const std::string& text) {
  Result<ZorbResponse> reply = decodeResponse(text);
  if (reply) {
    const nlohmann::json written = toJson(*reply);
    Result<ZorbResponse> again = decodeResponse(foundation::printedJson(written));
    ZORB_FUZZ_CHECK_OK(again);
    ZORB_FUZZ_CHECK(toJson(*again) == written);
  }

  const nlohmann::json value = foundation::parsePlainJsonOrDiscarded(text);
  if (!value.is_discarded()) {
    if (Result<ZorbRequest> request = decodeRequest(value)) {
      Result<std::string> body = encodeRequest(*request);
      ZORB_FUZZ_CHECK_OK(body);
      Result<ZorbRequest> again = decodeRequest(foundation::parsePlainJsonOrDiscarded(*body));
      ZORB_FUZZ_CHECK_OK(again);
      ZORB_FUZZ_CHECK(toJson(*again) == toJson(*request));
    }
  }

  (void)parseToolArguments(text);
  (void)cleanStructuredContent(text);
}

}  // namespace
}  // namespace zorb::companions

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorb::companions::decodeReply(std::string(zorb::fuzz::textOf(data, size)));
  return 0;
}
