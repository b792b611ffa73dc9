// The share hand-off link the app is opened with: any link decodes to its
// items or to none; items the extension encodes decode to the same items;
// an absolute path of UTF-8 text survives its file URL.
#include "extensions/handoff/share_handoff.h"
#include "fuzz/fuzz_check.h"
#include "platform/foundation/percent_encoding.h"

namespace zorb::handoff {
namespace {

void decodeLink(std::string_view text) {
  std::optional<std::vector<ShareQueryItem>> items = decodeShareQuery(text);
  if (items) {
    std::optional<std::vector<ShareQueryItem>> again = decodeShareQuery(encodeShareURL(*items));
    ZORB_FUZZ_CHECK(again && *again == *items);
  }
  // The input read as the items' names and values, a line each.
  std::vector<ShareQueryItem> written;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    const std::size_t tab = std::min(line.find('\t'), line.size());
    written.push_back({std::string(line.substr(0, tab)), std::string(line.substr(std::min(tab + 1, line.size())))});
    at = end + 1;
  }
  if (std::optional<std::vector<ShareQueryItem>> read = decodeShareQuery(encodeShareURL(written))) {
    ZORB_FUZZ_CHECK(*read == written);
  }
  if (text.starts_with("/") && foundation::isValidUtf8(text)) {
    const std::string path(text);
    const std::optional<std::string> back = pathOfFileURL(fileURL(path));
    ZORB_FUZZ_CHECK(back && *back == path);
  }
  (void)pathOfFileURL(text);
}

}  // namespace
}  // namespace zorb::handoff

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorb::handoff::decodeLink(zorb::fuzz::textOf(data, size));
  return 0;
}
