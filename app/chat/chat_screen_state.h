// The small per-screen and app-wide state holders the chat view model works
// with: the top bar, the sidebars' page requests, the scene state of the
// app-wide view model, and the Lumora posts of the image-generation engine.
// The screens above this subsystem own the views; these hold only the
// members the chat view model reads and writes.
//
// Lives on the main loop; plain holders without logic.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/chat/app_view_model.h"
#include "app/models/imagegen/lumora_post.h"
#include "app/models/sidebar_layout.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/core/size.h"

namespace zorb::chat {

struct NavigationBarViewModel {
  runtime::CurrentValueSubject<bool> showBackgroundBlur{false};
  // The top bar's shared state: the drop-down panel under it is open, the
  // sizes and window frame it measured (none before its first layout), the
  // base bar switch, its font and outer padding, and whether it is shown.
  runtime::CurrentValueSubject<bool> isPresentingSupplementary{false};
  runtime::CurrentValueSubject<std::optional<ui::Size>> navigationBarMainContentSize{std::nullopt};
  runtime::CurrentValueSubject<std::optional<ui::Size>> navigationBarTotalContentSize{std::nullopt};
  runtime::CurrentValueSubject<std::optional<ui::Size>> navigationBarTotalContentWithSafeAreaSize{std::nullopt};
  runtime::CurrentValueSubject<std::optional<ui::Rect>> navigationBarContentFrame{std::nullopt};
  runtime::CurrentValueSubject<bool> isBaseNavigationBarShown{false};
  ui::Font navigationBarFont = ui::Font::preferred(ui::TextStyle::title3);
  ui::EdgeInsets navigationBarOuterPadding{0, 16, 0, 16};
  runtime::CurrentValueSubject<bool> showNavigationBar{true};
};

using SidebarLayout = models::SidebarLayout;

// The page requests of the main screen's sidebars manager (which extends
// this with the rest of its state).
struct SidebarsManager {
  runtime::PassthroughSubject<SidebarLayout> triggerDetentShown;
};

using imagegen::LumoraImage;
using imagegen::LumoraPost;

// SavedPostsHolder: the saved posts of the image generation engine, as the
// chat view model updates them. The engine (`imagegen::ImageGenerationManager`
// in app/imagegen/engine) holds one and shares it with the chat view model.
struct SavedPostsHolder {
  std::vector<LumoraPost> savedPosts;
  runtime::CurrentValueSubject<std::vector<LumoraPost>> savedPostsUpdated{std::vector<LumoraPost>{}};
  // A request id: the Lumora feed scrolls to that generation's prompt.
  runtime::PassthroughSubject<std::string> scrollToRequestID;
};

}  // namespace zorb::chat
