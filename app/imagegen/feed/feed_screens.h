// The feed screen in its states, for the screen gallery: loading, failed,
// the initial feed, prompts streaming with placeholders and older prompts
// truncated, a moderated tile, each camera-roll gate, the denied fallback,
// the photo strip limited and full, and narrow content.
//
// Each screen takes the maker of its sample pictures; without one the tiles
// and photos show their stand-in colours.
//
//   ui::Node screen = feedInitialScreen(pictures);
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

namespace zorb::imagegen {

// The picture a prompt's words describe, the `index`-th of its kind, at
// `width` x `height` pixels; the same arguments give the same picture.
using SamplePictures = std::function<std::optional<ui::Image>(const std::string& prompt, int index, int width, int height)>;

ui::Node feedLoadingScreen(const SamplePictures& pictures = {});
ui::Node feedFailedScreen(const SamplePictures& pictures = {});
ui::Node feedInitialScreen(const SamplePictures& pictures = {});
ui::Node feedPromptsScreen(const SamplePictures& pictures = {});
ui::Node feedNarrowScreen(const SamplePictures& pictures = {});
ui::Node feedGateTallScreen(const SamplePictures& pictures = {});
ui::Node feedGateCollapsedScreen(const SamplePictures& pictures = {});
ui::Node feedGateMinimalScreen(const SamplePictures& pictures = {});
ui::Node feedDeniedScreen(const SamplePictures& pictures = {});
ui::Node feedStripLimitedScreen(const SamplePictures& pictures = {});
ui::Node feedStripFullScreen(const SamplePictures& pictures = {});

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> feedSampleScreens(const SamplePictures& pictures);

}  // namespace zorb::imagegen
