/*
 * Builds the controller that hosts the declarative companions container and feeds it from the main
 * view model and the companion calls. Loading the view makes the voice session first, then the
 * container model, the grid's start slot, the conversation and the character layer's dependencies,
 * and finally hosts a component that puts its layers together anew at each draw. The container's
 * service closures lock weak references when called, so an owner that has gone gives an empty
 * answer, no action or an error. Engine scene events redraw the page through the model, while the
 * share sheet's cover and the voice session's switch keep each other in step.
 */
#include "app/root/companions_page.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <variant>

#include "app/chat/conversations_manager.h"
#include "app/companions/animation/rendering_engine_manager.h"
#include "app/companions/animation/video_recorder.h"
#include "app/companions/characters/avatar_view_model.h"
#include "app/companions/characters/characters_view.h"
#include "app/companions/characters/companion_call.h"
#include "app/companions/screens/avatar_outfit_picker.h"
#include "app/companions/screens/caption_gallery.h"
#include "app/companions/screens/companion_grid_model.h"
#include "app/companions/screens/companion_pictures.h"
#include "app/companions/screens/companions_container_view.h"
#include "app/root/companion_call_support.h"
#include "app/root/companion_calls.h"
#include "app/root/companion_share_sheet.h"
#include "app/chat/user/companion_settings.h"
#include "app/voice/screen/follow_publisher.h"
#include "app/shell/main/main_view_model.h"
#include "app/chat/user/user_manager.h"
#include "app/voice/session/voice_manager.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_text.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/hosted_controller.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::root {

