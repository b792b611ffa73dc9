/*
 * Translates requests from the root of the app into calls on the main view model, its sidebars
 * manager and conversation store, or into one of the optional hooks. The model and the view
 * controller are made on demand, so whichever request comes first may create them. Where a store
 * or a hook is missing, most requests still send their line, so `recorded` tells what was asked
 * for, not what succeeded. Sharing goes through this object's own `backend` hook and works on a
 * conversation id and a response id, the pair that conversationToKeep() returns.
 */
#include "app/shell/main/main_screen_controller.h"

#include "api/backend/backend_error.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/main/share_link_id.h"
#include "app/shell/startup/main_screen.h"
#include "platform/runtime/task_handle.h"

namespace zorb::shell {

MainScreenController::MainScreenController(MakeModel makeModel, MakeController makeController)
    : makeModel_(std::move(makeModel)), makeController_(std::move(makeController)) {}

std::shared_ptr<chat::UserManager> MainScreenController::userManager() { return mainViewModel()->userManager(); }

// Made once and then reused, so the requests all act on one model. A factory that returns null is
// asked again on the next call.
std::shared_ptr<MainViewModel> MainScreenController::mainViewModel() {
  if (!model_) model_ = makeModel_();
  return model_;
}

// The controller is built around the same cached model, so asking for it first also makes the
// model.
std::shared_ptr<MainViewController> MainScreenController::mainViewController() {
  if (!controller_) controller_ = makeController_(mainViewModel());
  return controller_;
}

void MainScreenController::reloadForSession(bool resetLayout) {
  // view() is called for its effect, which is to have the view loaded before reloadSession() works
  // on it; its result is dropped.
  auto controller = mainViewController();
  (void)controller->view();
  controller->reloadSession(resetLayout);
  record(resetLayout ? "reload for session" : "reload for session, layout kept");
}

void MainScreenController::resignComposer() {
  if (auto store = mainViewModel()->conversationsManager()) store->channels().askInputFieldFocus(false);
  record("resign composer");
}

void MainScreenController::showPage(appui::SidebarLayout layout, bool animated) {
  auto sidebars = mainViewModel()->sidebarsManager();
  if (animated) {
    sidebars->triggerDetentShown.send(layout);
  } else {
    sidebars->triggerDetentShownWithoutAnimation.send(layout);
  }
  // Indexed by the layout's numeric value, so the names must follow the enum's order and cover its
  // values; a new layout without a name here would read past the array. For example,
  // showPage(lumora, false) records "page lumora without animation".
  static constexpr const char* kNames[] = {"main", "sidebar", "lumora", "companions"};
  record(std::string("page ") + kNames[static_cast<int>(layout)] + (animated ? "" : " without animation"));
}

// The line lists what the items hold, in order: one item with the text hi and another with an
// image give `composer text "hi" image`. Items are described before the composer gets them, so the
// line goes out even without fillComposer.
void MainScreenController::loadShareContent(const std::vector<models::ShareContentRepresentation>& items) {
  std::string line = "composer";
  for (const auto& item : items) {
    if (item.text()) line += " text \"" + *item.text() + "\"";
    if (item.url()) line += " file";
    if (item.image()) line += " image";
    if (item.isUnhandled()) line += " unhandled";
  }
  record(line);
  if (fillComposer) fillComposer(items);
}

void MainScreenController::loadShareLinkConversation(const std::string& shareID) {
  if (auto store = mainViewModel()->conversationsManager()) store->channels().setShareLinkConversation(shareID);
  record("shared conversation " + shareID);
}

// The id is taken by value because the coroutine still needs it after it has been suspended; a
// reference could dangle by then.
runtime::Task<void> MainScreenController::switchToConversation(std::string conversationID) {
  record("conversation " + conversationID);
  co_await mainViewModel()->navigation().openConversation(conversationID);
}

void MainScreenController::startNewAudioConversation(VoiceModeEntryPoint entryPoint) {
  // The shell's entry point and the voice module's are separate types joined by their raw name. A
  // new entry point needs the same name on both sides for the conversion below to find it.
  const std::string_view name = voiceModeEntryPointName(entryPoint);
  record("voice mode from " + std::string(name));
  mainViewModel()->voiceMode().startNewAudioConversation(voice::voiceModeEntryPointFromRawValue(name));
}

runtime::Task<bool> MainScreenController::startCompanionCall(std::string companionID,
                                                             std::optional<models::CompanionFollowup> followup) {
  record("companion " + companionID + (followup ? " follow-up" : ""));
  // The local pointer keeps the model alive while the call is starting, since it is used again
  // after the await.
  auto model = mainViewModel();
  if (model->context().hasCompanionObjects()) {
    // The call starts on the companions page; elsewhere the request only
    // leaves companion mode.
    model->sidebarsManager()->triggerDetentShownWithoutAnimation.send(appui::SidebarLayout::companions);
    auto started = co_await model->companionSessions().startCompanionCallByID(
        companionID, std::move(followup), models::CompanionPresentationSource::deepLink);
    // The selection is read after the await, so a call that started still gives false if the user
    // has meanwhile moved to another companion. True means that the requested companion is the
    // selected one now.
    co_return started.ok() && model->conversationsManager() &&
        model->conversationsManager()->list().selectedCompanionID().value() == companionID;
  }
  // With neither companion objects nor the hook, the recorded line is all that happens and the
  // request counts as handled.
  if (!startCompanion) co_return true;
  runtime::Task<bool> call = startCompanion(std::move(companionID), std::move(followup));
  const bool started = co_await std::move(call);
  co_return started;
}

void MainScreenController::openSharedMediaPost(const std::string& postID) {
  record("media post " + postID);
  if (openMediaPost) openMediaPost(postID);
}

void MainScreenController::showUploadImageGallery() {
  record("upload gallery");
  if (showUploadGallery) showUploadGallery();
}

void MainScreenController::requestUpload(const foundation::Data& image, const std::string& source) {
  record("image upload " + std::to_string(image.size()) + " bytes from " + source);
  if (uploadImage) uploadImage(image, source);
}

void MainScreenController::launchNewConversation() {
  if (auto store = mainViewModel()->conversationsManager()) store->startNewConversation();
  record("new conversation");
}

std::optional<std::pair<std::string, std::string>> MainScreenController::conversationToKeep() {
  auto store = mainViewModel()->conversationsManager();
  if (!store) return std::nullopt;
  const auto selected = store->list().selectedConversation();
  // A conversation qualifies when it has an id and its last message carries a response id. If the
  // last message has none yet, the result is none, even if earlier messages have one.
  if (!selected.conversationID || selected.messages.empty() || !selected.messages.back().responseID) return std::nullopt;
  return std::pair{*selected.conversationID, *selected.messages.back().responseID};
}

runtime::Task<std::optional<std::string>> MainScreenController::shareConversation(std::string conversationID,
                                                                                  std::string responseID) {
  record("share " + conversationID + " up to " + responseID);
  auto api = backend ? backend() : nullptr;
  if (!api) co_return std::nullopt;
  auto model = mainViewModel();
  auto url = co_await api->sharing().shareConversation(conversationID, responseID);
  // A failed share is logged and returned as none, the same result as having no backend, so the
  // caller can tell the two apart only by the log.
  if (!url.ok()) {
    model->context().log("Error getting convo ID from anon: " + backend::toError(url.error()).describe(),
                         telemetry::LogLevel::error);
    co_return std::nullopt;
  }
  // The link opens the user's messages to anyone holding it: ids only in the log.
  model->context().log("Got share URL for anon copy of conversation " + conversationID + " up to " + responseID,
                       telemetry::LogLevel::success);
  co_return url.value();
}

void MainScreenController::forgetSavedShareLink() {
  if (!viewModel || !viewModel->savedAnonConversationURL) return;
  // Copied before the reset below, which destroys the stored string.
  const std::string link = *viewModel->savedAnonConversationURL;
  // The link is dropped before the id and the backend are checked. If either is missing, the app
  // still forgets the link and no delete request is sent.
  viewModel->savedAnonConversationURL.reset();
  auto id = shareLinkID(link, webHost);
  auto api = backend ? backend() : nullptr;
  if (!id || !api) return;
  record("delete share " + *id);
  // The lambda captures nothing and gets its values as parameters: the coroutine's frame keeps
  // parameters, while captures would die with the temporary lambda at the end of this statement.
  // The model is passed weakly, so a slow delete does not keep it alive; if it is gone, just the
  // log line is lost.
  runtime::spawnDetached(mainViewModel()->loop(), [](std::shared_ptr<backend::ZorbBackendProtocol> api, std::string id,
                                                     std::weak_ptr<MainViewModel> weak) -> runtime::Task<void> {
    auto deleted = co_await api->sharing().deleteShareLink(id);
    if (auto model = weak.lock(); model && !deleted.ok()) {
      model->context().log(
          "Could not delete the share link " + id + ": " + backend::toError(deleted.error()).describe(),
          telemetry::LogLevel::warning);
    }
  }(api, *id, mainViewModel()));
}

}  // namespace zorb::shell
