// ConversationNavigation: how the main screen moves between conversations
// and pages. The last ordinary conversation of the chat page is remembered
// and restored when the chat page shows again; a conversation picked in the
// sidebar moves voice mode there (a companion call ends instead); leaving
// the chat page ends the companion full-screen mode; and a conversation is
// opened by its server id, voice mode on the previous one ended first.
//
// Lives on the main loop; owned by the main view model, whose subscriptions
// call the reactions.
//
//   co_await navigation.switchToConversation("c-123", std::nullopt);
#pragma once

#include <optional>
#include <string>

#include "app/models/conversation.h"
#include "app/shell/main/main_context.h"
#include "app/shell/main/main_presentation.h"
#include "app/shell/main/main_voice_mode.h"
#include "app/shell/main/sidebars_manager.h"
#include "platform/runtime/task.h"

namespace zorb::shell {

class ConversationNavigation {
 public:
  ConversationNavigation(const MainContext& context, MainPresentation& presentation, MainVoiceMode& voiceMode,
                         SidebarsManager& sidebars);

  // The server id of the last ordinary conversation of the chat page (the
  // one selected there, or created there once the server named it): the
  // user manager's, kept for this run only; none, and nothing kept, without
  // a user manager.
  std::optional<std::string> lastConversationId() const;
  void setLastConversationId(std::optional<std::string> conversationID);

  // ---- Reactions (run by the main view model's subscriptions) ----
  void handleSidebarConversationSelection(const models::Conversation& conversation);
  void rememberSelectedConversation(const std::string& localID);
  void handleSidebarLayoutChange(appui::SidebarLayout layout);

  // Open the conversation with this server id unless it is already the
  // selected one, or the one being opened; voice mode on the previous one
  // ends first.
  runtime::Task<void> openConversation(std::string conversationID);
  runtime::Task<void> switchToConversation(std::string conversationID, std::optional<std::string> messageID);
  // Leaves a companion for a new ordinary conversation (no companion
  // selected, the temporary chat ended), the remembered one kept.
  void leaveCompanionMode();

 private:
  const MainContext& context_;
  MainPresentation& presentation_;
  MainVoiceMode& voiceMode_;
  SidebarsManager& sidebars_;
  // The server id of the conversation a switch is loading: a second switch
  // to it (the sidebar's row and the chat page's return both ask) waits for
  // nothing and loads nothing.
  std::optional<std::string> opening_;
};

}  // namespace zorb::shell
