// The action bar's sharing: the share link through the share sheet and the
// post to Vane through the Quillet composer, both over the backend's share
// link of the conversation up to this reply.
#include <memory>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/cells/reply/zorb_message_actions_view.h"
#include "app/chat/message_analytics.h"
#include "app/session/zorb_model.h"
#include "app/ui/alert_presenter.h"
#include "api/backend/backend_error.h"
#include "api/backend/call_outcome.h"
#include "api/backend/zorb_backend.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url.h"
#include "platform/image/image_loader.h"
#include "platform/photos/photo_library.h"
#include "platform/runtime/task.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

namespace {

// The share link of the conversation up to the reply, or the backend's
// error.
runtime::Task<backend::CallOutcome<std::string>> fetchShareURL(std::shared_ptr<chat::ChatViewModel> chat,
                                                                     std::string conversationID,
                                                                     std::string responseID) {
  // The parameters are taken by value, so the coroutine's own frame keeps the chat and both ids
  // alive while the request is suspended.
  co_return co_await chat->zorbAPI()->backend()->sharing().shareConversation(std::move(conversationID), std::move(responseID));
}

}  // namespace

// Everything outside the unreserved set is escaped, so the link stays a single query value:
// "a/b?c=d" becomes "a%2Fb%3Fc%3Dd". Unescaped, an "&" in it would cut the message short.
std::string ZorbMessageActionsView::vaneComposerURL(const std::string& shareURL) {
  return "quillet://post?message=" + foundation::percentEncode(shareURL, foundation::UrlCharacterSet::unreserved());
}

// This only dims the button and does not disable it; repeated taps are turned away by the callers'
// own flags, `isSharingLink_` and `isDownloadingImages_`.
void ZorbMessageActionsView::startBusy(appui::ZBButton& button, ui::ActivityIndicatorView& spinner) {
  addSubview(spinner.sharedSelf());
  spinner.setCenter(button.center());
  spinner.startAnimating();
  spinner.setAlpha(1);
  button.setAlpha(0.5);
}

// The spinner stays a subview and is merely made invisible, ready for the next startBusy.
void ZorbMessageActionsView::endBusy(appui::ZBButton& button, ui::ActivityIndicatorView& spinner) {
  button.setAlpha(1);
  spinner.setAlpha(0);
  spinner.stopAnimating();
}

void ZorbMessageActionsView::shareTapped() {
  if (isSharingLink_) return;
  auto chat = chatViewModel();
  if (!chat) return;
  const auto conversationID = chat->conversationsManager()->list().selectedConversation().conversationID;
  // Both ids are checked before the button turns busy, since nothing would end the busy state if
  // no request followed.
  if (!conversationID || !message_.responseID) return;
  startBusy(*shareLinkButton, *shareLinkProgressView);
  isSharingLink_ = true;
  // The request keeps the bar until it ends, as the button's state needs.
  auto self = std::static_pointer_cast<ZorbMessageActionsView>(sharedSelf());
  // The lambda captures nothing on purpose: it is gone when shareTapped returns, while its
  // coroutine runs on. Captures would dangle, whereas parameters are kept in the coroutine's
  // frame.
  auto run = [](std::shared_ptr<ZorbMessageActionsView> bar, std::shared_ptr<chat::ChatViewModel> chat,
                std::string conversationID, std::string responseID) -> runtime::Task<void> {
    auto url = co_await fetchShareURL(chat, std::move(conversationID), std::move(responseID));
    if (url.ok()) {
      foundation::Json properties = chat::responseAnalyticsProperties(bar->message_);
      properties["share_url"] = url.value();
      chat->host().logEvent("chat_share_pressed", properties, telemetry::allTrackers());
      // The event is logged with or without a window, but the share sheet needs one to be
      // presented in.
      if (ui::Window* w = bar->window()) {
        auto window = std::static_pointer_cast<ui::Window>(w->sharedSelf());
        appui::AlertPresenter(chat->loop(), [window] { return window; }).presentShareSheet({url.value()});
      }
    } else {
      chat->host().log("Failed to get share conversation URL: " + backend::diagnosticDescription(url.error()), telemetry::LogLevel::error);
    }
    const bool success = url.ok();
    std::weak_ptr<ZorbMessageActionsView> weak = bar;
    chat->loop().async([weak, success] {
      if (auto b = weak.lock()) b->finishShare(success);
    });
    // Success and failure both come through here. An early co_return above would leave the flag
    // set, and the bar would ignore every later share tap.
    bar->isSharingLink_ = false;
  };
  runtime::spawnDetached(chat->loop(), run(self, chat, *conversationID, *message_.responseID));
}

