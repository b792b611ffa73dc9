// The clone of a conversation begun before sign-in (MainViewController).
#include "api/backend/backend_error.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/shell/main/main_view_controller.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/main/share_link_id.h"

namespace zorb::shell {

runtime::Task<void> MainViewController::cloneAnonymousConversation(std::string link) {
  // The controller stays alive while the clone runs.
  auto self = std::static_pointer_cast<MainViewController>(shared_from_this());
  auto model = deps_.mainViewModel;
  auto shareID = shareLinkID(link, deps_.webHost);
  if (!shareID) {
    model->context().log("Saved anon convo link is not a share link of " + deps_.webHost + "; nothing cloned",
                         telemetry::LogLevel::error);
    co_return;
  }
  auto api = deps_.backend ? deps_.backend() : nullptr;
  auto store = model->conversationsManager();
  if (!api || !store) co_return;
  auto cloned = co_await api->conversations().cloneConversation(*shareID);
  if (!cloned.ok()) {
    const Error error = backend::toError(cloned.error());
    model->context().log("Could not continue conversation: " + error.describe(), telemetry::LogLevel::error);
    if (deps_.presentAlert) deps_.presentAlert("Error", error.describe());
    // The saved link was consumed: it is not tried again, so nothing else
    // would delete it.
    (void)co_await api->sharing().deleteShareLink(*shareID);
    co_return;
  }
  const models::Conversation& clone = cloned.value();
  // Ids only: the clone holds the user's messages.
  model->context().log(
      "From anon, successfully cloned conversation " + clone.conversationID.value_or("") + " from share " + *shareID,
      telemetry::LogLevel::success);
  std::vector<models::Conversation> list{clone};
  for (const auto& c : *store->list().conversations().value()) list.push_back(c);
  store->list().replaceConversations(std::move(list));
  store->list().select(clone.localID);
  store->list().announceSelectedConversation(clone);
  model->sidebarsManager()->triggerDetentShown.send(appui::SidebarLayout::none);
  // The transcript is laid out by then.
  if (deps_.scrollChatToBottom) model->loop().postAfter(std::chrono::milliseconds(150), deps_.scrollChatToBottom);
  store->channels().setShareLinkConversation(std::nullopt);
  // The link has served its purpose; a refusal leaves it to its owner.
  auto deleted = co_await api->sharing().deleteShareLink(*shareID);
  if (!deleted.ok()) {
    model->context().log("Could not delete the share link " + *shareID +
                             " after the clone: " + backend::toError(deleted.error()).describe(),
                         telemetry::LogLevel::warning);
  }
}

}  // namespace zorb::shell
