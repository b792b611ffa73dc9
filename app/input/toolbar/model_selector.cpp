/*
 * Draws the button that names the current model and the two pickers it can open, a popover and a
 * menu, and carries out a choice made in either. A gate decides which picker the button uses. Rows
 * are built from one sorted list; choosing a row first moves the mark in the picker's own state,
 * then `ModelSelector::choose` records the id, resolves the model and announces the change.
 * `followSelectedModel` listens for that announcement and redraws the button. These parts share
 * the environment's toolbar, user manager and selection.
 */
#include "app/input/toolbar/model_selector.h"

#include <algorithm>

#include "app/chat/model_list_refresh.h"
#include "app/input/model_selector_button_model.h"
#include "app/ui/button_view.h"
#include "app/ui/combo_box.h"
#include "app/ui/control_menu_button.h"
#include "app/ui/control_menu_modifier.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::input {

using namespace ui::nodes;
using models::ZorbLanguageModel;
using models::ZorbLanguageModelMode;

namespace {

constexpr const char* kBackendModelsGate = "ios_use_backend_models";
constexpr const char* kChatControlMenuGate = "ios_enable_chat_control_menu";

bool gateOn(const ModelSelectorEnvironment& env, const char* name) { return env.gate && env.gate(name); }

// `isSignedIn` overrides the profile when it is given; otherwise having a profile counts as signed
// in, and only then is `userManager` touched.
chat::ModelChoiceContext choiceContext(const ModelSelectorEnvironment& env) {
  const bool signedIn =
      env.isSignedIn ? env.isSignedIn() : env.userManager->userProfile.value().has_value();
  return {.backendModelsGate = gateOn(env, kBackendModelsGate), .signedIn = signedIn};
}

// The text-size scale of the body style, for metrics given at the default size.
double bodyScale(ui::BuildContext& ctx) {
  // At the default text size this is 1; a body size one and a half times as large turns an icon
  // width of 30 into 45.
  return ui::pointSize(ui::TextStyle::body, ctx.traits().preferredContentSizeCategory) /
         ui::defaultPointSize(ui::TextStyle::body);
}

ui::Color highlightColor() { return ui::Color::dynamic(ui::Color::black().withAlphaComponent(0.5), ui::Color::white()); }

ui::Node entryImage(const ZorbLanguageModel& model, double iconWidth) {
  return ImageNode(ui::Image::named(std::string(ModelSelector::image(model)), {20, 20})
                       .withRenderingMode(ui::ImageRenderingMode::alwaysTemplate))
      .font(ui::Font::preferred(ui::TextStyle::body).bold())
      .foregroundColor(ui::Color::system(ui::SystemColor::label))
      .frame(iconWidth, std::nullopt);
}

// The choice as a row makes it: the marking moves at once, then the effects.
std::function<void()> chooser(ModelSelectorEnvironment env, ModelSelector::Look look, ModelSelectorModel entry,
                              ui::State<std::string> selected) {
  // The mark is the picker's own state and does not follow the selected model by itself, so it is
  // moved here. The entry and environment are captured by value, because the closure outlives the
  // loop that makes the rows.
  return [env = std::move(env), look, entry = std::move(entry), selected] {
    ui::withAnimation(ui::Animation::spring(0.5, 0.85), [&] { selected.set(entry.id()); });
    ModelSelector::choose(env, look, entry);
  };
}

// An invisible view behind the model button that hands the toolbar a way
// to read the button's frame in the window as it is at that moment: the
// pager and the toolbar move the button without laying it out again.
ui::Node sourceFrameReader(std::weak_ptr<ToolbarViewModel> toolbar, std::string namespaceID) {
  // The first closure makes the view, the second passes the toolbar a reader for it under the
  // button's namespace. The reader holds the view weakly and gives no frame once the view is gone
  // or out of a window, so the toolbar may keep it longer than the button lives.
  return Hosted(
             [] {
               auto proxy = std::make_shared<ui::View>();
               proxy->setUserInteractionEnabled(false);
               return proxy;
             },
             [toolbar, namespaceID](ui::View& v) {
               auto t = toolbar.lock();
               if (!t) return;
               std::weak_ptr<ui::View> weak = v.sharedSelf();
               t->setModelSelectorSource(namespaceID, [weak]() -> std::optional<ui::Rect> {
                 auto view = weak.lock();
                 if (!view || !view->window()) return std::nullopt;
                 return view->convert(view->bounds(), view->window());
               });
             })
      .allowsHitTesting(false);
}

}  // namespace

