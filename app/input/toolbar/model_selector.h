// The model picker: the entries it lists, the choice a tap makes, its two
// looks, a floating list anchored to the composer's model button
// (LegacyModelSelectorPopover) and the rows of the control menu the model
// button opens (ModelSelectorMenuContent), and the composer's model button
// that opens one of them (ModelSelectorPopoverButton).
//
// The source list is the backend's model list while the gate
// "ios_use_backend_models" is on and the signed-in users' config list
// otherwise; entries are sorted by mode (Brontal, Expert, Fast, Auto, then
// models of unknown mode), stably. A choice closes voice mode, stores the
// model's id as the user's selection, closes the popover (popover only) and
// logs "model_selected" with the previous and the new model.
//
// Built and run on the main loop.
//
//   ModelSelectorEnvironment env{.userManager = user, .selection = selection, .toolbar = toolbar, .gate = gate};
//   Node rows = ModelSelectorMenuContent(env, 30, user->selectedModel.id);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/chat/model_selection.h"
#include "app/chat/user_state_source.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/models/zorb_language_model.h"
#include "app/telemetry/analytics_value.h"
#include "platform/ui/declarative/node.h"

namespace zorb::input {

struct ModelSelectorModel {
  models::ZorbLanguageModel model;
  const std::string& id() const { return model.id; }
};

// What the picker shows and reports for a mode.
struct ModelSelectorMode {
  int rank;
  std::string_view image;
  std::string_view analyticsName;
};

// The picker's neighbours, as the hosts fill them.
struct ModelSelectorEnvironment {
  std::shared_ptr<chat::UserStateSource> userManager;
  // The stored choice and the config lists.
  std::shared_ptr<chat::ModelSelection> selection;
  // The chat's toolbar state (the popover's presented flag).
  std::shared_ptr<ToolbarViewModel> toolbar;
  // The chat's composer: editing its text closes the popover. None: never.
  std::shared_ptr<CompositionManager> composer;
  std::function<bool(const std::string&)> gate;
  // The main screen's `closeAudioMode`; none: there is no voice mode to close.
  std::function<void(bool)> closeAudioMode;
  // Whether the user is signed in, for the selected model's lookup; none:
  // signed in while the user manager has a profile.
  std::function<bool()> isSignedIn;
  std::function<void(const std::string& name, const telemetry::AnalyticsProperties& properties,
                     const telemetry::Trackers& trackers)>
      logEvent;
};

struct ModelSelector {
  enum class Look { popover, menu };

  static ModelSelectorMode mode(models::ZorbLanguageModelMode mode);
  // The entry's image: "moon" for models tagged "beta", else its mode's.
  static std::string_view image(const models::ZorbLanguageModel& model);
  // The source list for the gate's current value.
  static std::vector<models::ZorbLanguageModel> languageModels(const ModelSelectorEnvironment& env);
  // One entry per model, sorted stably by mode rank.
  static std::vector<ModelSelectorModel> selectorModels(const std::vector<models::ZorbLanguageModel>& models);
  // The choice's effects outside the view, in order: voice mode closed, the
  // id stored (and the selected model brought in step), the will-change
  // notification, the popover closed (popover only), the event logged.
  static void choose(const ModelSelectorEnvironment& env, Look look, const ModelSelectorModel& entry);
};

ui::Node LegacyModelSelectorPopover(ModelSelectorEnvironment env, double iconWidth = 30,
                                    std::string selectedModelID = "");
ui::Node ModelSelectorMenuContent(ModelSelectorEnvironment env, double iconWidth, std::string selectedModelID);

// The composer's model button ("modelButton"): the selected model's mode
// icon and title (cut at 130 points) with a chevron in a capsule `scale`
// times 36 points high, at half opacity while pressed or while its picker is
// open. With the gate "ios_enable_chat_control_menu" on (read at each
// evaluation) a tap opens the picker's rows in a control menu anchored to
// the button; with it off the button stores its namespace in the toolbar
// and toggles the toolbar's `isModelSelectorPresented`, which the
// conversation screen answers with the popover. The environment needs its
// user manager, selection and toolbar.
ui::Node ModelSelectorPopoverButton(ModelSelectorEnvironment env, double scale = 1);

}  // namespace zorb::input
