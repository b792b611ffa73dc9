// AvatarAppearanceComposition: the appearance state of one dressable
// companion inside its appearance controller. It keeps apart the look shown
// now (`active`), the look an editor session returns to on cancel (`temp`)
// and an outfit only being tried on (`staged`), which is never stored.
//
// Whoever assigns a new `active` announces it with `publish`; listeners
// `subscribe` after reading `active` for the starting value. The stream
// buffers without bound, drops a value equal to the one sent just before
// it, and hands every value to every listener in the order sent.
//
// Lives on the main loop, owned by its controller; the store is shared.
//   AvatarAppearanceComposition composition(store);
//   composition.active.outfit = outfit;
//   composition.publish(composition.active);
//   composition.persist();
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/companions/animation/engine_commands.h"
#include "app/companions/animation/event_broadcast.h"
#include "app/companions/appearance/avatar_appearance.h"
#include "app/companions/appearance/controller/avatar_appearance_store.h"

namespace zorb::companions {

class AvatarAppearanceComposition {
 public:
  struct StagedOutfit {
    std::optional<AvatarAppearance::Outfit> from;
    std::optional<AvatarAppearance::Outfit> to;
  };
  // What `unstage` gives: the outfit to go back to, or `cancelled`.
  struct Unstaged {
    std::optional<AvatarAppearance::Outfit> previous;
    std::optional<AvatarAppearanceLoadingError> error;
  };

  // Loads the store's appearance as `active` and `temp`; nothing staged,
  // nothing sent.
  explicit AvatarAppearanceComposition(std::shared_ptr<AvatarAppearanceStore> store);

  AvatarAppearanceComposition(const AvatarAppearanceComposition&) = delete;
  AvatarAppearanceComposition& operator=(const AvatarAppearanceComposition&) = delete;

  AvatarAppearance active;
  std::optional<StagedOutfit> staged;
  AvatarAppearance temp;

  const std::shared_ptr<AvatarAppearanceStore>& store() const { return store_; }

  // A new listener's stream of appearances sent from now on.
  runtime::AsyncStream<AvatarAppearance> subscribe() { return publisher_.subscribe(); }
  // Sends `appearance` to every listener unless it equals the last one sent.
  void publish(const AvatarAppearance& appearance);

  // Writes `active` unless the store already holds it; while a tried-on
  // outfit is still worn the stored outfit is kept in its place, and once
  // another outfit is worn the try-on ends.
  void persist();
  // Ends the try-on of `outfit` (matched by id; two absent outfits match)
  // and gives the outfit worn before it; `cancelled`, changing nothing, when
  // nothing or another outfit is staged.
  Unstaged unstage(const std::optional<AvatarAppearance::Outfit>& outfit);

  // The changes that turn `from` into `to`: outfit (without effect), hair
  // style, hair colour, background. A part absent from `to` is never taken
  // off, except the background, which is removed.
  static std::vector<AvatarAppearance::Action> actions(const AvatarAppearance& from, const AvatarAppearance& to);

 private:
  std::shared_ptr<AvatarAppearanceStore> store_;
  EventBroadcast<AvatarAppearance> publisher_;
  std::optional<AvatarAppearance> lastSent_;
};

}  // namespace zorb::companions
