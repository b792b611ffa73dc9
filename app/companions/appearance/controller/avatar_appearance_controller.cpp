/*
 * Turns each requested change into an engine command, waits for the result and only then copies
 * the item into the composition, which publishes the new look. `apply` guards this path with
 * `isLoading_`; `cancel` takes the same path for its roll-back and sets the flag itself.
 * `isStarted_` marks an editor session and shuts out try-ons while it lasts. Looks reach the store
 * through the composition's `persist`, or directly when an outdated look is reset.
 */
#include "app/companions/appearance/controller/avatar_appearance_controller.h"

#include <algorithm>
#include <set>
#include <type_traits>
#include <utility>

namespace zorb::companions {
namespace {

constexpr const char* kSheetOpened = "companions_outfits_sheet_opened";
constexpr const char* kOutfitChanged = "companions_outfit_changed";
constexpr const char* kSheetCanceled = "companions_outfits_sheet_canceled";

bool contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::ranges::find(ids, id) != ids.end();
}

}  // namespace

AvatarAppearanceController::AnalyticsSink AvatarAppearanceController::analyticsSink(
    telemetry::ZorbAnalytics& analytics) {
  // The sink holds a reference, so the analytics object must outlive every copy of it.
  return [&analytics](const std::string& name, const telemetry::AnalyticsProperties& properties) {
    analytics.logEvent(name, std::nullopt, properties, telemetry::allTrackers());
  };
}

std::shared_ptr<AvatarAppearanceController> AvatarAppearanceController::make(
    AvatarAppearanceMockupCollection collection, RenderingEngineManager& engine,
    std::shared_ptr<AvatarAppearanceStore> store, std::shared_ptr<const OutfitBundle> bundle, std::string avatarId,
    AnalyticsSink analytics) {
  // The constructor is private, which rules out `std::make_shared`. Shared ownership is required,
  // because the tasks call `shared_from_this()`, which throws on an object no `shared_ptr` owns.
  return std::shared_ptr<AvatarAppearanceController>(new AvatarAppearanceController(
      std::move(collection), engine, std::move(store), std::move(bundle), std::move(avatarId), std::move(analytics)));
}

// `composition_` is built from the member `store_`, as the parameter has been moved from by then.
// This relies on `store_` being declared before `composition_` in the class.
AvatarAppearanceController::AvatarAppearanceController(AvatarAppearanceMockupCollection collection,
                                                       RenderingEngineManager& engine,
                                                       std::shared_ptr<AvatarAppearanceStore> store,
                                                       std::shared_ptr<const OutfitBundle> bundle,
                                                       std::string avatarId, AnalyticsSink analytics)
    : collection_(std::move(collection)),
      engine_(engine),
      store_(std::move(store)),
      bundle_(std::move(bundle)),
      avatarId_(std::move(avatarId)),
      analytics_(std::move(analytics)),
      composition_(store_) {}

void AvatarAppearanceController::setActive(AvatarAppearance appearance) {
  composition_.active = std::move(appearance);
  composition_.publish(composition_.active);
}

runtime::Task<AvatarAppearanceController::Failure> AvatarAppearanceController::apply(AvatarAppearance::Action action) {
  // Held in the coroutine frame, so the controller survives the wait even if its last user lets go
  // meanwhile.
  auto keep = shared_from_this();
  engine_.loop().assertCurrent();
  if (isLoading_) co_return AvatarAppearanceLoadingError::busy;
  // Set before the first suspension, so a change arriving during the wait sees it and gets `busy`.
  // `perform` does not check the flag itself; its callers must own it.
  isLoading_ = true;
  Failure failure = co_await perform(std::move(action));
  isLoading_ = false;
  co_return failure;
}