namespace {

using namespace ui::nodes;
using companions::AvatarCharacter;

// Prefers the full record decoded from the character's JSON. When that fails to decode, a minimal
// character is put together with the id standing in for the image name, so id "a1" gives imageName
// "a1". Nullopt comes back only for a missing input, so a bad record never makes a selected
// companion look like none.
std::optional<AvatarCharacter> avatarCharacter(const std::optional<shell::CompanionCharacter>& c) {
  if (!c) return std::nullopt;
  if (auto decoded = foundation::JsonDecoder().decode<AvatarCharacter>(c->recordJSON)) return *decoded;
  AvatarCharacter a;
  a.id = c->id;
  a.name = c->name;
  a.imageName = c->id;
  return a;
}

// The container's services over the main view model and the companion
// calls; both held weakly.
companions::CompanionsContainerServices containerServices(const std::shared_ptr<shell::MainViewModel>& main,
                                                          const std::shared_ptr<AppCompanionCalls>& calls) {
  companions::CompanionsContainerServices s;
  std::weak_ptr<shell::MainViewModel> weak = main;
  std::weak_ptr<AppCompanionCalls> weakCalls = calls;
  // The loop, the presentation's publishers and the sidebars manager go in as plain addresses, so
  // the main view model has to outlive whoever holds these services. The closures do not need
  // that, as they lock at each call.
  s.loop = &main->loop();
  s.isCharacterPresented = &main->presentation().isCharacterPresented();
  s.isCharactersGridPresented = &main->presentation().isCharactersGridPresented();
  s.isFullscreenModeEnabled = &main->presentation().isFullscreenModeEnabled();
  s.isFittingModeEnabled = [weak] {
    auto m = weak.lock();
    return m && m->presentation().isFittingModeEnabled().value();
  };
  s.selectedCompanion = [weak] {
    auto m = weak.lock();
    return m ? avatarCharacter(m->companionSessions().selectedCompanion()) : std::nullopt;
  };
  // Set only if the conversations manager exists as the page is made; otherwise the field keeps
  // its default, and a manager that comes later is not picked up here.
  if (auto store = main->conversationsManager()) {
    s.selectedCompanionID = runtime::Publisher<std::optional<std::string>>(store->list().selectedCompanionID());
  }
  s.avatarBeingLoaded = [weak] {
    auto m = weak.lock();
    return m ? avatarCharacter(m->companionSessions().avatarBeingLoaded().value()) : std::nullopt;
  };
  s.startCompanionCallByID = [weak](std::string id,
                                    models::CompanionPresentationSource source) -> runtime::Task<Result<void>> {
    // Locked when the task runs, not when it is made. The strong pointer then stays in the
    // coroutine's frame across the co_await, so the view model cannot be destroyed while the call
    // is still starting.
    auto m = weak.lock();
    if (!m) co_return Error("companions", "the main screen is gone");
    co_return co_await m->companionSessions().startCompanionCallByID(std::move(id), std::nullopt, source);
  };
  s.startCompanionChatByID = [weak](std::string id,
                                    models::CompanionPresentationSource source) -> runtime::Task<Result<void>> {
    auto m = weak.lock();
    if (!m) co_return Error("companions", "the main screen is gone");
    co_return co_await m->companionSessions().startCompanionChatByID(std::move(id), source);
  };
  // Leaving the page leaves the companion conversation for the chat.
  s.exitCompanionConversation = [weak] {
    auto m = weak.lock();
    if (m && m->conversationsManager()) m->conversationsManager()->list().selectCompanion(std::nullopt);
  };
  // The argument is ignored: the voice mode is closed with true whatever the container passes.
  s.closeAudioMode = [weak](bool) {
    if (auto m = weak.lock()) m->voiceMode().closeAudioMode(true);
  };
  s.sidebars = main->sidebarsManager().get();
  auto users = main->userManager();
  // A null user manager needs no check of its own. A weak pointer made from an empty shared
  // pointer never locks, so the closures below then read none or false and their writes do
  // nothing.
  std::weak_ptr<chat::UserManager> weakUsers = users;
  // The last companion is kept as JSON in the user's settings. A missing value and one that does
  // not decode both read as none.
  s.lastCompanion = [weakUsers]() -> std::optional<AvatarCharacter> {
    auto u = weakUsers.lock();
    const auto last = u ? u->get(chat::keys::lastCompanion) : std::nullopt;
    if (!last) return std::nullopt;
    auto decoded = foundation::JsonDecoder().decodeJson<AvatarCharacter>(*last);
    return decoded ? std::optional<AvatarCharacter>(*decoded) : std::nullopt;
  };
  s.clearLastCompanion = [weakUsers] {
    if (auto u = weakUsers.lock()) u->set(chat::keys::lastCompanion, std::nullopt);
  };
  s.lastScreenWasCompanionChat = [weakUsers] {
    auto u = weakUsers.lock();
    return u && u->get(chat::keys::lastCompanionState) == models::AppScreenState::companionChat;
  };
  s.hasSeenCompanion = [weakUsers] {
    auto u = weakUsers.lock();
    return u && u->get(chat::keys::hasSeenCompanion);
  };
  s.markCompanionSeen = [weakUsers] {
    if (auto u = weakUsers.lock()) u->set(chat::keys::hasSeenCompanion, true);
  };
  // Nullopt means there is no call or its configuration is not there yet. A configuration without
  // characters gives an empty list instead, so the container can tell the two apart.
  s.configuredCharacters = [weakCalls]() -> std::optional<std::vector<AvatarCharacter>> {
    auto c = weakCalls.lock();
    companions::CompanionCall* call = c ? c->call() : nullptr;
    if (!call || !call->avatarViewModel().config) return std::nullopt;
    return call->avatarViewModel().characters;
  };
  s.tearDownCharacter = [weakCalls] {
    auto c = weakCalls.lock();
    if (auto* companions = c ? c->mainCompanions() : nullptr) companions->unloadCharacter();
  };
  // With the main view model gone the answer is false, which means the grid is not skipped.
  s.skipGridOnFirstSession = [weak] {
    auto m = weak.lock();
    return m && m->context().gate("ios_skip_companion_grid_on_first_session");
  };
  return s;
}

// The page: the container's model and the grid's start slot, the
// companion conversation's transcript, and the declarative container.
class CompanionsPage final : public ui::ViewController {
 public:
  explicit CompanionsPage(AppCompanionsPageParts parts) : parts_(std::move(parts)) {}
  std::string className() const override { return "CompanionsPage"; }

  void loadView() override {
    ui::ViewController::loadView();
    view()->setBackgroundColor(ui::Color::clear());
    // The grid's tiles come from the call's characters and the characters'
    // layer follows the call's voice session: both are built now, before
    // the page's first drawing reads them.
    parts_.calls->voiceManager();
    model_ = std::make_shared<companions::CompanionsContainerModel>(containerServices(parts_.main, parts_.calls));
    grid_ = std::make_unique<companions::CompanionsGridModel>(companions::mainGridServices(parts_.main));
    conversation_ = parts_.makeConversation();
    // Has to follow the making of the voice session above, because the dependencies read the
    // session's pointer once and keep it.
    characters_ = charactersDependencies();
    // The characters' layer shows once the engine reports the character's
    // scene loaded, which the page reads as it draws: each load and unload
    // draws the page again.
    if (companions::RenderingEngineManager* engine = parts_.calls->engine()) {
      engineEvents_ = runtime::spawn(parts_.main->loop(), redrawOnSceneChanges(engine->eventsStream(), model_));
    }
    // The component copies the model, conversation and characters and takes the grid's address as
    // root() runs, so all four members must be set before this line.
    host_ = std::make_shared<ui::HostingController>(root());
    addChild(host_);
    auto hosted = host_->viewShared();
    // The hosted view starts at the page's bounds and follows them through its flexible width and
    // height.
    hosted->setFrame(view()->bounds());
    hosted->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    // An opaque hosting view would hide whatever lies behind the clear page.
    host_->hostingView().setBackgroundColor(ui::Color::clear());
    view()->addSubview(hosted);
    // Told of its parent last, once the host is a child and its view is in the hierarchy, which is
    // the usual order for containing a controller.
    host_->didMoveToParent(this);
  }

