// LightboxViews: the views of a lightbox's screen that its classes share: the
// scroll view and its container, the media container with the picture's and
// the video's containers, the speech editor with its spinner, the
// navigation bar with the back and close buttons, and the anchor the
// library opens from. The lightbox makes them with itself; the buttons
// come when its view loads (the close button only for a lightbox opened
// from another).
//
// Owned by `LumoraLightboxViewController`; main loop only.
//
//   lightbox->views().scrollView->setContentOffset({0, 0}, false);
#pragma once

#include <memory>

#include "app/imagegen/library/circle_icon_button.h"
#include "app/imagegen/viewer/lightbox_speech_editing_view.h"
#include "app/imagegen/viewer/passthrough_only_hit_subviews_view.h"
#include "platform/ui/views/activity_indicator_view.h"
#include "platform/ui/views/scroll_view.h"

namespace zorb::imagegen {

struct LightboxViews {
  std::shared_ptr<ui::View> scrollViewContainer;
  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::View> mediaContainer;
  std::shared_ptr<ui::View> imageViewContainer;
  std::shared_ptr<ui::View> videoContainer;
  std::shared_ptr<LightboxSpeechEditingView> speechEditingView;
  std::shared_ptr<ui::ActivityIndicatorView> loadingIndicator;
  std::shared_ptr<PassthroughOnlyHitSubviewsView> navigationBar;
  std::shared_ptr<LargeCircleIconButton> backButton;
  std::shared_ptr<LargeCircleIconButton> closeButton;
  // The 30-point anchor at the bottom left the library opens from.
  std::shared_ptr<ui::View> librarySourceView;
};

}  // namespace zorb::imagegen
