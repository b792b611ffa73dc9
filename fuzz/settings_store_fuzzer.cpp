// The settings store's file: any bytes on disk open as a store; a file that
// is not a store is moved aside whole, never lost; what the store writes
// opens again without a problem and is written again unchanged.
#include <fstream>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/foundation/file_utils.h"
#include "platform/foundation/scratch_folder.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/clock.h"

namespace zorb::foundation {
namespace {

void openStoreFile(std::string_view bytes) {
  const ScratchFolder home("zorb-fuzz-settings");
  const std::filesystem::path file = home / "settings.json";
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  runtime::VirtualClock clock;
  std::vector<Error> problems;
  const UserDefaultsOptions options{.onError = [&](const Error& e) { problems.push_back(e); }, .clock = &clock};

  Result<std::unique_ptr<UserDefaults>> store = UserDefaults::open(file, options);
  ZORB_FUZZ_CHECK_OK(store);
  if (const std::optional<std::filesystem::path>& aside = (*store)->movedAsideFile()) {
    Result<std::string> kept = readFile(*aside);
    ZORB_FUZZ_CHECK_OK(kept);
    ZORB_FUZZ_CHECK(*kept == bytes);
  }
  (*store)->set("fuzz.written", true);
  ZORB_FUZZ_CHECK(!(*store)->lastWriteError());
  Result<std::string> written = readFile(file);
  ZORB_FUZZ_CHECK_OK(written);

  problems.clear();
  Result<std::unique_ptr<UserDefaults>> reopened = UserDefaults::open(file, options);
  ZORB_FUZZ_CHECK_OK(reopened);
  ZORB_FUZZ_CHECK(!(*reopened)->movedAsideFile());
  ZORB_FUZZ_CHECK(problems.empty());
  ZORB_FUZZ_CHECK((*reopened)->boolValue("fuzz.written"));
  (*reopened)->set("fuzz.written", true);
  Result<std::string> rewritten = readFile(file);
  ZORB_FUZZ_CHECK_OK(rewritten);
  ZORB_FUZZ_CHECK(*rewritten == *written);
}

}  // namespace
}  // namespace zorb::foundation

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorb::foundation::openStoreFile(zorb::fuzz::textOf(data, size));
  return 0;
}