 private:
  companions::CompanionCall* call() const { return parts_.calls->call(); }

  // Static, with the stream and a weak model passed by value, so the waiting coroutine neither
  // touches the page nor keeps the model alive. It ends when the stream gives no further event.
  static runtime::Task<void> redrawOnSceneChanges(runtime::AsyncStream<companions::EngineEvents> events,
                                                  std::weak_ptr<companions::CompanionsContainerModel> model) {
    while (auto event = co_await events.next()) {
      const bool scene = std::holds_alternative<companions::engine_event::CharacterSceneLoaded>(*event) ||
                         std::holds_alternative<companions::engine_event::CharacterSceneUnloaded>(*event);
      // Other engine events change nothing the page reads through this path, so they are passed
      // over without a redraw.
      if (!scene) continue;
      if (auto m = model.lock()) m->objectWillChange();
    }
  }

  // Gathers what CharactersView needs. The presentation's publishers are borrowed from the main
  // view model, and the engine view and appearance editor closures hold the page by plain pointer,
  // so they may be called only while the page lives.
  std::shared_ptr<const companions::CharactersViewDependencies> charactersDependencies() {
    auto d = std::make_shared<companions::CharactersViewDependencies>();
    shell::MainViewModel& main = *parts_.main;
    d->isCharacterPresented = &main.presentation().isCharacterPresented();
    d->isFullscreenModeEnabled = &main.presentation().isFullscreenModeEnabled();
    d->isFittingModeEnabled = &main.presentation().isFittingModeEnabled();
    d->isVoiceSettingsPresented = &main.presentation().isVoiceSettingsPresented();
    d->disableHorizontalPaging = &main.sidebarsManager()->disableHorizontalPaging;
    d->pagerManager = main.horizontalPagerManager();
    std::weak_ptr<shell::MainViewModel> weak = parts_.main;
    d->selectedCompanionID = [weak]() -> std::optional<std::string> {
      auto m = weak.lock();
      return m && m->conversationsManager() ? m->conversationsManager()->list().selectedCompanionID().value()
                                            : std::nullopt;
    };
    // Read once, unlike the avatar view model below, which is looked up at each use because there
    // may be no call at that moment.
    d->voiceManager = parts_.calls->voice();
    std::weak_ptr<AppCompanionCalls> calls = parts_.calls;
    d->avatarViewModel = [calls]() -> companions::AvatarViewModel* {
      auto c = calls.lock();
      return c && c->call() ? &c->call()->avatarViewModel() : nullptr;
    };
    d->userManager = main.userManager().get();
    d->engineView = [this] { return engineView(); };
    d->appearanceEditor = [this](companions::AvatarViewModel& avatar) { return appearanceEditor(avatar); };
    d->voiceSettings = parts_.voiceSettings;
    return d;
  }

  // The appearance editor on the companion's appearance controller: one
  // editor model for each controller (a companion loaded anew brings a new
  // one). As it shows, the call's background generation stops.
  ui::Node appearanceEditor(companions::AvatarViewModel& avatar) {
    // The weak pointer serves as the cache's key. Redraws for the same controller reuse the editor
    // model, so its state survives them. An expired key locks to null and so differs from any live
    // controller, which means a newly loaded companion gets a model of its own.
    if (!editor_ || editorController_.lock() != avatar.appearanceController) {
      const ui::Window* window = view()->window();
      // Decided once for each editor model; without a window the device counts as not a tablet.
      const bool tablet = window && window->windowTraits().userInterfaceIdiom == ui::UserInterfaceIdiom::pad;
      // Copied so that the error callback does not reach back into the page for it; the log may be
      // empty, hence the check before each line.
      auto log = parts_.log;
      editor_ = std::make_shared<companions::AvatarOutfitPickerViewModel>(
          parts_.main->loop(), avatar.appearanceController, tablet, [log](const std::string& line) {
            if (log) log(line, telemetry::LogLevel::error);
          });
      editorController_ = avatar.appearanceController;
    }
    std::weak_ptr<AppCompanionCalls> calls = parts_.calls;
    // The call is looked up when the hook runs rather than when the editor is made, so the hook
    // does nothing if the call has ended by then.
    companions::OutfitPickerHooks hooks{.cancelEnvironmentGeneration = [calls] {
      auto c = calls.lock();
      if (companions::CompanionCall* call = c ? c->call() : nullptr) call->characterController().cancelEnvironmentGeneration();
    }};
    return companions::AvatarOutfitPicker(editor_, parts_.main->loop(), std::move(hooks));
  }