// The rank is the place in the picker, smallest first. The switch has no default, so a compiler
// that checks enum switches can point out a mode added later; `unknown`, and a value outside the
// enum, end at rank 4, after the rest.
ModelSelectorMode ModelSelector::mode(ZorbLanguageModelMode mode) {
  switch (mode) {
    case ZorbLanguageModelMode::brontal: return {0, "zorb-brontal-grid", "Brontal"};
    case ZorbLanguageModelMode::expert: return {1, "zorb-think", "Expert"};
    case ZorbLanguageModelMode::fast: return {2, "zorb-bolt", "Fast"};
    case ZorbLanguageModelMode::auto_: return {3, "zorb-rocket", "Auto"};
    case ZorbLanguageModelMode::unknown: break;
  }
  return {4, "zorb-star", "Unknown"};
}

// The "beta" tag beats the mode. The returned view must point at text that outlives the temporary
// record from `mode`, as string literals do.
std::string_view ModelSelector::image(const ZorbLanguageModel& model) {
  if (std::find(model.tags.begin(), model.tags.end(), "beta") != model.tags.end()) return "moon";
  return mode(model.modelMode).image;
}

// The same gate goes into `choiceContext`, so the list offered and the resolution of a choice
// follow one setting.
std::vector<ZorbLanguageModel> ModelSelector::languageModels(const ModelSelectorEnvironment& env) {
  if (gateOn(env, kBackendModelsGate)) return env.userManager->availableModels.value().models;
  return env.selection->authedZorbLanguageModels.models;
}

// A stable sort keeps the source order among models of the same mode: modes fast, auto, fast,
// brontal have ranks 2, 3, 2, 0 and come out as brontal, first fast, second fast, auto.
std::vector<ModelSelectorModel> ModelSelector::selectorModels(const std::vector<ZorbLanguageModel>& list) {
  std::vector<ModelSelectorModel> out;
  out.reserve(list.size());
  for (const auto& m : list) out.push_back({m});
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return mode(a.model.modelMode).rank < mode(b.model.modelMode).rank;
  });
  return out;
}

// The order of the steps matters. The previous model is copied first because the event needs it
// after `selectedModel` is overwritten; the id is set before the resolution, which is given the
// selection; and the announcement comes after the new model is in place, so listeners that redraw
// read it. `userManager` and `selection` are required, the callbacks and the toolbar are optional.
void ModelSelector::choose(const ModelSelectorEnvironment& env, Look look, const ModelSelectorModel& entry) {
  if (env.closeAudioMode) env.closeAudioMode(false);
  auto& user = *env.userManager;
  auto& selection = *env.selection;
  const ZorbLanguageModel previous = user.selectedModel;
  selection.selectedModelID = entry.id();
  if (selection.storeSelectedModelID) selection.storeSelectedModelID(entry.id());
  // The model is not copied from the entry but resolved from the stored id together with the gate
  // and the sign-in state.
  user.selectedModel = chat::resolveSelectedModel(user, selection, choiceContext(env));
  selection.objectWillChange.send({});
  // Only the popover's visibility belongs to the toolbar; the menu's is a state of the button.
  if (look == Look::popover && env.toolbar) env.toolbar->isModelSelectorPresented.send(false);
  if (!env.logEvent) return;
  env.logEvent("model_selected",
               {{"model", entry.model.title},
                {"mode", std::string(mode(entry.model.modelMode).analyticsName)},
                {"previousModel", previous.title},
                {"previousMode", std::string(mode(previous.modelMode).analyticsName)},
                {"isAvailable", true},
                {"modelSelector", std::string(look == Look::popover ? "v1" : "v2")}},
               telemetry::allTrackers());
}

