/*
 * Keeps the state the appearance editor shows, and runs its changes one at a time. While editing,
 * the current appearance follows the controller's composition through a stream, so a selection
 * method never sets it; it asks the controller to apply an action and logs a failure. The loading
 * flag both disables the grid and turns away further selections until the running one ends. The
 * model must be owned by a shared_ptr, since its tasks take shared or weak references to it.
 */
#include "app/companions/screens/avatar_outfit_picker_view_model.h"

#include <iostream>

#include "app/companions/animation/engine_commands.h"

namespace zorb::companions {

namespace {

// Shows "no background" as the default stage tile.
AvatarAppearance withDefaultBackground(AvatarAppearance appearance) {
  // Changes just the copy being shown; the controller's composition still has no background.
  if (!appearance.background) appearance.background = AvatarOutfitPickerViewModel::defaultBackground();
  return appearance;
}

runtime::Task<void> observe(std::weak_ptr<AvatarOutfitPickerViewModel> weak,
                            runtime::AsyncStream<AvatarAppearance> stream,
                            std::function<void(AvatarOutfitPickerViewModel&, AvatarAppearance)> copy) {
  while (auto next = co_await stream.next()) {
    // Locked anew for each value and released before the next wait, so this task does not keep the
    // model alive while the stream is idle.
    auto model = weak.lock();
    if (!model) continue;
    copy(*model, std::move(*next));
  }
}

}  // namespace

std::vector<OutfitTab> AvatarOutfitPickerViewModel::availableTabs(const AvatarAppearanceMockupCollection& catalogue) {
  std::vector<OutfitTab> tabs;
  if (!catalogue.outfits.empty()) tabs.push_back(OutfitTab::outfit);
  // Colours alone are enough for the hair tab, as the swatches sit above the styles in the same
  // grid.
  if (!catalogue.hairStyles.empty() || !catalogue.hairColors.empty()) tabs.push_back(OutfitTab::hair);
  if (!catalogue.backgrounds.empty()) tabs.push_back(OutfitTab::stage);
  return tabs;
}

// The tabs are worked out from the member controller_, the parameter having been moved from.
// Members initialise in declaration order, so controller_ must be declared before tabs_; it must
// not be null.
AvatarOutfitPickerViewModel::AvatarOutfitPickerViewModel(runtime::MainLoop& loop,
                                                         std::shared_ptr<AvatarAppearanceController> controller,
                                                         bool isTablet, std::function<void(const std::string&)> log)
    : loop_(loop),
      controller_(std::move(controller)),
      isTablet_(isTablet),
      log_(std::move(log)),
      tabs_(availableTabs(controller_->collection())) {}

void AvatarOutfitPickerViewModel::log(const std::string& line) const {
  if (log_) {
    log_(line);
  } else {
    std::cerr << line << std::endl;
  }
}

void AvatarOutfitPickerViewModel::setCurrent(std::optional<AvatarAppearance> appearance) {
  // An equal value is dropped without a notice, which spares observers a needless rebuild.
  if (appearance == current_) return;
  current_ = std::move(appearance);
  objectWillChange();
}

void AvatarOutfitPickerViewModel::setLoading(bool loading) {
  if (loading == isLoading_) return;
  isLoading_ = loading;
  objectWillChange();
}

void AvatarOutfitPickerViewModel::startEditing() {
  loop_.assertCurrent();
  // Set before start() so that the controller starts with the right mode; tablets do without
  // fitting mode.
  controller_->shouldActivateFittingMode = !isTablet_;
  controller_->start();
  // Taken at once so that the screen has an appearance without waiting for the stream's first
  // value.
  setCurrent(withDefaultBackground(controller_->composition().active));
  task_ = runtime::spawn(loop_, observe(weak_from_this(), controller_->composition().subscribe(),
                                        [](AvatarOutfitPickerViewModel& model, AvatarAppearance a) {
                                          model.setCurrent(withDefaultBackground(std::move(a)));
                                        }));
  task_->detach();
  objectWillChange();
}

void AvatarOutfitPickerViewModel::finishEditing() { controller_->commit(); }

runtime::Task<void> AvatarOutfitPickerViewModel::applyOne(AvatarAppearance::Action action, std::string failureText) {
  // A selection made during a running apply is dropped, not queued.
  if (isLoading_) co_return;
  setLoading(true);
  // The shared references keep the model and the controller alive across the await, even if the
  // screen closes meanwhile.
  auto self = shared_from_this();
  auto controller = controller_;
  std::optional<AvatarAppearanceLoadingError> failure = co_await controller->apply(action);
  if (failure) self->log(failureText + std::string(describe(*failure)));
  self->setLoading(false);
}

// Applies the outfit and then the background it may bring. It does not use applyOne, which would
// clear the loading flag between the two steps and let another selection in.
runtime::Task<void> AvatarOutfitPickerViewModel::selectOutfit(AvatarAppearance::Outfit outfit) {
  loop_.assertCurrent();
  if (isLoading_) co_return;
  setLoading(true);
  auto self = shared_from_this();
  auto controller = controller_;
  // Copied out first, because the outfit is moved into the action below.
  const auto background = outfit.background;
  // Actions are named before they are awaited: g++ 12 mishandles braced
  // temporaries inside an awaited expression.
  AvatarAppearance::Action change = AvatarAppearance::ChangeOutfit{std::move(outfit), false};
  std::optional<AvatarAppearanceLoadingError> failure = co_await controller->apply(change);
  // A failed outfit ends the task here, so its background is not applied; a failed background, by
  // contrast, leaves the new outfit in place.
  if (failure) {
    self->log("Failed to apply outfit: " + std::string(describe(*failure)));
    self->setLoading(false);
    co_return;
  }
  if (background) {
    AvatarAppearance::Action stage = AvatarAppearance::ChangeBackground{*background};
    std::optional<AvatarAppearanceLoadingError> backgroundFailure = co_await controller->apply(stage);
 if (backgroundFailure) self->log("Failed to apply outfit: " + std::string(describe(*backgroundFailure)));
  }
  self->setLoading(false);
}

// Not a coroutine itself: the thread check runs at the call, and the returned task is applyOne's.
runtime::Task<void> AvatarOutfitPickerViewModel::selectHairStyle(AvatarAppearance::HairStyle hairStyle) {
  loop_.assertCurrent();
  return applyOne(AvatarAppearance::ChangeHairStyle{std::move(hairStyle)}, "Failed to apply hairstyle: ");
}

runtime::Task<void> AvatarOutfitPickerViewModel::selectHairColor(AvatarAppearance::HairColor hairColor) {
  loop_.assertCurrent();
  return applyOne(AvatarAppearance::ChangeHairColor{std::move(hairColor)}, "Failed to apply hair color: ");
}

namespace {

// The action of a stage tile: the "default" asset without a prompt removes
// the background.
AvatarAppearance::Action backgroundAction(const AvatarAppearance::Background& background) {
  const auto* asset = std::get_if<AvatarAppearance::Background::Asset>(&background.value);
  // A "default" asset that does carry a prompt is applied as an ordinary background, as is any
  // other kind, for which get_if gives null.
  if (asset && asset->id == "default" && !asset->prompt) return AvatarAppearance::RemoveBackground{};
  return AvatarAppearance::ChangeBackground{background};
}

}  // namespace

runtime::Task<void> AvatarOutfitPickerViewModel::selectBackground(AvatarAppearance::Background background) {
  loop_.assertCurrent();
  return applyOne(backgroundAction(background), "Failed to apply background: ");
}

}  // namespace zorb::companions
