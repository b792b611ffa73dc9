#include "tools/devbackend/long_conversation.h"

#include <array>

#include "tools/devbackend/chat_store.h"

namespace zorb::devbackend {

namespace {

constexpr std::array<const char*, 6> kPrompts = {
    "What makes the tides rise twice a day?", "Compare three languages in a table",
    "Show me some code that prints hello", "Give me a quote about planning",
    "Explain the Gaussian integral with math", "Summarise what we said so far"};

}  // namespace

std::string LongConversationSeeder::prompt(int index) {
  return std::string(kPrompts[static_cast<std::size_t>(index) % kPrompts.size()]) + " (turn " +
         std::to_string(index + 1) + ")";
}

void LongConversationSeeder::seedOnce(ChatStore& store, const std::string& owner) {
  if (turns_ <= 0) return;
  {
    std::lock_guard lock(mutex_);
    if (!seeded_.insert(owner).second) return;
    ++revision_;
  }
  zorb_api::Conversation conversation = store.createConversation(owner, false);
  if (auto updated = store.update(owner, conversation.conversation_id(), std::string(kLongConversationTitle),
                                  std::nullopt)) {
    conversation = *updated;
  }
  std::string parent;
  for (int i = 0; i < turns_; ++i) {
    auto turn = store.beginTurn(owner, conversation.conversation_id(), prompt(i), parent, "zorb-3");
    if (!turn) return;
    store.endTurn(*turn, true);
    parent = turn->modelResponseId;
  }
}

}  // namespace zorb::devbackend