runtime::Task<AvatarAppearanceController::Failure> AvatarAppearanceController::perform(AvatarAppearance::Action action) {
  // Ids of the look before the change, used below to skip an item that is already worn.
  const std::vector<std::string> present = composition_.active.itemIds();
  // Taking the background off does not go through `applyAppearance`, so there is no failure to
  // pass on. Without a usable scene the engine call is skipped and the look still changes.
  if (std::holds_alternative<AvatarAppearance::RemoveBackground>(action)) {
    if (engine_.isSceneUsable()) engine_.renderingImplementation().changeActiveBackground(0);
    AvatarAppearance next = composition_.active;
    next.background.reset();
    setActive(std::move(next));
    co_return std::nullopt;
  }

  // The engine's form of the change, and the identity of the item it shows.
  auto [change, identity] = std::visit(
      [](const auto& a) -> std::pair<EngineAppearanceChange, std::string> {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, AvatarAppearance::ChangeOutfit>) {
          return {EngineAppearanceChange{EngineAppearanceChange::Cloth{a.outfit.id, a.withEffect}}, a.outfit.id};
        } else if constexpr (std::is_same_v<A, AvatarAppearance::ChangeHairStyle>) {
          return {EngineAppearanceChange{EngineAppearanceChange::HairStyle{a.hairStyle.id}}, a.hairStyle.id};
        } else if constexpr (std::is_same_v<A, AvatarAppearance::ChangeHairColor>) {
          return {EngineAppearanceChange{EngineAppearanceChange::HairColor{a.hairColor.color}}, a.hairColor.id};
        } else if constexpr (std::is_same_v<A, AvatarAppearance::ChangeBackground>) {
          const std::string id = a.background.id();
          return {EngineAppearanceChange{EngineAppearanceChange::OutfitBackground{id}}, id};
        } else {
          // Removal has returned above, but the visitor must compile for every alternative and
          // give the same type for each.
          return {EngineAppearanceChange{EngineAppearanceChange::OutfitBackground{}}, std::string()};
        }
      },
      action);
  if (contains(present, identity)) co_return std::nullopt;

  Failure failure = co_await engine_.applyAppearance(std::move(change));
  if (failure) co_return failure;

  // Copied after the wait rather than before it, so anything that changed in `active` meanwhile is
  // kept and only the one part is replaced.
  AvatarAppearance next = composition_.active;
  if (auto* a = std::get_if<AvatarAppearance::ChangeOutfit>(&action)) {
    next.outfit = std::move(a->outfit);
  } else if (auto* h = std::get_if<AvatarAppearance::ChangeHairStyle>(&action)) {
    next.hairStyle = std::move(h->hairStyle);
  } else if (auto* c = std::get_if<AvatarAppearance::ChangeHairColor>(&action)) {
    next.hairColor = std::move(c->hairColor);
  } else {
    // `std::get` cannot throw here: removal returned early and the other three kinds were tested
    // above.
    next.background = std::move(std::get<AvatarAppearance::ChangeBackground>(action).background);
  }
  setActive(std::move(next));
  co_return std::nullopt;
}

void AvatarAppearanceController::start() {
  engine_.loop().assertCurrent();
  if (isStarted_) return;
  foundation::DefaultsArray seen;
  for (const auto& id : collection_.allIds()) seen.emplace_back(id);
  // Replaces the stored list instead of adding to it, so ids no longer in the catalogue drop out.
  store_->keyValueStore().set(store_->seenOutfitsKey, std::move(seen));
  // Fills the cached count directly, which spares `newItemsCount` a recount.
  newItemsCount_ = 0;
  enterFittingMode();
  // The roll-back point for `cancel`. It must be taken before the session's first change.
  composition_.temp = composition_.active;
  logAppearanceEvent(kSheetOpened, composition_.active);
  isStarted_ = true;
}

// The effect needs both the flag and a usable scene, while the timing mode is set in either case;
// `leaveFittingMode` mirrors this with mode 0.
void AvatarAppearanceController::enterFittingMode() {
  if (shouldActivateFittingMode && engine_.isSceneUsable()) {
    engine_.renderingImplementation().playEffect(bundle_->fittingStartEffect(), false);
  }
  engine_.renderingImplementation().setBackgroundTimingMode(1);
}

void AvatarAppearanceController::leaveFittingMode() {
  if (shouldActivateFittingMode && engine_.isSceneUsable()) {
    engine_.renderingImplementation().playEffect(bundle_->fittingEndEffect(), false);
  }
  engine_.renderingImplementation().setBackgroundTimingMode(0);
}

runtime::Task<void> AvatarAppearanceController::cancel() {
  auto keep = shared_from_this();
  engine_.loop().assertCurrent();
  if (!isStarted_) co_return;
  // Logged before the roll-back, so the event carries the look the user gave up, not the one
  // restored.
  logAppearanceEvent(kSheetCanceled, composition_.active);
  std::vector<AvatarAppearance::Action> rollBack;
  if (composition_.temp != composition_.active) {
    rollBack = AvatarAppearanceComposition::actions(composition_.active, composition_.temp);
  }
  for (auto& action : rollBack) {
    // The flag is tested for each step, since another change may have begun while this task was
    // suspended. Such a step is skipped, and a failed one does not stop the rest.
    if (isLoading_) continue;
    isLoading_ = true;
    (void)co_await perform(std::move(action));
    isLoading_ = false;
  }
  // Steps may have been skipped or have failed, and `actions` gives none for an outfit or hair
  // part absent from `temp`. Assigning the whole look makes `active` equal to `temp` regardless.
  if (composition_.temp != composition_.active) setActive(composition_.temp);
  leaveFittingMode();
  // Cleared last, so `stageOutfit` and `unstageOutfit` answer `busy` throughout the roll-back.
  isStarted_ = false;
}

void AvatarAppearanceController::commit() {
  engine_.loop().assertCurrent();
  if (!isStarted_) return;
  // Sent on every commit of an open session, even when the look is the same as at the start.
  logAppearanceEvent(kOutfitChanged, composition_.active);
  composition_.persist();
  leaveFittingMode();
  isStarted_ = false;
}