  // The engine's latest frame at the window's size, under its cover until
  // the engine reports its view ready.
  ui::Node engineView() {
    // Each run captures one frame, so the picture moves on only when this node is built again.
    // With no engine the view is reported as not ready and has no picture.
    companions::RenderingEngineManager* engine = parts_.calls->engine();
    if (!engine) return companions::UnityEngineView(false, std::nullopt);
    const ui::Window* window = view()->window();
    // Pixels for each point. A 390 × 844 window is captured at 780 × 1688 pixels, and the image
    // made below carries the same scale, so it measures 390 × 844 points again.
    const double scale = 2;
    const ui::Size size = window ? window->bounds().size : ui::Size{390, 844};
    auto frame = companions::captureDrawablePixelBuffer(&engine->renderingImplementation(),
                                                        static_cast<int>(size.width * scale),
                                                        static_cast<int>(size.height * scale));
    auto picture = frame ? companions::makeImage(std::move(*frame)) : std::nullopt;
    // Both the capture and the conversion can come back empty. The engine's ready state is still
    // passed on, just without a picture.
    if (!picture) return companions::UnityEngineView(engine->isUnityViewReady(), std::nullopt);
    return companions::UnityEngineView(
        engine->isUnityViewReady(),
        ImageNode(ui::Image::fromPixels(std::move(*picture), scale)).resizable().aspectRatio(std::nullopt, true));
  }

  // The call's clip share sheet covers the page while the voice session
  // asks for it (the call's Capture); closing the cover answers the session.
  ui::Node withShareSheet(ui::Node page, ui::BuildContext& ctx) {
    voice::VoiceManager* session = parts_.calls->voice();
    AppCompanionShareSheet* presenter = parts_.calls->shareSheet();
    // Without a session or a presenter there is nothing to present, so the page goes back
    // unwrapped.
    if (!session || !presenter) return page;
    // The component's own state, kept across redraws. It mirrors the session's switch: the binding
    // carries changes to the session, and the subscription below brings them back.
    auto shown = ctx.state<bool>(false);
    ui::Binding<bool> cover([shown] { return shown.get(); },
                            [shown, session](bool on) {
                              // The state is written before the switch so that the two agree when
                              // the switch's change arrives back. On Close, shown becomes false,
                              // the switch is still true and so is sent false; the subscription
                              // then finds shown already false and stops. Without the two
                              // comparisons each side could keep answering the other.
                              shown.set(on);
                              if (session->switches().showCharacterShareSheet().value() != on)
                                session->switches().showCharacterShareSheet().send(on);
                            });
    return page
        .fullScreenCover(cover,
                         [this, presenter, cover] {
                           const ui::Window* window = view()->window();
                           const ui::Size size = window ? window->bounds().size : ui::Size{390, 844};
                           // The preview's size is in pixels, twice the window's points as in
                           // engineView(). Dismissing goes through the binding rather than the
                           // state alone, so the voice session also learns that the sheet has
                           // closed.
                           return presenter->sheet([this] { return engineView(); }, static_cast<int>(size.width * 2),
                                                   static_cast<int>(size.height * 2), [cover] { cover.set(false); });
                         })
        .onReceive(voice::followPublisher<bool>(session->switches().showCharacterShareSheet(), [shown](const bool& on) {
          if (shown.get() != on) shown.set(on);
        }));
  }

