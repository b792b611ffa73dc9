/*
 * Builds the companion scene as a component that shows either the full content or an empty clear
 * point. Five states, all false at first, copy the subjects of the main screen and the voice
 * session. A control writes to a subject, the observer attached to the view brings the value back
 * into the state, and the next build reads it. The toolbar closures share ownership of the
 * dependencies, so they can run after the build that made them has returned.
 */
#include "app/companions/characters/characters_view.h"

#include <utility>

#include "app/chat/user/appearance_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/voice/screen/follow_publisher.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::companions {

using namespace ui::nodes;

namespace {

constexpr double kFill = 1e300;

ui::Node filling(ui::Node content) { return content.frame(std::nullopt, std::nullopt, kFill, std::nullopt, std::nullopt, kFill); }

// Mirrors a subject into a view state, skipping equal writes; nothing
// without a subject.
ui::Node mirrored(ui::Node node, runtime::CurrentValueSubject<bool>* subject, ui::State<bool> state) {
  // The state then keeps its initial false, so a mode without a subject reads as off.
  if (!subject) return node;
  return node.onReceive(voice::mirrorInto<bool>(*subject, state));
}

// An unset provider counts as no selection; calling an empty std::function would throw.
std::optional<std::string> selectedCompanion(const CharactersViewDependencies& deps) {
  return deps.selectedCompanionID ? deps.selectedCompanionID() : std::nullopt;
}

// The closures test their pointers when they run, apart from those set up only after a test here.
// `model` is held by reference in the editor closure, so it must outlive the toolbar.
CharacterToolbarModel toolbarModel(std::shared_ptr<const CharactersViewDependencies> deps, AvatarViewModel& model,
                                   bool isDeafened, ui::State<bool> fitting) {
  CharacterToolbarModel toolbar;
  fillOutfitControl(model, toolbar);
  toolbar.isDeafened = isDeafened;
  toolbar.capture = [deps] { captureCharacterMoment(*deps); };
  toolbar.openOutfits = [deps] {
    if (deps->isFittingModeEnabled) deps->isFittingModeEnabled->send(true);
  };
  toolbar.toggleSpeaker = [deps] {
    // Sends the opposite of the switch's current value; isDeafened in the toolbar changes only
    // once the subject's value has come back through the view's state.
    if (deps->voiceManager)
      deps->voiceManager->switches().deafen().send(!deps->voiceManager->switches().deafen().value());
  };
  if (deps->isFittingModeEnabled) {
    // Reads come from the view state and writes go to the subject, so the subject stays the one
    // source of the mode. The setter uses the pointer untested, which is why the binding is made
    // only when the subject exists.
    toolbar.isFittingModeEnabled = ui::Binding<bool>([fitting] { return fitting.get(); },
                                                     [deps](bool on) { deps->isFittingModeEnabled->send(on); });
  }
  if (model.appearanceController && deps->appearanceEditor) {
    toolbar.appearanceEditor = [deps, &model] { return deps->appearanceEditor(model); };
  }
  // The editor takes the whole screen: full-screen mode on, paging off.
  toolbar.editorAppeared = [deps] {
    // Returns before the paging switch too: if full-screen mode is already on, paging stays as it
    // was.
    if (!deps->isFullscreenModeEnabled || deps->isFullscreenModeEnabled->value()) return;
    deps->isFullscreenModeEnabled->send(true);
    if (deps->disableHorizontalPaging) deps->disableHorizontalPaging->send(true);
  };
  toolbar.voiceSettings = deps->voiceSettings;
  if (deps->isVoiceSettingsPresented) toolbar.voiceSettingsPresented = runtime::Publisher<bool>(*deps->isVoiceSettingsPresented);
  return toolbar;
}

}  // namespace

