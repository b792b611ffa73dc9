/*
 * Builds the node that plays a rendered clip. A coordinator in the component's state carries the
 * player from one evaluation to the next; an evaluation first replaces the player if the file
 * changed, then applies isPlaying to it, then hosts its view.
 */
#include "app/companions/screens/clip_video_view.h"

#include "platform/ui/declarative/node_impl.h"

namespace zorb::companions {

using namespace ui::nodes;

namespace {

// The player made for the view, kept across evaluations.
struct Coordinator {
  std::filesystem::path url;
  std::shared_ptr<ClipVideoPlayer> player;
  // Set even when the factory gives no player, so an unplayable file is tried once and not again
  // on each evaluation.
  bool made = false;
};

void applyPlaying(ClipVideoPlayer& player, bool isPlaying) {
  if (isPlaying) {
    player.play();
  } else {
    player.pause();
  }
  player.setMuted(!isPlaying);
}

}  // namespace

ui::Node ClipVideoView(std::filesystem::path url, bool isPlaying, ClipVideoPlayerFactory players) {
  return Component([url = std::move(url), isPlaying, players = std::move(players)](ui::BuildContext& ctx) {
    auto coordinator = ctx.state<std::shared_ptr<Coordinator>>(std::make_shared<Coordinator>()).get();
    if (!coordinator->made || coordinator->url != url) {
      coordinator->made = true;
      coordinator->url = url;
      coordinator->player = players ? players(url) : nullptr;
    }
    if (!coordinator->player) return EmptyNode();
    auto player = coordinator->player;
    applyPlaying(*player, isPlaying);
    // Keyed by the file so that another clip gets its own view.
    return Hosted([player] { return player->view(); }).id(url.string()).accessibilityIdentifier("clip-video");
  });
}

}  // namespace zorb::companions
