// The header line a peer of the app socket sends before its request's
// value: any line reads as a kind and a length from 1 to the channel's
// largest value, or as a refusal; a header written from what it read reads
// the same again.
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/appchannel/app_channel.h"

namespace zorb::appchannel {
namespace {

void readHeader(std::string_view line) {
  Result<RequestHeader> read = parseRequestHeader(line);
  if (!read) {
    ZORB_FUZZ_CHECK(!read.error().message().empty());
    return;
  }
  ZORB_FUZZ_CHECK(read->length >= 1 && read->length <= kMaxRequestBytes);
  const std::string written =
      std::string(read->kind == RequestKind::url ? "url" : "intent") + " " + std::to_string(read->length);
  Result<RequestHeader> again = parseRequestHeader(written);
  ZORB_FUZZ_CHECK_OK(again);
  ZORB_FUZZ_CHECK(again->kind == read->kind && again->length == read->length);
}

}  // namespace
}  // namespace zorb::appchannel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorb::appchannel::readHeader(zorb::fuzz::textOf(data, size));
  return 0;
}