ui::Node LegacyModelSelectorPopover(ModelSelectorEnvironment env, double iconWidth, std::string selectedModelID) {
  return Component([env = std::move(env), iconWidth, initial = std::move(selectedModelID)](ui::BuildContext& ctx) {
    // `initial` seeds the state; `onAppear` below sets it again from the user manager, so a picker
    // that comes back shows the model in use then.
    auto selected = ctx.state<std::string>(initial);
    const double width = iconWidth * bodyScale(ctx);
    std::vector<ui::Node> rows;
    for (const auto& entry : ModelSelector::selectorModels(ModelSelector::languageModels(env))) {
      const bool chosen = selected.get() == entry.id();
      const auto& model = entry.model;
      rows.push_back(
          appui::ComboBoxTrigger(
              chooser(env, ModelSelector::Look::popover, entry, selected),
              [model, chosen, width](appui::ComboBoxItemState state) {
                // The chosen row is fully marked whether active or not; another row gets half
                // strength while active and none otherwise.
                const double backgroundOpacity = chosen ? 1 : state == appui::ComboBoxItemState::active ? 0.5 : 0;
                // The huge maximum width makes the text part take all free room and pushes the
                // check mark to the trailing edge. The mark is made invisible instead of left out,
                // so the row's layout stays the same when the choice moves.
                return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 4},
                              {HStack({.alignment = ui::VerticalAlignment::center, .spacing = 8},
                                      {entryImage(model, width),
                                       VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0},
                                              {Text(model.modeTitle()).fontWeight(ui::FontWeight::medium),
                                               Text(model.modeSubtitle())
                                                   .font(ui::Font::preferred(ui::TextStyle::footnote))
                                                   .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))
                                                   .opacity(chosen ? 1 : 0.5)})})
                                   .maxWidth(1e300, ui::Alignment::leading()),
                               ImageNode(ui::Image::named("zorb-checkmark", {20, 20})
                                             .withRenderingMode(ui::ImageRenderingMode::alwaysTemplate))
                                   .font(ui::Font::preferred(ui::TextStyle::title3).withWeight(ui::FontWeight::semibold))
                                   .opacity(chosen ? 1 : 0)
                                   .accessibilityIdentifier(chosen ? "modelRowChosen" : "modelRowCheck")})
                    .padding(12)
                    .background(ZStack({RoundedRectangle(16, true).fill(highlightColor().withAlphaComponent(0.07)),
                                        RoundedRectangle(16, true)
                                            .stroke(highlightColor().withAlphaComponent(0.1), 0.5)
                                            .padding(0.25)})
                                    .opacity(backgroundOpacity));
              })
              .id(entry.id())
              .accessibilityIdentifier("modelRow:" + entry.id()));
    }
    std::weak_ptr<CompositionManager> composer = env.composer;
    std::weak_ptr<ToolbarViewModel> toolbar = env.toolbar;
    return appui::ComboBox({.scaleAnchor = ui::UnitPoint::bottomLeading(), .spacing = 0, .maxHeight = 400,
                            .scrollPadding = 8},
                           {VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0},
                                   {VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 2}, std::move(rows))})
                                .padding(8)
                                .frame(300, std::nullopt)})
        .padding(ui::Edge::vertical, 8)
        .onAppear([selected, user = env.userManager] { selected.set(user->selectedModel.id); })
        .onReceive([composer, toolbar]() -> std::function<void()> {
          // The function returned here ends the subscription. A `std::function` must be copyable,
          // so the subscription sits behind a shared pointer and copies cancel the same one.
          // Without a composer there is nothing to watch and the ending does nothing.
          auto c = composer.lock();
          if (!c) return [] {};
          // Editing the text closes the popover; nothing is sent while it is closed.
          auto sub = c->resizableTextFieldModel().userModifiedText.sink([toolbar](const std::string&) {
            auto t = toolbar.lock();
            if (t && t->isModelSelectorPresented.value()) t->isModelSelectorPresented.send(false);
          });
          return [sub = std::make_shared<runtime::Cancellable>(std::move(sub))] { sub->cancel(); };
        })
        .accessibilityIdentifier("modelSelectorPopover");
  });
}

