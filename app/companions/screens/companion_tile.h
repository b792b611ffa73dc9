// The companion grid's pieces: CompanionChatTile, a tall 9:16 portrait card
// of one companion with its name, its description, a text-chat and a
// voice-call button (a download bar in their place while the companions'
// resources download), and the "18+" badge for adult companions; and the
// grid's geometry: two columns on compact widths, three otherwise, each
// tile the available width divided by the columns less 16 points.
//
// The tile starts nothing itself: its callbacks go to whoever starts the
// sessions (the main view model). A long press opens its menu: "Text Chat"
// when `offersTextChat` says so (asked each time the menu opens) and "Erase
// Conversation", which asks for confirmation in an alert before `erase`.
//
// Declarative nodes; built and run on the main loop.
//
//   Node tile = CompanionChatTile({.imageName = "mirel", .name = "Mirel", .width = 179}, {.call = call});
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/declarative/node.h"

namespace zorb::companions {

struct CompanionTileValues {
  std::string id;
  std::string imageName;  // the portrait is imageName + "_bg"
  // Keys of the app's string table (the character's name and its "about");
  // a key without an entry shows as itself.
  std::string name;
  std::optional<std::string> description;
  bool show18Plus = false;
  double width = 0;
  bool isDownloading = false;
  double downloadProgress = 0;  // 0 to 1
};

struct CompanionTileActions {
  std::function<void()> call;  // the card and the call button
  std::function<void()> chat;
  std::function<bool()> offersTextChat;
  std::function<void()> erase;  // after the alert's "Erase"
};

// The alert's texts.
inline constexpr const char* kEraseConversationTitle = "Erase Conversation?";
inline constexpr const char* kEraseConversationMessage =
    "This conversation will be erased from your account. It will be in Recently Deleted for 30 days.";

int companionGridColumnCount(bool compactWidth);
double companionTileWidth(double availableWidth, int columnCount);

ui::Node CompanionChatTile(const CompanionTileValues& values, CompanionTileActions actions);

// The grid of tiles for `availableWidth`, scrolling, its top tenth fading.
// `fadeReach`: how far the fade's area reaches past the grid's frame on
// each side (the unsafe edges the grid meets, which the fade covers too).
ui::Node CompanionsGrid(const std::vector<CompanionTileValues>& companions, double availableWidth, bool compactWidth,
                        std::function<CompanionTileActions(const std::string& id)> actions,
                        ui::EdgeInsets fadeReach = {});

}  // namespace zorb::companions
