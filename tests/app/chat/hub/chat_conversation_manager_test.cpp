/*
 * Checks the hub through which parts of a chat screen share state and events, and the one debug
 * setting it keeps in a settings file. Values sent through the hub's subjects are observed with
 * sinks attached before or after the sending. The setting is read and written through the settings
 * object assigned to a hub, so it can be followed from one hub to the next.
 */
#include "app/chat/hub/chat_conversation_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/user_defaults.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::conversation {
namespace {

TEST(ChatConversationManagerTest, CurrentValuesReachLateListenersAndEventsOnlyThoseListeningAtTheTime) {
  chat::ChatConversationManager hub;
  hub.isTemporaryChat.send(true);
  std::vector<bool> temporary;
  // The sink is called with the current value while it is being attached, so the list already
  // holds one entry on the next line.
  auto a = hub.isTemporaryChat.sink([&](bool on) { temporary.push_back(on); });
  EXPECT_EQ(temporary, std::vector<bool>{true});

  models::Message sent;
  sent.localID = "u1";
  // Sent before the sink exists; an event is not replayed, so the list stays empty.
  hub.sentUserMessage.send(sent);
  std::vector<std::string> heard;
  auto b = hub.sentUserMessage.sink([&](const models::Message& m) { heard.push_back(m.localID); });
  EXPECT_TRUE(heard.empty());

  // Two hubs (the shared conversation screen has its own) do not share state.
  chat::ChatConversationManager shared;
  shared.isSharedConversationView = true;
  EXPECT_FALSE(hub.isSharedConversationView);

  // The two ids share their first part and differ in the index, which must be enough to make them
  // unequal.
  const chat::ReasoningTraceParagraphID first{"r1", 0}, second{"r1", 1};
  EXPECT_NE(first, second);
  hub.selectedReasoningTraceParagraphID.send(first);
  hub.selectedReasoningTraceParagraphID.send(std::nullopt);
  EXPECT_FALSE(hub.selectedReasoningTraceParagraphID.value());
}

TEST(ChatConversationManagerTest, DebugOverrideStreamingOutlivesTheHubInItsSettings) {
  const foundation::testing::TempFolder folder;
  const auto file = folder / "settings.json";
  std::shared_ptr<foundation::UserDefaults> settings = std::move(*foundation::UserDefaults::open(file));
  {
    chat::ChatConversationManager hub;
    hub.settings = settings;
    EXPECT_FALSE(hub.debugOverrideStreaming()) << "a fresh installation reads false";
    // Stores the inverse of what was read: false becomes true, the value expected after reopening.
    hub.setDebugOverrideStreaming(!hub.debugOverrideStreaming());
  }
  // The first hub's reference went with its scope, and this drops the test's own before the file
  // is opened again.
  settings.reset();
  std::shared_ptr<foundation::UserDefaults> reopened = std::move(*foundation::UserDefaults::open(file));
  chat::ChatConversationManager next;
  next.settings = reopened;
  EXPECT_TRUE(next.debugOverrideStreaming());
  next.setDebugOverrideStreaming(!next.debugOverrideStreaming());
  next.setDebugOverrideStreaming(!next.debugOverrideStreaming());
  EXPECT_TRUE(next.debugOverrideStreaming()) << "inverting twice restores the stored value";
}

}  // namespace
}  // namespace zorb::conversation