ui::Node ModelSelectorMenuContent(ModelSelectorEnvironment env, double iconWidth, std::string selectedModelID) {
  return Component([env = std::move(env), iconWidth, initial = std::move(selectedModelID)](ui::BuildContext& ctx) {
    auto selected = ctx.state<std::string>(initial);
    const double width = iconWidth * bodyScale(ctx);
    const auto primary = ui::Color::system(ui::SystemColor::label);
    std::vector<ui::Node> rows;
    for (const auto& entry : ModelSelector::selectorModels(ModelSelector::languageModels(env))) {
      const bool chosen = selected.get() == entry.id();
      const auto& model = entry.model;
      // The spacer pushes the check mark to the trailing edge. An unchosen row has an empty node
      // there instead of a hidden image, and its background keeps its shape at opacity 0.
      ui::Node label =
          HStack({.alignment = ui::VerticalAlignment::center, .spacing = 8},
                 {entryImage(model, width),
                  VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 2},
                         {Text(model.modeTitle()).fontWeight(ui::FontWeight::medium).foregroundColor(primary),
                          Text(model.modeSubtitle())
                              .font(ui::Font::preferred(ui::TextStyle::footnote))
                              .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))}),
                  Spacer(),
                  HStack({.alignment = ui::VerticalAlignment::center, .spacing = 4},
                         {chosen ? ImageNode(ui::Image::systemNamed("checkmark"))
                                       .font(ui::Font::preferred(ui::TextStyle::headline))
                                       .foregroundColor(primary)
                                       .accessibilityIdentifier("modelRowChosen")
                                 : EmptyNode()})})
              .padding(12)
              .background(RoundedRectangle(16, true).fill(primary.withAlphaComponent(chosen ? 0.1 : 0)));
      rows.push_back(appui::ControlMenuButton(std::nullopt, chooser(env, ModelSelector::Look::menu, entry, selected),
                                              std::move(label))
                         .id(entry.id())
                         .accessibilityIdentifier("modelRow:" + entry.id()));
    }
    return VStack({.spacing = 0}, std::move(rows))
        .onAppear([selected, user = env.userManager] { selected.set(user->selectedModel.id); })
        .accessibilityIdentifier("modelSelectorMenu");
  });
}

namespace {

// `node` drawn again whenever the selected model may have changed: a
// choice in the picker, a new model list, another user's profile.
ui::Node followSelectedModel(ui::Node node, const ModelSelectorEnvironment& env, ui::State<int> revision) {
  // The count has no meaning of its own; changing it is what marks the button's state as changed
  // and gets it built again.
  auto bump = [revision] { revision.set(revision.get() + 1); };
  std::weak_ptr<chat::ModelSelection> selection = env.selection;
  std::weak_ptr<chat::UserStateSource> users = env.userManager;
  return node.onReceive([selection, users, bump]() -> std::function<void()> {
    auto subscriptions = std::make_shared<runtime::CancellableSet>();
    if (auto s = selection.lock()) subscriptions->push_back(s->objectWillChange.sink([bump](const std::monostate&) { bump(); }));
    if (auto u = users.lock()) {
      // The first value of these two is the one current at subscription, which is already drawn,
      // so it is dropped to avoid a needless redraw. `objectWillChange` carries no value, so each
      // event from it counts.
      subscriptions->push_back(u->availableModels.dropFirst().sink([bump](const models::AvailableModels&) { bump(); }));
      subscriptions->push_back(
          u->userProfile.dropFirst().sink([bump](const std::optional<models::UserProfile>&) { bump(); }));
    }
    return [subscriptions] { subscriptions->clear(); };
  });
}

}  // namespace

