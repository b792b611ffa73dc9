// The development backend's state file, read at its start: any bytes either
// restore the stores or are set aside whole and leave the stores empty;
// a restored state, written out again, restores to the same state.
#include <fstream>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/foundation/file_utils.h"
#include "platform/foundation/scratch_folder.h"
#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/anon_user_registry.h"
#include "tools/devbackend/chat_store.h"
#include "tools/devbackend/history_seeding.h"
#include "tools/devbackend/long_conversation.h"
#include "tools/devbackend/state_keeper.h"
#include "tools/devbackend/task_store.h"

namespace zorb::devbackend {
namespace {

struct Backend {
  AnonUserRegistry users;
  AccountRegistry accounts;
  ChatStore store;
  TaskStore tasks;
  HistorySeeder history{0};
  LongConversationSeeder longConversations{0};

  // Starts a keeper on `folder` holding `state` as its file; the state the
  // stores then hold.
  std::string startWith(const std::filesystem::path& folder, std::string_view state) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "state.json", std::ios::binary)
        .write(state.data(), static_cast<std::streamsize>(state.size()));
    StateKeeper keeper(folder, {&users, &accounts, &store, &tasks, &history, &longConversations}, [](std::string_view) {});
    ZORB_FUZZ_CHECK(keeper.start());
    std::string snapshot = keeper.snapshot();
    keeper.stop();
    return snapshot;
  }
};

void restore(std::string_view bytes) {
  const foundation::ScratchFolder home("zorb-fuzz-devstate");
  const std::string empty = [] {
    Backend fresh;
    const foundation::ScratchFolder scratch("zorb-fuzz-devstate-empty");
    StateKeeper keeper(scratch / "state", {&fresh.users, &fresh.accounts, &fresh.store, &fresh.tasks,
                                           &fresh.history, &fresh.longConversations},
                       [](std::string_view) {});
    return keeper.snapshot();
  }();
  Backend first;
  const std::string restored = first.startWith(home / "first", bytes);
  const std::filesystem::path aside = home / "first" / "state.json.unreadable";
  if (foundation::fileExists(aside)) {
    Result<std::string> kept = foundation::readFile(aside);
    ZORB_FUZZ_CHECK_OK(kept);
    ZORB_FUZZ_CHECK(*kept == bytes);
    ZORB_FUZZ_CHECK(restored == empty);
    return;
  }
  Backend second;
  ZORB_FUZZ_CHECK(second.startWith(home / "second", restored) == restored);
  ZORB_FUZZ_CHECK(!foundation::fileExists(home / "second" / "state.json.unreadable"));
}

}  // namespace
}  // namespace zorb::devbackend

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorb::devbackend::restore(zorb::fuzz::textOf(data, size));
  return 0;
}
