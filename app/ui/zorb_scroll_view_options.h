// ZorbScrollViewOptions: the fixed settings of a conversation scroll view.
//
// A plain value; any thread.
//
//   ZorbScrollViewOptions options;  // defaults used by every chat
//   options.scrollContentHeightGranularity;  // 2000
#pragma once

#include <string>

namespace zorb::appui {

struct ZorbScrollViewOptions {
  // Coordinate space in which transcript items report their frames.
  std::string contentCoordinateSpaceIdentifier = "ZorbScrollViewContent";
  // Seconds of the animated scrolls (ease-out).
  double scrollAnimationDuration = 0.45;
  // Carried for the content; the scroll machinery does not read it.
  double initialContainerHeight = 100;
  // Step in points in which the hosted content view's height grows.
  double scrollContentHeightGranularity = 2000;
};

}  // namespace zorb::appui