ui::Node ModelSelectorPopoverButton(ModelSelectorEnvironment env, double scale) {
  return Component([env = std::move(env), scale](ui::BuildContext& ctx) {
    // Shared by all buttons, so each new number gives a namespace no other button has. Numbers
    // need not be consecutive. The counter has no lock: buttons have to be built on one thread.
    static int made = 0;
    // One namespace per button, kept for the button's life.
    auto button = ctx.state<std::shared_ptr<ModelSelectorButtonModel>>(
        ModelSelectorButtonModel::create(env.toolbar, "model-selector-" + std::to_string(++made)));
    auto pressed = ctx.state<bool>(false);
    auto menuShown = ctx.state<bool>(false);
    // The popover may already be open when the button is built, so the copy starts from the
    // toolbar's value. `env.toolbar` has to be set here.
    auto popoverShown = ctx.state<bool>(env.toolbar->isModelSelectorPresented.value());
    auto revision = ctx.state<int>(0);
    const bool menuGate = gateOn(env, kChatControlMenuGate);
    const auto& model = env.userManager->selectedModel;
    const bool open = menuGate ? menuShown.get() : popoverShown.get();
    ui::Node label =
        HStack({.alignment = ui::VerticalAlignment::center, .spacing = 4},
               {ImageNode(ui::Image::named(std::string(ModelSelectorButtonModel::iconAsset(model.modelMode)), {20, 20})
                              .withRenderingMode(ui::ImageRenderingMode::alwaysTemplate))
                    .font(ui::Font::preferred(ui::TextStyle::body).bold()),
                Text(model.modeTitle())
                    .lineLimit(1)
                    .truncationMode(ui::LineBreakMode::byTruncatingTail)
                    .frame(std::nullopt, std::nullopt, ModelSelectorButtonModel::kMaxTitleWidth, std::nullopt,
                           std::nullopt, std::nullopt)
                    .fixedSize(),
                ImageNode(ui::Image::systemNamed("chevron.down", 12 * scale)).fontWeight(ui::FontWeight::semibold)})
            .font(ui::Font::preferred(ui::TextStyle::callout))
            .foregroundColor(ui::Color::system(ui::SystemColor::label))
            .padding(ui::Edge::horizontal, 13 * scale)
            .frame(std::nullopt, 36 * scale)
            .background(Capsule().fill(ui::Color::system(ui::SystemColor::systemFill)))
            .contentShape({ui::ShapeKind::capsule})
            .opacity(pressed.get() || open ? 0.5 : 1);
    auto model_ = button.get();
    // The model hears of the tap before the menu flag flips. Without the menu gate the flag is
    // left alone and only `tap` runs.
    ui::Node tapped = Button(label,
                             [menuGate, menuShown, model_] {
                               model_->tap(menuGate);
                               if (menuGate) menuShown.set(!menuShown.get());
                             },
                             [pressed](bool down) {
                               if (pressed.get() != down) pressed.set(down);
                             })
                          .buttonStyle(appui::PlainButtonStyle())
                          .accessibilityIdentifier("modelButton");
    if (menuGate) {
      // A write of false tells the model of the dismissal before the flag changes. The button's
      // own tap sets `menuShown` directly and does not pass this setter.
      ui::Binding<bool> shown([menuShown] { return menuShown.get(); },
                              [menuShown, model_](bool on) {
                                if (!on) model_->menuDismissed();
                                if (menuShown.get() != on) menuShown.set(on);
                              });
      auto menuEnv = env;
      return followSelectedModel(
          appui::controlMenu(tapped, shown, appui::ControlMenu::EdgePreference::automatic,
                             appui::ControlMenu::Blur::withFraction(0.08),
                             appui::ControlMenu::AnchorAnimation::scaleAndFade(1),
                             [menuEnv] {
                               // The id is read when the menu's content is made, not when the
                               // button is, so the mark starts on the model in use then.
                               return ModelSelectorMenuContent(menuEnv, 30, menuEnv.userManager->selectedModel.id)
                                   .frame(300, std::nullopt);
                             }),
          env, revision);
    }
    // The popover is the conversation screen's: the button names itself its
    // source and dims while it is open, whoever opened it.
    std::weak_ptr<ToolbarViewModel> toolbar = env.toolbar;
    // Only the popover, drawn elsewhere, needs the button's frame; the menu is attached to the
    // button directly.
    tapped = tapped.background(sourceFrameReader(toolbar, model_->namespaceID()));
    return followSelectedModel(tapped.onAppear([model_] { model_->appeared(false); }), env, revision)
        .onReceive([toolbar, popoverShown]() -> std::function<void()> {
          auto t = toolbar.lock();
          if (!t) return [] {};
          // Here the toolbar's value is the truth and the state a copy. It covers closings that do
          // not come from the button, such as one caused by typing in the composer.
          auto sub = t->isModelSelectorPresented.sink([popoverShown](const bool& presented) {
            if (popoverShown.get() != presented) popoverShown.set(presented);
          });
          return [sub = std::make_shared<runtime::Cancellable>(std::move(sub))] { sub->cancel(); };
        });
  });
}

}  // namespace zorb::input
