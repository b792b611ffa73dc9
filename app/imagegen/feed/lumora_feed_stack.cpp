#include "app/imagegen/feed/lumora_feed_stack.h"

#include <algorithm>

#include "app/imagegen/feed/feed_media_matching.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::imagegen {

LumoraFeedStack::LumoraFeedStack(FeedEngine& engine, Services services)
    : engine_(engine), services_(std::move(services)) {}

void LumoraFeedStack::enterStackedMode() {
  if (services_.setBars) services_.setBars(/*showUpload=*/false, /*disablePaging=*/true, /*showNavigationBar=*/false);
}

void LumoraFeedStack::openLightbox(const LumoraImage& item, const std::string& source,
                                   std::optional<std::size_t> delegate) {
  ZORB_ASSERT_UI_THREAD();
  if (services_.setInputFocused) services_.setInputFocused(false);
  if (services_.pauseAllVideos) services_.pauseAllVideos();
  const auto& saved = engine_.savedPosts();
  LightboxRequest request;
  request.item = item;
  request.liked = std::any_of(saved.begin(), saved.end(), [&](const LumoraPost& post) {
    return sameImageStrict(post.image.imageURL, item.imageURL);
  });
  request.withInputBarSpace = item.isUserUploaded();
  request.fullScreen = services_.gate && services_.gate(kFullScreenGate);
  request.delegate = delegate;
  enterStackedMode();
  if (services_.record) {
    auto properties = item.analyticsProperties();
    properties["source"] = source;
    services_.record("image_feed_image_selected", std::move(properties));
  }
  if (services_.presentLightbox) services_.presentLightbox(request);
}

void LumoraFeedStack::openSharedMediaPost(const LumoraImage& item) {
  ZORB_ASSERT_UI_THREAD();
  const auto chain = services_.presented ? services_.presented() : std::vector<Presented>{};
  std::optional<std::size_t> delegate;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (chain[i].kind != Presented::Kind::other) delegate = i;
  }
  if (delegate && chain[*delegate].kind == Presented::Kind::lightbox && chain[*delegate].pausePlayers) {
    chain[*delegate].pausePlayers();
  }
  openLightbox(item, "sharedMediaPost", delegate);
  if (services_.setLightboxDisplayedImage) services_.setLightboxDisplayedImage(item);
}

void LumoraFeedStack::openGallery() {
  ZORB_ASSERT_UI_THREAD();
  if (services_.record) services_.record("image_feed_gallery_opened", {});
  const auto chain = services_.presented ? services_.presented() : std::vector<Presented>{};
  if (!chain.empty()) {
    const auto& presented = chain.front();
    if (presented.stack && !presented.isBeingDismissed) presented.stack->openLibrary();
    return;  // anything else presented: nothing opens
  }
  if (services_.pauseAllVideos) services_.pauseAllVideos();
  enterStackedMode();
  if (services_.presentLibrary) services_.presentLibrary(services_.gate && services_.gate(kFullScreenGate));
}

void LumoraFeedStack::returnToFeed() {
  ZORB_ASSERT_UI_THREAD();
  const auto chain = services_.presented ? services_.presented() : std::vector<Presented>{};
  if (chain.empty()) return;
  if (services_.dismiss) services_.dismiss(0);
  if (chain.front().kind != Presented::Kind::library && services_.restoreFeedAfterLightbox) {
    services_.restoreFeedAfterLightbox();
  }
}

}  // namespace zorb::imagegen
