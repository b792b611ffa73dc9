// A SidebarBackend on virtual time: each call waits its scripted delay on
// the loop's clock, then answers its scripted outcome. Calls are recorded.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/sidebar/sidebar_backend.h"
#include "platform/rpc/rpc_error.h"

namespace zorb::sidebar::testing {

// With the defaults a search answers after 100 ms and finds nothing. When fails is set, found is
// ignored.
struct ScriptedSearch {
  std::chrono::milliseconds delay{100};
  bool fails = false;
  std::vector<models::Conversation> found;
};

class FakeSidebarBackend : public SidebarBackend {
 public:
  std::map<std::string, ScriptedSearch> searches;  // by text; unknown texts find nothing after 100 ms
  bool deleteFails = false;
  bool updateFails = false;
  std::vector<std::string> searched;
  std::vector<std::string> deleted;
  std::vector<std::pair<std::string, std::string>> renamed;

  // The one error that all three calls answer with when told to fail.
  static backend::BackendError refused() {
    return backend::BackendError(rpc::RpcError(rpc::Code::unavailable, "server refused"));
  }

  runtime::Task<backend::CallOutcome<std::vector<models::Conversation>>> searchConversations(
      std::string text) override {
    // Recorded before the wait, so a test sees a call that is still under way.
    searched.push_back(text);
    // Copied before the wait, so changing searches meanwhile does not affect this call. The
    // count() check keeps operator[] from adding unknown texts to the map.
    ScriptedSearch script = searches.count(text) ? searches[text] : ScriptedSearch{};
    (void)co_await runtime::sleep(script.delay);
    if (script.fails) co_return refused();
    co_return script.found;
  }
  runtime::Task<backend::CallOutcome<backend::Done>> softDeleteConversation(std::string conversationID) override {
    deleted.push_back(conversationID);
    (void)co_await runtime::sleep(std::chrono::milliseconds(50));
    // Read after the wait, unlike a search's script, so a test can still flip it during the 50 ms.
    if (deleteFails) co_return refused();
    co_return backend::Done{};
  }
  runtime::Task<backend::CallOutcome<backend::Done>> updateConversation(std::string conversationID,
                                                                        std::string title) override {
    renamed.emplace_back(conversationID, title);
    (void)co_await runtime::sleep(std::chrono::milliseconds(50));
    // As with deletion, the flag counts as it stands when the wait ends.
    if (updateFails) co_return refused();
    co_return backend::Done{};
  }
};

}  // namespace zorb::sidebar::testing
