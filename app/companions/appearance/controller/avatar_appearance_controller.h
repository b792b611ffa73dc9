// AvatarAppearanceController: the one object through which the look of a
// dressable companion changes. It applies one appearance change at a time
// to the engine manager and records each success in its composition; runs
// the appearance editor's sessions (start, cancel with roll-back, commit)
// with the engine's fitting effects; lets the companion's games put on a
// temporary outfit that is never stored; checks the stored look against the
// catalogue before the character is loaded; counts unseen catalogue items;
// and records the editor's three analytics events.
//
// A change that arrives while another is being applied fails at once with
// `busy`; nothing is queued. Engine failures are passed on unchanged and
// leave the look as it was. Store failures never reach the controller.
//
// Lives on the main loop, the engine manager's: every operation is called
// there and its tasks run there. Shared by its users; a running task keeps
// it alive. The engine manager is borrowed and must outlive it.
//   auto controller = AvatarAppearanceController::make(collection, manager, store, bundle, "mirel", analytics);
//   manager.loadCharacter(sceneId, controller->makeEngineConfiguration());
//   controller->start();
//   auto failure = co_await controller->apply(AvatarAppearance::ChangeHairStyle{style});
//   controller->commit();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/companions/animation/rendering_engine_manager.h"
#include "app/companions/appearance/avatar_appearance_mockup.h"
#include "app/companions/appearance/controller/avatar_appearance_composition.h"
#include "app/companions/appearance/controller/avatar_appearance_store.h"
#include "app/companions/appearance/controller/outfit_bundle.h"
#include "app/telemetry/analytics_value.h"
#include "app/telemetry/zorb_analytics.h"
#include "platform/runtime/task.h"

namespace zorb::companions {

class AvatarAppearanceController : public std::enable_shared_from_this<AvatarAppearanceController> {
 public:
  // Records one event: its name and properties, for every destination.
  using AnalyticsSink = std::function<void(const std::string& name, const telemetry::AnalyticsProperties&)>;
  using Failure = std::optional<AvatarAppearanceLoadingError>;

  // Records through the app's analytics, without a value, to every destination.
  static AnalyticsSink analyticsSink(telemetry::ZorbAnalytics& analytics);

  static std::shared_ptr<AvatarAppearanceController> make(AvatarAppearanceMockupCollection collection,
                                                          RenderingEngineManager& engine,
                                                          std::shared_ptr<AvatarAppearanceStore> store,
                                                          std::shared_ptr<const OutfitBundle> bundle,
                                                          std::string avatarId, AnalyticsSink analytics = {});

  const AvatarAppearanceMockupCollection& collection() const { return collection_; }
  const std::string& avatarId() const { return avatarId_; }
  const std::shared_ptr<AvatarAppearanceStore>& store() const { return store_; }
  AvatarAppearanceComposition& composition() { return composition_; }
  const AvatarAppearance& activeAppearance() const { return composition_.active; }
  bool isStarted() const { return isStarted_; }
  bool isLoading() const { return isLoading_; }

  // Whether opening and closing the editor plays the bundle's effects.
  bool shouldActivateFittingMode = true;

  // Applies one change; skipped (success, no engine call) when the item's
  // identity is already among the active look's ids. `busy` while another
  // change is being applied.
  runtime::Task<Failure> apply(AvatarAppearance::Action action);
  // Opens an editor session: marks the whole catalogue seen, enters fitting
  // mode, remembers the look to return to. A second start does nothing.
  void start();
  // Closes the session, rolling the engine and the look back; never fails.
  runtime::Task<void> cancel();
  // Closes the session keeping and storing the look.
  void commit();
  // Puts on a temporary outfit that is never stored; `busy` during an
  // editor session or while another outfit is staged. A failed change is
  // undone and not passed on.
  runtime::Task<Failure> stageOutfit(AvatarAppearance::Outfit outfit, bool withEffect);
  // Takes the temporary outfit off and puts the earlier one back; `busy`
  // during an editor session, `cancelled` when that outfit is not staged.
  runtime::Task<Failure> unstageOutfit(AvatarAppearance::Outfit outfit, bool withEffect);
  // Resets a stored look that names items the catalogue no longer offers to
  // the default, then builds the engine configuration of the active look.
  AvatarEngineConfiguration makeEngineConfiguration();
  // Catalogue items neither seen nor part of the default look; computed on
  // first read, 0 after `start()`.
  int newItemsCount();

 private:
  AvatarAppearanceController(AvatarAppearanceMockupCollection collection, RenderingEngineManager& engine,
                             std::shared_ptr<AvatarAppearanceStore> store, std::shared_ptr<const OutfitBundle> bundle,
                             std::string avatarId, AnalyticsSink analytics);

  runtime::Task<Failure> perform(AvatarAppearance::Action action);
  void enterFittingMode();
  void leaveFittingMode();
  void logAppearanceEvent(const char* name, const AvatarAppearance& appearance) const;
  void setActive(AvatarAppearance appearance);

  const AvatarAppearanceMockupCollection collection_;
  std::optional<int> newItemsCount_;
  RenderingEngineManager& engine_;
  const std::shared_ptr<AvatarAppearanceStore> store_;
  const std::shared_ptr<const OutfitBundle> bundle_;
  const std::string avatarId_;
  const AnalyticsSink analytics_;
  bool isStarted_ = false;
  bool isLoading_ = false;
  AvatarAppearanceComposition composition_;
};

// The properties of an editor event for this look: "avatarId", and
// "outfit_id", "hairstyle_id", "hairstyle_color_id" when present, and
// "background_id" ("NO_BACKGROUND" without one).
telemetry::AnalyticsProperties appearanceEventProperties(const std::string& avatarId,
                                                         const AvatarAppearance& appearance);

}  // namespace zorb::companions