  ui::Node root() {
    auto model = model_;
    auto conversation = conversation_;
    auto characters = characters_;
    companions::CompanionsGridModel* grid = grid_.get();
    std::weak_ptr<AppCompanionCalls> calls = parts_.calls;
    std::weak_ptr<shell::MainViewModel> main = parts_.main;
    // Runs at every draw, so the call, the last companion and the window's traits are read fresh
    // each time instead of being remembered from the page's making.
    return Component([this, model, conversation, characters, grid, calls, main](ui::BuildContext& ctx) {
      // Ties the component to the model; this is what turns the objectWillChange of
      // redrawOnSceneChanges() into a new draw.
      ctx.observe(model);
      auto c = calls.lock();
      auto m = main.lock();
      companions::CompanionCall* call = c ? c->call() : nullptr;
      companions::CompanionsContainerLayers layers;
      // Hands back the same controller at each draw, so the transcript is not made again.
      layers.conversation = HostedController([conversation] { return conversation; });
      // Without a call the character and grid layers stay unset, and the loading and ready flags
      // keep their defaults.
      if (call) {
        layers.character = [characters] { return companions::CharactersView(characters); };
        companions::AvatarViewModel* avatar = &call->avatarViewModel();
        layers.grid = [avatar, grid] {
          // The list is copied into the tile callback below, so a tile is looked up among the
          // characters it was drawn from even if the call's characters have changed since.
          std::vector<AvatarCharacter> visible = avatar->visibleCharacters();
          return companions::companionGridScreen(companions::companionTiles(visible), [visible, grid](const std::string& id) {
            for (const auto& character : visible) {
              if (character.id == id) return grid->tileActions(character);
            }
            // An id that matches no visible character gets empty actions instead of failing.
            return companions::CompanionTileActions{};
          });
        };
        layers.isLoadingAssetBundles = avatar->isLoadingAllRequiredResources;
        if (auto* engine = c->engine()) layers.isUnityViewReady = engine->isUnityViewReady();
      }
      if (m && m->userManager()) {
        if (auto last = m->userManager()->get(chat::keys::lastCompanion)) {
          if (auto decoded = foundation::JsonDecoder().decodeJson<AvatarCharacter>(*last)) {
            layers.lastCompanionImage = decoded->imageName;
          }
        }
      }
      if (m) {
        // Goes through avatarCharacter(), so a companion whose record does not decode still names
        // a picture, by its id.
        if (auto loading = avatarCharacter(m->companionSessions().avatarBeingLoaded().value()))
          layers.loadingImage = loading->imageName;
      }
      const ui::Window* window = ctx.window();
      const bool pad = window && window->windowTraits().userInterfaceIdiom == ui::UserInterfaceIdiom::pad;
      const bool noBottomInset = !window || window->windowSafeAreaInsets().bottom <= 0;
      // A phone with a bottom inset gets 10, a phone without one 12, and a tablet without one 28.
      // A missing window counts as a phone without an inset, so it gets 12.
      layers.toolbarBottomPadding = (pad ? 26.0 : 10.0) + (noBottomInset ? 2.0 : 0.0);
      // The share sheet wraps the finished container, so its cover lies over all the layers at
      // once.
      return withShareSheet(companions::CompanionsContainerView(model, std::move(layers))
                                .onAppear([model] { model->appear(); })
                                .accessibilityIdentifier("companionsPage"),
                            ctx);
    });
  }

  // Declared first and so destroyed after the page's other members, since the model and the
  // character dependencies hold plain addresses taken from the main view model and the calls.
  AppCompanionsPageParts parts_;
  std::shared_ptr<companions::CompanionsContainerModel> model_;
  // The component keeps this object's plain address, so it must not be replaced while the host can
  // still draw.
  std::unique_ptr<companions::CompanionsGridModel> grid_;
  std::shared_ptr<ui::ViewController> conversation_;
  std::shared_ptr<const companions::CharactersViewDependencies> characters_;
  std::shared_ptr<ui::HostingController> host_;
  // The appearance editor's model and the controller it was made for.
  std::shared_ptr<companions::AvatarOutfitPickerViewModel> editor_;
  std::weak_ptr<companions::AvatarAppearanceController> editorController_;
  // Follows the engine's scene loads while the page lives.
  runtime::TaskHandle<void> engineEvents_;
};

}  // namespace

// These three are used later without further checks, so their absence is caught here, before a
// page exists. The log may be left empty.
std::shared_ptr<ui::ViewController> makeCompanionsPage(AppCompanionsPageParts parts) {
  if (!parts.main || !parts.calls || !parts.makeConversation) {
    std::fprintf(stderr, "zorb: the companions page was made without its main view model, calls or conversation\n");
    std::abort();
  }
  // The grid's portraits, the backdrops and the download overlay's pictures
  // are the files the build draws into the companions' bundle.
  companions::setCompanionPictureFolder(parts.calls->paths().bundle);
  // Moved only now, because the checks and the picture folder above still read from parts.
  return std::make_shared<CompanionsPage>(std::move(parts));
}

}  // namespace zorb::root
