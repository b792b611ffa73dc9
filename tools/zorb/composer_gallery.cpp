#include "tools/zorb/composer_gallery.h"

#include "app/input/add_menu.h"
#include "app/input/attachment_chips.h"
#include "app/chat/model_list_refresh.h"
#include "app/input/toolbar/follow_ups_view.h"
#include "app/input/toolbar/model_selector.h"
#include "app/input/toolbar/presets_view.h"
#include "app/input/toolbar/supplementary_view.h"
#include "app/input/toolbar/typeaheads_view.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/input/toolbar_footer_view.h"
#include "app/input/toolbar_input_view.h"
#include "app/ui/attachment_asset_store.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/ui/core/system_color.h"
#include "tools/devbackend/toolbar_flag_values.h"
#include "tools/zorb/gallery_records.h"

namespace zorb::tools {

namespace {

using namespace ui::nodes;
using models::MessageAttachment;

// A fixed asset list: the failures the chips show.
class FixedAssets final : public appui::AttachmentAssetStore {
 public:
  explicit FixedAssets(std::vector<models::Asset> assets) : list_(std::move(assets)) {}
  runtime::Publisher<std::vector<models::Asset>> assets() const override { return list_; }
  void addAttachments(const std::vector<MessageAttachment>&) override {}

 private:
  runtime::CurrentValueSubject<std::vector<models::Asset>> list_;
};

models::Asset failed(const char* id, Error error) {
  models::Asset a;
  a.localID = id;
  a.error = std::move(error);
  return a;
}

MessageAttachment file(const char* id, const char* name) {
  MessageAttachment a;
  a.localID = id;
  a.filename = name;
  a.mimeType = models::FileMimeType(models::FileMimeType::Kind::pdf);
  return a;
}

std::shared_ptr<input::CompositionManager> composer(std::shared_ptr<appui::AttachmentAssetStore> store) {
  static runtime::VirtualClock clock;
  return input::CompositionManager::create({.clock = clock, .assets = std::move(store)});
}

ui::Node atBottom(ui::Node content) {
  return VStack({Spacer(), std::move(content).padding(ui::Edge::horizontal, 12).padding(ui::Edge::bottom, 8)})
      .background(ColorNode(ui::Color::system(ui::SystemColor::systemGroupedBackground)));
}

}  // namespace

ui::Node composerChipsScreen() {
  auto store = std::make_shared<FixedAssets>(std::vector<models::Asset>{
      failed("moderated", Error("backend", "Content has been moderated.")),
      failed("storage", Error("backend", "Exceeded file upload limit.")),
      failed("other", Error("photos", "The photo is no longer in the library."))});
  auto c = composer(store);
  MessageAttachment camera;
  camera.localID = "camera";
  camera.source = models::MessageAttachmentSource::templateTile(models::MessageAttachmentSource::TemplateKind::camera);
  c->changeComposition([&](models::Composition& composition) {
    composition.attachments = {file("moderated", "essay.pdf"), file("storage", "scan.pdf"),
                               file("other", "holiday.pdf"), camera};
    composition.properties.isEditing = true;
  });
  c->resizableTextFieldModel().currentText.send("Summarise these for me");
  return atBottom(input::ToolbarInputView({.composer = c, .credentials = input::CredentialsKind::authed}));
}

ui::Node composerMenusScreen() {
  auto toolbar = std::make_shared<input::ToolbarViewModel>(nullptr, nullptr);
  return atBottom(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 12},
                         {input::DisclaimerView([] {}, [] {}),
                          input::AddMenu::content(false, toolbar, [] {}),
                          input::ToolbarInputView({.composer = composer(nullptr),
                                                   .credentials = input::CredentialsKind::authless,
                                                   .gate = [](const std::string&) { return false; }}),
                          input::ToolbarFooterView(input::CredentialsKind::authless, true)}));
}

ui::Node composerModelMenuScreen() {
  auto user = std::make_shared<chat::UserManager>();
  auto selection = std::make_shared<chat::ModelSelection>();
  user->availableModels.send(developmentAvailableModels());
  user->selectedModel = chat::resolveSelectedModel(*user, *selection, {.backendModelsGate = true});
  auto toolbar = std::make_shared<input::ToolbarViewModel>(nullptr, nullptr);
  input::ModelSelectorEnvironment env{.userManager = user,
                                      .selection = selection,
                                      .toolbar = toolbar,
                                      .gate = [](const std::string& g) { return g == "ios_use_backend_models"; }};
  auto menu = input::ModelSelectorMenuContent(env, 30, user->selectedModel.id)
                  .padding(6)
                  .frame(300, std::nullopt)
                  .background(RoundedRectangle(24, true).fill(ui::Color::system(ui::SystemColor::secondarySystemBackground)))
                  .shadow(ui::Color::black().withAlphaComponent(0.15), 16, 0, 4);
  auto c = composer(nullptr);
  c->resizableTextFieldModel().currentText.send("Plan a weekend in Lisbon");
  // The menu opens above the model button, its leading edge on the bar's.
  return atBottom(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 8},
                         {menu, input::ToolbarInputView({.composer = c,
                                                         .credentials = input::CredentialsKind::authed,
                                                         .modelTitle = user->selectedModel.modeTitle()})}));
}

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
