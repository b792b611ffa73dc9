// Keychain items: any key (the input's first line, at most as long as the
// app's own names) stores any item (the rest) in one file inside the
// service folder, which reads back the same
// and is gone once removed; the item read as the app's stored credentials
// decodes or fails with an error.
#include <algorithm>
#include <vector>

#include "app/session/credentials.h"
#include "fuzz/fuzz_check.h"
#include "platform/foundation/file_utils.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/scratch_folder.h"
#include "platform/keychain/keychain.h"

namespace zorb::keychain {
namespace {

constexpr std::size_t kLongestKey = 40;

void storeItem(std::string_view input) {
  const std::size_t lineEnd = input.find('\n');
  const std::string_view key = input.substr(0, std::min<std::size_t>(lineEnd, kLongestKey));
  const std::string_view item = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);

  const foundation::JsonDecoder decoder;
  (void)decoder.decode<session::AuthedCredentials>(item);
  (void)decoder.decode<session::AuthlessCredentials>(item);
  (void)decoder.decode<session::Credentials>(item);

  const foundation::ScratchFolder root("zorb-fuzz-keychain");
  Result<std::shared_ptr<Keychain>> keychain = Keychain::open(root.path(), "Keychain/app.zorb");
  ZORB_FUZZ_CHECK_OK(keychain);
  Result<void> stored = (*keychain)->setData(key, item);
  ZORB_FUZZ_CHECK_OK(stored);
  Result<std::vector<std::string>> files = foundation::listFolder((*keychain)->folder());
  ZORB_FUZZ_CHECK_OK(files);
  std::size_t items = 0;
  for (const std::string& name : *files) items += name.starts_with(".") ? 0 : 1;
  ZORB_FUZZ_CHECK(items == 1);
  Result<std::string> read = (*keychain)->getData(key);
  ZORB_FUZZ_CHECK_OK(read);
  ZORB_FUZZ_CHECK(*read == item);
  Result<void> removed = (*keychain)->remove(key);
  ZORB_FUZZ_CHECK_OK(removed);
  Result<std::string> gone = (*keychain)->getData(key);
  ZORB_FUZZ_CHECK(!gone && gone.error().code() == kItemNotFound);
}

}  // namespace
}  // namespace zorb::keychain

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorb::keychain::storeItem(zorb::fuzz::textOf(data, size));
  return 0;
}