runtime::Task<AvatarAppearanceController::Failure> AvatarAppearanceController::stageOutfit(
    AvatarAppearance::Outfit outfit, bool withEffect) {
  auto keep = shared_from_this();
  engine_.loop().assertCurrent();
  if (isStarted_) co_return AvatarAppearanceLoadingError::busy;
  // Already wearing the outfit counts as success and stages nothing, so there is nothing to
  // unstage afterwards.
  if (composition_.active.outfit && composition_.active.outfit->id == outfit.id) co_return std::nullopt;
  if (composition_.staged) co_return AvatarAppearanceLoadingError::busy;
  composition_.temp = composition_.active;
  composition_.temp.outfit = outfit;
  // Recorded before the wait: a second try-on arriving meanwhile gets `busy`, and a `persist`
  // after the change knows to keep the stored outfit. From A to B this holds {A, B}.
  composition_.staged = AvatarAppearanceComposition::StagedOutfit{composition_.active.outfit, outfit};
  // Named before the wait: a temporary inside a co_await expression is not
  // safe with every compiler this builds on.
  AvatarAppearance::Action change = AvatarAppearance::ChangeOutfit{outfit, withEffect};
  Failure failure = co_await apply(std::move(change));
  // Clears `staged`, so that `persist` treats the outfit still worn as a lasting one. A `busy`
  // from `apply` ends here too.
  if (failure) (void)composition_.unstage(outfit);
  composition_.persist();
  co_return std::nullopt;
}

runtime::Task<AvatarAppearanceController::Failure> AvatarAppearanceController::unstageOutfit(
    AvatarAppearance::Outfit outfit, bool withEffect) {
  auto keep = shared_from_this();
  engine_.loop().assertCurrent();
  if (isStarted_) co_return AvatarAppearanceLoadingError::busy;
  // Ends the try-on before the engine is asked to change back. For {A, B} and the argument B it
  // gives A.
  AvatarAppearanceComposition::Unstaged unstaged = composition_.unstage(outfit);
  if (unstaged.error) co_return unstaged.error;
  if (unstaged.previous) {
    AvatarAppearance::Action change = AvatarAppearance::ChangeOutfit{*unstaged.previous, withEffect};
    Failure failure = co_await apply(std::move(change));
    if (failure) co_return failure;
  }
  composition_.persist();
  co_return std::nullopt;
}

AvatarEngineConfiguration AvatarAppearanceController::makeEngineConfiguration() {
  engine_.loop().assertCurrent();
  const std::vector<std::string> offeredList = collection_.allIds();
  const std::set<std::string> offered(offeredList.begin(), offeredList.end());
  const std::vector<std::string> present = composition_.active.itemIds();
  // One id missing from the catalogue is enough to replace the whole look, not just that part.
  const bool unknown = std::ranges::any_of(present, [&](const std::string& id) { return !offered.contains(id); });
  if (unknown) {
    store_->save(store_->defaultValue());
    composition_.active = store_->load();
    composition_.publish(composition_.active);
    composition_.persist();
  }
  return bundle_->configuration(composition_.active);
}

int AvatarAppearanceController::newItemsCount() {
  engine_.loop().assertCurrent();
  if (!newItemsCount_) {
    const std::vector<std::string> offeredList = collection_.allIds();
    std::set<std::string> remaining(offeredList.begin(), offeredList.end());
    // Erasing an id that is not offered does nothing. With a, b, c, d offered, a seen and b in the
    // default look, c and d remain and the count is 2.
    for (const auto& id : store_->seenIds()) remaining.erase(id);
    for (const auto& id : bundle_->defaultAppearance().itemIds()) remaining.erase(id);
    newItemsCount_ = static_cast<int>(remaining.size());
  }
  return *newItemsCount_;
}

void AvatarAppearanceController::logAppearanceEvent(const char* name, const AvatarAppearance& appearance) const {
  // The sink is optional; calling an empty `std::function` would throw.
  if (analytics_) analytics_(name, appearanceEventProperties(avatarId_, appearance));
}

telemetry::AnalyticsProperties appearanceEventProperties(const std::string& avatarId,
                                                         const AvatarAppearance& appearance) {
  telemetry::AnalyticsProperties p;
  p["avatarId"] = telemetry::AnalyticsValue{avatarId};
  if (appearance.outfit) p["outfit_id"] = telemetry::AnalyticsValue{appearance.outfit->id};
  if (appearance.hairStyle) p["hairstyle_id"] = telemetry::AnalyticsValue{appearance.hairStyle->id};
  if (appearance.hairColor) {
    // Reports the colour's own text, not `hairColor->id`.
    p["hairstyle_color_id"] = telemetry::AnalyticsValue{appearance.hairColor->color.analyticsText()};
  }
  p["background_id"] =
      telemetry::AnalyticsValue{appearance.background ? appearance.background->id() : std::string("NO_BACKGROUND")};
  return p;
}

}  // namespace zorb::companions