void ZorbMessageActionsView::finishShare(bool success) {
  if (success) showImage(*shareLinkButton, "zorb-checkmark");
  endBusy(*shareLinkButton, *shareLinkProgressView);
  ui::Window* w = window();
  if (!w) return;
  std::weak_ptr<ZorbMessageActionsView> weak = std::static_pointer_cast<ZorbMessageActionsView>(sharedSelf());
  // A success keeps the checkmark for two seconds before the share icon returns; after a failure
  // the same icon is set again after 0.3 seconds.
  w->timeline().post(success ? 2.0 : 0.3, [weak] {
    if (auto b = weak.lock()) b->showImage(*b->shareLinkButton, "zorb-share");
  });
}

void ZorbMessageActionsView::postToVane() {
  auto chat = chatViewModel();
  if (!chat) return;
  const auto conversationID = chat->conversationsManager()->list().selectedConversation().conversationID;
  if (!conversationID || !message_.responseID) return;
  ui::Window* w = window();
  // Passed on as a weak pointer, so a window closed during the request is not kept alive; the
  // composer is then not opened.
  std::shared_ptr<ui::Window> window = w ? std::static_pointer_cast<ui::Window>(w->sharedSelf()) : nullptr;
  // This task does not keep the bar: it needs only the reply and the window.
  auto run = [](std::shared_ptr<chat::ChatViewModel> chat, std::weak_ptr<ui::Window> weakWindow,
                models::Message reply, std::string conversationID) -> runtime::Task<void> {
    // `reply` is a copy of the message made at the tap, with its response id already checked, so
    // later changes to the bar's message do not affect this request.
    auto url = co_await fetchShareURL(chat, std::move(conversationID), *reply.responseID);
    if (!url.ok()) {
      chat->host().log("Failed to share on Vane: " + backend::diagnosticDescription(url.error()), telemetry::LogLevel::error);
      co_return;
    }
    const std::string composer = vaneComposerURL(url.value());
    if (foundation::Url::parse(composer).ok()) {
      foundation::Json only = foundation::Json::object();
      only["share_url"] = url.value();
      chat->host().logEvent("chat_share_to_vane_pressed", only, telemetry::allTrackers());
      if (auto window = weakWindow.lock()) window->system().openURL(composer);
    }
    // Sent for every link received, even when the composer was not opened; only a failed request
    // skips it.
    foundation::Json properties = chat::responseAnalyticsProperties(reply);
    properties["target"] = "vane";
    chat->host().logEvent("chat_share_pressed", properties, telemetry::allTrackers());
  };
  runtime::spawnDetached(chat->loop(), run(chat, window, message_, *conversationID));
}

void ZorbMessageActionsView::downloadTapped() {
  // Logged before the permission check, so taps that photo access then turns away are counted too.
  logEvent("chat_download_images");
  if (services_.photoLibrary) {
    using photos::PhotoAuthorizationStatus;
    const auto status = services_.photoLibrary->authorizationStatus(photos::PhotoAccessLevel::addOnly);
    // Only a refusal stops here. Any other status goes on to the download, as does a bar without a
    // photo library.
    if (status == PhotoAuthorizationStatus::restricted || status == PhotoAuthorizationStatus::denied) return;
  }
  downloadImages();
}

