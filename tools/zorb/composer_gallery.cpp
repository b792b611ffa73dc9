#include "tools/zorb/composer_gallery.h"

#include "app/input/toolbar/follow_ups_view.h"
#include "app/input/toolbar/presets_view.h"
#include "app/input/toolbar/supplementary_view.h"
#include "app/input/toolbar/typeaheads_view.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/input/toolbar_input_view.h"
#include "platform/foundation/json_text.h"
#include "platform/runtime/clock.h"
#include "platform/ui/core/system_color.h"
#include "tools/devbackend/toolbar_flag_values.h"
#include "tools/zorb/gallery_records.h"

namespace zorb::tools {

namespace {

using namespace ui::nodes;

std::shared_ptr<input::CompositionManager> composer(std::shared_ptr<appui::AttachmentAssetStore> store) {
  static runtime::VirtualClock clock;
  return input::CompositionManager::create({.clock = clock, .assets = std::move(store)});
}

ui::Node atBottom(ui::Node content) {
  return VStack({Spacer(), std::move(content).padding(ui::Edge::horizontal, 12).padding(ui::Edge::bottom, 8)})
      .background(ColorNode(ui::Color::system(ui::SystemColor::systemGroupedBackground)));
}

}  // namespace

ui::Node toolbarFollowUpsScreen() {
  const std::vector<models::FollowUpSuggestion> followUps =
      followUpSuggestions({"Tell me more", "Give an example", "Think harder about it"});
  auto c = composer(nullptr);
  auto row = [&](std::optional<input::ModelSteeringOption> option, std::vector<models::FollowUpSuggestion> list) {
    return input::FollowUpsView({.composer = c,
                                 .steeringModelOption = option,
                                 .steeringModelId = std::string("zorb-4-expert"),
                                 .followUps = std::move(list)});
  };
  // The row with the steering chip, the chips alone, and the steering chip alone.
  return VStack({Spacer(), row(input::ModelSteeringOption::thinkHarder, followUps).padding(ui::Edge::bottom, 12),
                 row(std::nullopt, followUps).padding(ui::Edge::bottom, 12),
                 row(input::ModelSteeringOption::quickAnswer, {}).padding(ui::Edge::bottom, 12),
                 input::ToolbarInputView({.composer = c, .credentials = input::CredentialsKind::authed})
                     .padding(ui::Edge::horizontal, 12)
                     .padding(ui::Edge::bottom, 8)})
      .background(ColorNode(ui::Color::system(ui::SystemColor::systemGroupedBackground)));
}

ui::Node toolbarPresetsScreen() {
  const auto values = foundation::orderedJson(devbackend::toolbarFlagValues());
  auto c = composer(nullptr);
  input::PresetsEnvironment env{
      .composer = c,
      .toolbar = std::make_shared<input::ToolbarViewModel>(nullptr, nullptr),
      .gate = [](const std::string& g) { return g == "ios_show_avatar_presets"; },
      .dynamicConfig = [values](const std::string& name) { return values["dynamic_configs"].value(name, foundation::Json()); },
      .companionSettings = [] {
        return input::PresetCompanionSettings{.lastConversationAvatar = input::PresetCompanion{"mirel", "Mirel", "mirel", false}};
      }};
  // The row stands above the bar of an empty chat, edge to edge.
  return VStack({Spacer(), input::PresetsView(env).padding(ui::Edge::bottom, 8),
                 input::ToolbarInputView({.composer = c, .credentials = input::CredentialsKind::authed})
                     .padding(ui::Edge::horizontal, 12)
                     .padding(ui::Edge::bottom, 8)})
      .background(ColorNode(ui::Color::system(ui::SystemColor::systemGroupedBackground)));
}

ui::Node toolbarTypeaheadsScreen() {
  auto c = composer(nullptr);
  c->resizableTextFieldModel().currentText.send("weather in lis");
  models::Typeaheads typeaheads;
  typeaheads.original = "weather in lis";
  for (const char* query : {"weather in lisbon", "weather in lisbon tomorrow", "weather in lisbon in may"}) {
    models::Typeahead t;
    t.query = query;
    typeaheads.typeaheads.push_back(t);
  }
  return VStack({Spacer(), input::TypeaheadsView({.typeaheads = typeaheads, .composer = c}),
                 input::ToolbarInputView({.composer = c, .credentials = input::CredentialsKind::authed})
                     .padding(ui::Edge::horizontal, 12)
                     .padding(ui::Edge::bottom, 8)})
      .background(ColorNode(ui::Color::system(ui::SystemColor::systemGroupedBackground)));
}

ui::Node toolbarSupplementaryScreen() {
  auto toolbar = std::make_shared<input::ToolbarViewModel>(nullptr, nullptr);
  toolbar->setPresentingSupplementary(true);
  auto c = composer(nullptr);
  input::SupplementaryEnvironment env{
      .toolbar = toolbar,
      .composer = c,
      .recentPhotos =
          [] {
            std::vector<input::RecentPhoto> photos;
            for (const char* id : {"A/L0/001", "B/L0/001", "C/L0/001", "D/L0/001"}) photos.push_back({{id}, std::nullopt});
            return photos;
          },
      .isPhotosExpanded = [] { return true; }};
  // The panel over the bar it opened from.
  // The panel's window blurs the screen behind it; a veil stands in here.
  return ZStack({atBottom(input::ToolbarInputView({.composer = c, .credentials = input::CredentialsKind::authed})),
                 ColorNode(ui::Color::system(ui::SystemColor::systemBackground).withAlphaComponent(0.85)),
                 input::ToolbarSupplementaryView(env)});
}

}  // namespace zorb::tools
