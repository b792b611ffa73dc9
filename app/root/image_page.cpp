/*
 * Builds the image feed screen from one set of parts, either alone or placed inside a chat
 * controller with the camera popover. Both entry points go through one private helper, which makes
 * the screens that stack over the feed first and the feed itself second. They differ in the host
 * of those stacked screens: the chat controller, or the feed, which can only be named once it
 * exists. The picture upload stands apart and shares no state with the rest.
 */
#include "app/root/image_page.h"

#include <utility>

#include "app/chat/conversations_manager.h"
#include "app/imagegen/feed/demo_video_wall.h"
#include "platform/foundation/uuid.h"
#include "platform/rpc/rpc_error.h"
#include "app/root/image_stacked_screens.h"

namespace zorb::root {

// Both parameters are taken by value, so the coroutine's frame owns the backend and the bytes
// while the upload is suspended.
runtime::Task<backend::CallOutcome<models::UploadedFile>> uploadImageTabPicture(
    std::shared_ptr<backend::ZorbBackendProtocol> api, std::string jpeg) {
  if (!api) co_return backend::BackendError(rpc::RpcError(rpc::Code::unavailable, "signed out"));
  co_return co_await api->media().uploadPicture(foundation::Uuid::random().uuidString(), std::move(jpeg));
}

namespace {

// Moves the store, the picking and the upload out of the caller's parts, so those three must not
// be used after this call. The loop and the input stay usable.
std::shared_ptr<imagegen::LumoraFeedScreen> feedScreen(ImageTabPageParts& parts, ui::ViewController* host,
                                                       std::shared_ptr<void>& keep) {
  // Must run before the feed is created: the channels' address is taken while the store is still
  // in the parts, and the section views below are made from the same `keep`.
  imagegen::FeedStackedScreens stacked = makeFeedStackedScreens(
      {.loop = parts.loop,
       .manager = parts.manager,
       .channels = parts.store ? &parts.store->channels() : nullptr,
       .host = host,
       .assetsServer = parts.assetsServer,
       .print = parts.print,
       .cancelVideoConversation = parts.cancelVideoConversation,
       .checkGate = parts.checkGate,
       .mainViewModelExists = parts.mainViewModelExists,
       .photoSaving = parts.photoSaving,
       .videoModeFacts = parts.videoModeFacts},
      keep);
  imagegen::LumoraFeedViewController::Services services;
  services.setBars = parts.setBars;
  return imagegen::LumoraFeedScreen::create({.loop = parts.loop,
                                                   .manager = parts.manager,
                                                   .page = parts.page,
                                                   .sceneIsActive = parts.sceneIsActive,
                                                   .sceneDidBecomeActive = parts.sceneDidBecomeActive,
                                                   .store = std::move(parts.store),
                                                   .navigationBarSize = parts.navigationBarSize,
                                                   .toolbarSize = parts.toolbarSize,
                                                   .cameraRoll = parts.cameraRoll,
                                                   .isSignedIn = parts.isSignedIn,
                                                   .assetsServer = parts.assetsServer,
                                                   .appOpenCount = parts.appOpenCount,
                                                   .cameraAvailable = parts.cameraAvailable,
                                                   .permissions = parts.permissions,
                                                   .demoVideos = imagegen::demoVideoURLs(ZORB_RESOURCES_DIR),
                                                   .gate = parts.checkGate,
                                                   .print = parts.print,
                                                   .services = std::move(services),
                                                   .picking = std::move(parts.picking),
                                                   .upload = std::move(parts.upload),
                                                   .stacked = std::move(stacked),
                                                   .sectionViews = makeFeedSectionViews(keep)});
}

}  // namespace

std::shared_ptr<imagegen::LumoraFeedScreen> makeImageFeedScreen(ImageTabPageParts parts, std::shared_ptr<void>& keep) {
  auto feed = feedScreen(parts, nullptr, keep);
  // The stacked screens were made with a null host, since the feed they run on did not exist yet.
  setFeedStackedHost(keep, feed.get());
  return feed;
}

std::shared_ptr<ImageTabPage> attachImageTabPage(ui::ViewController& chat, ImageTabPageParts parts) {
  auto page = std::make_shared<ImageTabPage>();
  page->feed = feedScreen(parts, &chat, page->stackedScreens);
  chat.addChild(page->feed);
  auto feedView = page->feed->viewShared();
  feedView->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  feedView->setFrame(chat.view()->bounds());
  // Index 0 puts the feed beneath whatever the chat view already shows.
  chat.view()->insertSubview(feedView, 0);
  // Comes after the feed and reads only parts its creation left in place. The page owns the
  // subscriptions, so they last as long as it does.
  page->popover = imagegen::attachCameraPopover(chat, parts.input, *parts.loop, {}, page->subscriptions);
  return page;
}

}  // namespace zorb::root