void ZorbMessageActionsView::downloadImages() {
  if (isDownloadingImages_) return;
  isDownloadingImages_ = true;
  startBusy(*downloadButton, *downloadProgressView);
  // A moderated image never gets an address: only the others are waited
  // for.
  std::vector<std::string> urls;
  std::size_t expected = 0;
  for (const auto& image : message_.generatedImages) {
    if (image.url) urls.push_back(*image.url);
    // Take four images: two with addresses, one moderated without and one still to come. That
    // makes two addresses against three expected, so the download waits. A moderated image that
    // does have an address counts on both sides.
    if (image.url || !image.moderated) ++expected;
  }
  auto chat = chatViewModel();
  waitsForImageURLs_ = urls.size() < expected;
  // If every image was moderated and has no address, nothing is expected and nothing is waited
  // for; the empty list ends the download here.
  if (waitsForImageURLs_ || urls.empty() || !chat || !services_.imageLoader || !services_.pictureSaver) {
    // Nothing complete to save yet (or nowhere to save it): the button comes
    // back at once rather than staying busy.
    finishDownload(0);
    return;
  }
  struct Progress {
    std::size_t pending;
    int saved = 0;
  };
  // The callbacks share this count, and it starts at the full number so that a load answering at
  // once cannot finish the batch early.
  auto progress = std::make_shared<Progress>(Progress{urls.size()});
  std::weak_ptr<ZorbMessageActionsView> weak = std::static_pointer_cast<ZorbMessageActionsView>(sharedSelf());
  std::shared_ptr<PictureSaver> saver = services_.pictureSaver;
  std::weak_ptr<chat::ChatViewModel> weakChat = chat;
  // Must run exactly once per address, on every path: a missed call would leave the button busy,
  // and an extra one would finish too soon. Of three addresses with one failure, the last call
  // reports two saved.
  auto ended = [weak, progress](bool saved) {
    if (saved) ++progress->saved;
    if (--progress->pending > 0) return;
    if (auto b = weak.lock()) b->finishDownload(progress->saved);
  };
  auto fail = [weakChat](const std::string& url, const Error& error) {
    if (auto c = weakChat.lock()) {
      c->host().log("Couldn't download image for " + url + ": " + error.describe(), telemetry::LogLevel::error);
    }
  };
  for (const auto& url : urls) {
    std::optional<image::ImageRequest> request =
        services_.imageRequest ? services_.imageRequest(url) : std::optional<image::ImageRequest>({.url = url});
    // A request builder may decline an address; it then counts as not saved, and no error is
    // logged.
    if (!request) {
      ended(false);
      continue;
    }
    imageLoads_.push_back(services_.imageLoader->load(*request, [saver, url, ended, fail](Result<ui::Image> image) {
      if (!image.ok()) {
        fail(url, image.error());
        ended(false);
        return;
      }
      // An image counts only once its save has ended, not when it is loaded. The callbacks own the
      // saver, so it outlives the bar if need be.
      saver->save(*image, [saver, url, ended, fail](Result<void> saved) {
        if (!saved.ok()) fail(url, saved.error());
        ended(saved.ok());
      });
    }));
  }
}

void ZorbMessageActionsView::finishDownload(int saved) {
  isDownloadingImages_ = false;
  // One saved picture is enough for the checkmark, even if others failed.
  if (saved > 0) showImage(*downloadButton, "zorb-checkmark");
  endBusy(*downloadButton, *downloadProgressView);
  ui::Window* w = window();
  // With nothing saved the icon was never changed, so there is nothing to put back.
  if (!w || saved == 0) return;
  std::weak_ptr<ZorbMessageActionsView> weak = std::static_pointer_cast<ZorbMessageActionsView>(sharedSelf());
  w->timeline().post(2.0, [weak] {
    if (auto b = weak.lock()) b->showImage(*b->downloadButton, "zorb-save");
  });
}

}  // namespace zorb::conversation
