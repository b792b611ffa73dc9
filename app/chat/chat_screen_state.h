// The small per-screen and app-wide state holders the chat view model works
// with: the top bar, the sidebars, the scene state of the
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

#include "app/imagegen/model/lumora_post.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::chat {

struct NavigationBarViewModel {
  runtime::CurrentValueSubject<bool> showBackgroundBlur{false};
};

enum class SidebarLayout { none, left, lumora, companions };

struct SidebarsManager {
  runtime::PassthroughSubject<SidebarLayout> triggerDetentShown;
};

// The scene state of the app-wide view model.
struct AppViewModel {
  runtime::CurrentValueSubject<bool> sceneIsActive{true};
  runtime::PassthroughSubject<std::monostate> sceneDidBecomeActive;
  std::optional<std::string> savedAnonConversationURL;
};

using imagegen::LumoraImage;
using imagegen::LumoraPost;

// The saved posts of the image generation manager, as the chat view model
// updates them; the manager itself replaces this holder.
struct ImageGenerationManager {
  std::vector<LumoraPost> savedPosts;
  runtime::CurrentValueSubject<std::vector<LumoraPost>> savedPostsUpdated{std::vector<LumoraPost>{}};
  // A request id: the Lumora feed scrolls to that generation's prompt.
  runtime::PassthroughSubject<std::string> scrollToRequestID;
};

}  // namespace zorb::chat
