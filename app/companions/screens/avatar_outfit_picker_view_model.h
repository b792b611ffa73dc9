// AvatarOutfitPickerViewModel: the model of the appearance editor. It offers
// the catalogue's tabs (outfit, hair, stage), shows as selected what the
// companion wears (following the composition's stream; no background shows
// as the "default" stage tile), and applies a tapped item at once through
// the companion's appearance controller, one at a time: a tap while an apply
// runs is dropped. Closing the editor commits through the controller; the
// chat screen's Cancel rolls back first, and the commit then does nothing.
//
// Failures are logged as one line ("Failed to apply outfit: busy") and
// change nothing on screen.
//
// Threading: lives on the main loop. Ownership: holds the controller; the
// observation task holds the model weakly.
//
//   auto model = std::make_shared<AvatarOutfitPickerViewModel>(loop, controller);
//   model->startEditing();
//   co_await model->selectOutfit(outfit);
//   model->finishEditing();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/companions/appearance/controller/avatar_appearance_controller.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/state.h"

namespace zorb::companions {

enum class OutfitTab { outfit, hair, stage };

class AvatarOutfitPickerViewModel final : public ui::ObservableObject,
                                          public std::enable_shared_from_this<AvatarOutfitPickerViewModel> {
 public:
  // The stage tile that stands for "no background".
  static AvatarAppearance::Background defaultBackground() { return AvatarAppearance::Background::asset("default"); }
  static std::vector<OutfitTab> availableTabs(const AvatarAppearanceMockupCollection& catalogue);

  // `log` takes the failure lines (standard error when empty); `isTablet`
  // keeps the engine out of fitting mode on tablets.
  AvatarOutfitPickerViewModel(runtime::MainLoop& loop, std::shared_ptr<AvatarAppearanceController> controller,
                              bool isTablet = false, std::function<void(const std::string&)> log = {});

  const std::vector<OutfitTab>& tabs() const { return tabs_; }
  bool isLoading() const { return isLoading_; }
  const std::optional<AvatarAppearance>& current() const { return current_; }
  AvatarAppearanceController& controller() { return *controller_; }

  void startEditing();
  void finishEditing();
  runtime::Task<void> selectOutfit(AvatarAppearance::Outfit outfit);
  runtime::Task<void> selectHairStyle(AvatarAppearance::HairStyle hairStyle);
  runtime::Task<void> selectHairColor(AvatarAppearance::HairColor hairColor);
  runtime::Task<void> selectBackground(AvatarAppearance::Background background);

 private:
  void setCurrent(std::optional<AvatarAppearance> appearance);
  void setLoading(bool loading);
  void log(const std::string& line) const;
  runtime::Task<void> applyOne(AvatarAppearance::Action action, std::string failureText);

  runtime::MainLoop& loop_;
  std::shared_ptr<AvatarAppearanceController> controller_;
  bool isTablet_;
  std::function<void(const std::string&)> log_;
  std::vector<OutfitTab> tabs_;
  bool isLoading_ = false;
  std::optional<AvatarAppearance> current_;
  std::optional<runtime::TaskHandle<void>> task_;
};

}  // namespace zorb::companions