// Without an appearance controller the toolbar keeps the values it came with. One hair colour with
// the other three catalogues empty is enough for hasOutfits; with all four empty the badge is 0
// and the controller is not asked.
void fillOutfitControl(AvatarViewModel& model, CharacterToolbarModel& toolbar) {
  if (!model.appearanceController) return;
  const auto& c = model.appearanceController->collection();
  toolbar.hasOutfits = !c.outfits.empty() || !c.hairStyles.empty() || !c.hairColors.empty() || !c.backgrounds.empty();
  toolbar.newItemsCount = toolbar.hasOutfits ? model.appearanceController->newItemsCount() : 0;
}

void captureCharacterMoment(const CharactersViewDependencies& deps) {
  // Each dependency is tested for itself, so a missing one skips its own step and the others still
  // run.
  if (deps.userManager && deps.userManager->get(chat::keys::hapticFeedbackGeneral) && deps.lightImpact) {
    deps.lightImpact();
  }
  if (deps.voiceManager) deps.voiceManager->companions().switchToCaptureMode();
  if (deps.analytics) {
    deps.analytics("avatar_share_tapped", {{"avatar_id", selectedCompanion(deps).value_or("none")}});
  }
}

ui::Node CharactersView(std::shared_ptr<const CharactersViewDependencies> deps) {
  return Component([deps](ui::BuildContext& ctx) {
    auto presented = ctx.state<bool>(false);
    auto shareSheet = ctx.state<bool>(false);
    auto fullscreen = ctx.state<bool>(false);
    auto fitting = ctx.state<bool>(false);
    auto deafened = ctx.state<bool>(false);

    // Asked for on each build, because the provider can return null at first and a model later.
    AvatarViewModel* model = deps->avatarViewModel ? deps->avatarViewModel() : nullptr;
    const std::optional<std::string> companion = selectedCompanion(*deps);
    // Nothing to show: an empty point, so that no touch lands on the view
    // (nor on a gesture its host puts around it) and the views beneath
    // take theirs.
    ui::Node content = ColorNode(ui::Color::clear()).frame(0, 0).accessibilityIdentifier("characters.clear");
    // The model test also guards the dereference in the toolbar call below.
    if (presented.get() && !shareSheet.get() && model) {
      CharactersContent c{deps->engineView ? deps->engineView() : UnityEngineView(false, std::nullopt), std::nullopt,
                          fullscreen.get(), toolbarModel(deps, *model, deafened.get(), fitting)};
      // For other companions, and with no selection, the score stays unset. An empty optional
      // compares unequal to both names.
      if ((companion == "mirel" || companion == "domric") && deps->userManager) {
        c.relationshipScore = deps->userManager->currentRelationshipExp();
      }
      c.idleTimer = deps->idleTimer;
      if (auto pager = deps->pagerManager) {
        c.overlayFrame = [pager](std::optional<ui::Rect> frame) { pager->characterOverlayFrame = frame; };
      }
      content = filling(VStack({filling(CharactersMainContentView(std::move(c)))}));
    }

    // The observers go on whichever content was chosen, the clear point included. If they sat on
    // the scene alone, nothing would hear the flag that brings it back.
    ui::Node view = mirrored(content, deps->isFullscreenModeEnabled, fullscreen);
    view = mirrored(view, deps->isFittingModeEnabled, fitting);
    if (deps->voiceManager) {
      view = mirrored(view, &deps->voiceManager->switches().showCharacterShareSheet(), shareSheet);
      view = mirrored(view, &deps->voiceManager->switches().deafen(), deafened);
    }
    if (deps->isCharacterPresented) {
      // Only changes reach the chat screen, before the scene follows them.
      view = view.onReceive(voice::followPublisher<bool>(*deps->isCharacterPresented, [deps, presented](const bool& shown) {
        // With `presented` false, a first true goes to the chat screen and into the state; a
        // second true ends here.
        if (presented.get() == shown) return;
        if (deps->showCharactersChanged) deps->showCharactersChanged->send(shown);
        presented.set(shown);
      }));
    }
    if (deps->screenshotTracking) {
      view = deps->screenshotTracking(std::move(view), companion, shareSheet.get() ? "share" : "voice");
    }
    return view;
  });
}

}  // namespace zorb::companions
