// LightboxMetrics: the lightbox's measures (the media's height bounds, the
// bar and the gaps, the insets of the prompts and the error box), its
// zoom, scroll and progress thresholds and the names of the feature gates
// it reads. Constants only.
//
//   bar->setBounds({{0, 0}, {width, LightboxMetrics::kBarHeight}});
#pragma once

namespace zorb::imagegen {

struct LightboxMetrics {
  static constexpr double kMaximumZoomScale = 3;
  static constexpr double kDoubleTapZoomScale = 2;
  static constexpr double kBarHeight = 48;
  static constexpr double kGap = 4;
  static constexpr double kMinimumMediaHeight = 400;
  static constexpr double kMaximumMediaFraction = 0.7;
  static constexpr double kNarrowContentWidth = 700;
  static constexpr double kPromptSideInset = 48;
  static constexpr double kStickyThreshold = -48;
  static constexpr double kProgressBarHeight = 3;
  static constexpr double kErrorSideMargin = 40;
  static constexpr double kErrorFade = 0.3;
  static constexpr double kCollapsedEditHeight = 10;
  static constexpr double kFirstLoadMoreOffset = 25;
  // A tile's item opens in a lightbox only once its picture is further along.
  static constexpr double kOpenProgress = 60;
  static constexpr const char* kNarrowContentGate = "ios_lumora_ipad_narrow_content_enabled";
  static constexpr const char* kModalPresentationGate = "ios_lumora_modal_presentation_fix";
  static constexpr const char* kScrollingContainerGate = "ios_lumora_image_scrolling_container_fix";
};

}  // namespace zorb::imagegen
