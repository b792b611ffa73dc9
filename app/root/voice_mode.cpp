/*
 * Builds one voice session on first need and lays its camera canvas and its screen around the
 * chat. `build` runs from `voice`, `makeCamera` and `environment`, so wrapping the chat already
 * makes the session, before any `start`. `isVoicePresented` is the state the parts share: `start`
 * sends true before it begins the conversation, `close` sends false, and the layers show or hide
 * with it. `environment` packs the session and the main screen's parts for the voice views,
 * `makeLayer` adds the sources a layer owns, and the container at the end stacks the layers and
 * sorts their touches. The callbacks into `start`, `close` and the session go through
 * `weak_from_this()`, so a shared_ptr must own the object before `build` runs.
 */
#include "app/root/voice_mode.h"

#include <chrono>
#include <typeinfo>

#include "api/backend/zorb_backend_protocol.h"
#include "app/companions/characters/character_views.h"
#include "app/cards/card_parsers.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/voice/camera/camera_model.h"
#include "app/voice/permissions/zorb_speech_permission_view_model.h"
#include "app/voice/screen/companion_conversation_eraser.h"
#include "app/voice/screen/follow_publisher.h"
#include "app/voice/screen/voice_canvas_view.h"
#include "app/voice/screen/voice_chat_input_view.h"
#include "app/voice/screen/voice_content_view.h"
#include "app/voice/screen/voice_settings_view.h"
#include "app/voice/session/voice_manager.h"
#include "app/chat/user/user_manager.h"
#include "app/chat/user/user_settings.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_session.h"
#include "platform/camera/capture_device.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/websocket/web_socket_client.h"

namespace zorb::root {

using namespace ui::nodes;

// What `build` makes, kept together so that a null `session_` means nothing has been built.
// Members are destroyed in reverse order: left to that, the thread pools and cameras would go
// before the voice manager, which is why the destructor resets `own` by hand first.
struct AppVoiceMode::Session {
  // Declared before `own` because the voice manager's services hold a plain pointer to it; it has
  // to be there for as long as that manager is.
  audio::AudioSession audioSession;
  // Its own voice session, or the app's one made elsewhere.
  std::unique_ptr<voice::VoiceManager> own;
  // The session in use: either `own.get()` or the pointer `sharedVoice` returned, which is not
  // owned here. It is null while `build` is still filling the services, hence the null checks in
  // the callbacks set up there.
  voice::VoiceManager* voice = nullptr;
  std::unique_ptr<voice::ZorbSpeechPermissionViewModel> microphone;
  // The camera works on queues of its own.
  std::unique_ptr<runtime::ThreadPool> cameraSession, cameraVideo, cameraWork;
  std::shared_ptr<camera::CameraSystem> cameras;
};

// Does not call `build`: inside a constructor `weak_from_this()` is still empty, and callbacks
// made from it would never find their object.
AppVoiceMode::AppVoiceMode(AppVoiceModeParts parts) : parts_(std::move(parts)) {
  // The program answers the permission prompts as a person allowing them.
  permissions_.setStatus(permissions::Permission::microphone, permissions::PermissionStatus::granted);
  permissions_.setStatus(permissions::Permission::speechRecognition, permissions::PermissionStatus::granted);
  permissions_.setStatus(permissions::Permission::camera, permissions::PermissionStatus::granted);
}

// Takes the camera model off the voice manager before ending the session, as the model works on
// this object's pools. This applies to a shared session too, which goes on living afterwards. By
// now `weak.lock()` fails, so callbacks that `endSession` may trigger do not come back into the
// half-destroyed object.
AppVoiceMode::~AppVoiceMode() {
  if (!session_) return;
  if (session_->voice) {
    session_->voice->camera().setCameraModel(nullptr);
    session_->voice->endSession();
  }
  session_->own.reset();
}

std::function<std::vector<models::VoicePersonality>()> customVoicePersonalities(std::weak_ptr<chat::UserManager> users) {
  // Captures the weak pointer and reads the setting at each call, so a personality added later is
  // seen without making the session again. The locked pointer keeps the manager alive for the
  // length of the read.
  return [users] {
    auto u = users.lock();
    return u ? u->get(chat::keys::customVoicePersonalities) : std::vector<models::VoicePersonality>{};
  };
}

std::function<std::string()> userFullName(std::weak_ptr<chat::UserManager> users) {
  return [users] {
    auto u = users.lock();
    return u ? u->profile().fullName() : std::string();
  };
}

// Runs its body once; later calls return at the first line. `session_` is set before the rest
// because the services take the address of its audio session.
void AppVoiceMode::build() {
  if (session_) return;
  session_ = std::make_unique<Session>();
  runtime::MainLoop* loop = parts_.loop;
  audio::VirtualAudioDevices devices = parts_.audio;
  // Changes the local copy, leaving `parts_.audio` as it was. `makeAudioEngine` below captures
  // `devices` by value, so the rate has to be set before that lambda is made or the engines would
  // not get it.
  devices.outputSampleRate = 24000;
  voice::VoiceManager::Services s;
  s.log = parts_.log;
  s.logEvent = parts_.logEvent;
  s.checkGate = parts_.checkGate;
  s.voiceModeConfig = parts_.voiceModeConfig;
  s.credentials = parts_.credentials;
  // A plain pointer into the user manager's settings; `parts_.users` keeps the manager alive
  // alongside the session. Without a user manager the service keeps its default.
  if (parts_.users) s.defaults = &parts_.users->settings().store();
  s.customPersonalities = customVoicePersonalities(parts_.users);
  s.userFullName = userFullName(parts_.users);
  s.hasMainViewModel = true;
  s.selectedCompanionID = parts_.selectedCompanionID;
  s.selectedConversationID = parts_.selectedConversationID;
  // Weak, because the voice manager is owned by `session_`: a strong pointer in its services would
  // be a cycle, and neither object would ever be freed.
  std::weak_ptr<AppVoiceMode> weak = weak_from_this();
  s.closeAudioMode = [weak] {
    if (auto self = weak.lock()) self->close(false);
  };
  s.socketFactory = websocket::WebSocketClient::factory({}, *loop);
  // A media services reset ends the conversation and begins it again on
  // new audio objects, while voice mode stays presented.
  s.finishVoiceConversation = [weak] {
    auto self = weak.lock();
    if (self && self->session_ && self->session_->voice && self->session_->voice->isActiveSession()) {
      self->session_->voice->endSession();
    }
  };
  s.beginAudioConversation = [weak](std::optional<voice::VoiceModeEntryPoint> entryPoint, std::string) {
    auto self = weak.lock();
    // A restart is dropped when a conversation is already running, and on the next line when voice
    // mode was closed in the meantime. Without the second check a reset that arrives late would
    // open the microphone behind a closed screen.
    if (!self || !self->session_ || !self->session_->voice || self->session_->voice->isActiveSession()) return;
    if (self->parts_.isVoicePresented && !self->parts_.isVoicePresented->value()) return;
    if (entryPoint) self->session_->voice->setEntryPoint(*entryPoint);
    self->session_->voice->startSession();
  };
  if (devices.soundServer) {
    // The sound server or its device going away mid-conversation reaches
    // the voice manager as a media services reset: it restarts the audio,
    // and a server still gone fails that start with the server's error.
    devices.soundServer->onFailure = [weak, log = parts_.log](const Error& error) {
      // Logs before the lock, so the failure is recorded even when voice mode is gone and there is
      // no audio session to reset. The handler stays on the sound server, which may outlive this
      // object.
      if (log) log("Voice mode's audio devices failed: " + error.message(), telemetry::LogLevel::error);
      if (auto self = weak.lock(); self && self->session_) self->session_->audioSession.resetMediaServices();
    };
  }
  s.makeAudioEngine = [loop, devices] { return std::make_unique<audio::AudioEngine>(*loop, devices); };
  s.audioSession = &session_->audioSession;
  // The app's one card decoder, the card library's.
  s.parseCard = cards::storeCardParser(cards::sharedZorbCardDecoder(), [loop] { return models::Date::now(loop->clock()); });
  s.supportsHaptics = false;
  // Asked once, here; the answer holds for the life of `session_`. When a shared session comes
  // back, the services filled in above are not handed to it, since it was made with its own.
  if (parts_.sharedVoice) session_->voice = parts_.sharedVoice();
  if (!session_->voice) {
    session_->own = std::make_unique<voice::VoiceManager>(*loop, s);
    session_->voice = session_->own.get();
  }
  // Voice mode closed from anywhere (the Live Activity, a page change) ends
  // the conversation; the app's shared session is ended by its main screen.
  if (parts_.isVoicePresented && session_->own) {
    // Closing through `close` passes here first: its `send(false)` ends the session in this sink,
    // and the check after it in `close` then finds nothing active. `voice` needs no null check as
    // it is set before this subscription.
    presentedFollow_ = parts_.isVoicePresented->sink([weak](bool presented) {
      auto self = weak.lock();
      if (!presented && self && self->session_ && self->session_->voice->isActiveSession()) self->session_->voice->endSession();
    });
  }
  voice::ZorbSpeechPermissionViewModel::Services p;
  p.logEvent = parts_.logEvent;
  session_->microphone = std::make_unique<voice::ZorbSpeechPermissionViewModel>(*loop, permissions_, false, p);
  // The session and video pools have one thread each, so jobs on either run one after another in
  // the order they were posted. The work pool has two, so its jobs may overlap and must not rely
  // on order.
  session_->cameraSession = std::make_unique<runtime::ThreadPool>(1, *loop);
  session_->cameraVideo = std::make_unique<runtime::ThreadPool>(1, *loop);
  session_->cameraWork = std::make_unique<runtime::ThreadPool>(2, *loop);
  session_->cameras = parts_.cameras;
  // The fallback system is made once and kept in the session, so the camera models of several
  // layers share the same devices instead of each getting a set of its own.
  if (!session_->cameras) {
    std::vector<camera::DevicePointer> list;
    for (const auto& d : camera::CameraSystem::defaultDevices()) list.push_back(std::make_shared<camera::CaptureDevice>(d));
    session_->cameras = std::make_shared<camera::CameraSystem>(list);
  }
}

voice::VoiceManager& AppVoiceMode::voice() {
  build();
  return *session_->voice;
}

// Makes a new model per call over the session's one camera system and pools. The services hold
// plain pointers to the pools and to `permissions_`, so a model must not be working any more when
// this object goes; the destructor detaches it for that reason.
std::unique_ptr<voice::CameraModel> AppVoiceMode::makeCamera() {
  build();
  voice::Camera::Services s;
  s.system = session_->cameras;
  s.permissions = &permissions_;
  s.mainLoop = parts_.loop;
  s.sessionQueue = session_->cameraSession.get();
  s.videoQueue = session_->cameraVideo.get();
  s.workQueue = session_->cameraWork.get();
  s.checkGate = parts_.checkGate;
  if (parts_.cameraFeed) s.feed = *parts_.cameraFeed;
  auto log = parts_.log;
  // The first argument is dropped because `parts_.log` takes only a line and a level. `log` is
  // copied, so the camera can log without reaching back to this object.
  s.log = [log](std::string_view, std::string_view line, foundation::LogLevel level) {
    if (log) log(line, level);
  };
  return std::make_unique<voice::CameraModel>(*parts_.loop, std::move(s));
}

void AppVoiceMode::start(voice::VoiceModeEntryPoint entryPoint) {
  ZORB_ASSERT_UI_THREAD();
  // Builds the session before the main screen's own start is called, so that it already exists,
  // with its hooks in place, when that start runs.
  voice::VoiceManager& v = voice();
  if (parts_.startNewAudioConversation) {
    parts_.startNewAudioConversation(entryPoint);
    return;
  }
  // Presented first, because `begin` gives up while the subject is false. The value is checked so
  // that a voice mode already on screen is not announced a second time.
  if (parts_.isVoicePresented && !parts_.isVoicePresented->value()) parts_.isVoicePresented->send(true);
  // With a conversation running, `start` only brings voice mode to the front; the entry point of
  // the running session is left alone.
  if (v.isActiveSession()) return;
  v.setEntryPoint(entryPoint);
  const bool later = entryPoint == voice::VoiceModeEntryPoint::inputbar || entryPoint == voice::VoiceModeEntryPoint::avatar;
  std::weak_ptr<AppVoiceMode> weak = weak_from_this();
  // Checks everything again because the delayed call runs 300 ms later, when the state may have
  // changed. Two taps at 0 and 100 ms post two calls: the one at 300 ms starts the session, the
  // one at 400 ms finds it active and returns. A close at 100 ms leaves the subject false, and the
  // call at 300 ms does nothing.
  auto begin = [weak] {
    auto self = weak.lock();
    if (!self || !self->session_ || !self->session_->voice || self->session_->voice->isActiveSession()) return;
    if (self->parts_.isVoicePresented && !self->parts_.isVoicePresented->value()) return;
    self->session_->voice->startSession();
  };
  if (later) {
    parts_.loop->postAfter(std::chrono::milliseconds(300), begin);
  } else {
    begin();
  }
}

// Acts the same for a companion and for the plain voice mode. It does not build a session just to
// close it.
void AppVoiceMode::close(bool /*companion*/) {
  ZORB_ASSERT_UI_THREAD();
  if (parts_.isVoicePresented && parts_.isVoicePresented->value()) parts_.isVoicePresented->send(false);
  // Covers what the presented sink does not: a shared session, which has no such sink, and parts
  // without the `isVoicePresented` subject.
  if (session_ && session_->voice->isActiveSession()) session_->voice->endSession();
}

void AppVoiceMode::shareControlsSize(const std::shared_ptr<voice::VoiceScreenEnvironment>& env) {
  // Drops the relays of environments that are gone, so the list does not grow with each window or
  // layer opened and closed.
  std::erase_if(controlsSizeRelays_, [](const ControlsSizeRelay& r) { return r.env.expired(); });
  ControlsSizeRelay relay;
  relay.env = env;
  std::weak_ptr<voice::VoiceScreenEnvironment> weakEnv = env;
  // Both directions compare before sending, which stops the echo. Say environment A measures a 300
  // by 48 row and B holds none: A sends it to `controlsSize_`, A's own relay finds it equal and
  // stops, B's relay sends it on to B, and B's way back finds it equal and stops.
  relay.toEnvironment = controlsSize_.sink([weakEnv](const std::optional<ui::Size>& size) {
    auto e = weakEnv.lock();
    if (e && e->shared.voiceControlsButtonsSize.value() != size) e->shared.voiceControlsButtonsSize.send(size);
  });
  // Captures plain `this`, which works because the subscription is held in `controlsSizeRelays_`,
  // a member of this object. The environment is held weakly on the other side, so a relay does not
  // keep a closed window's environment alive.
  relay.fromEnvironment = env->shared.voiceControlsButtonsSize.sink([this](const std::optional<ui::Size>& size) {
    if (controlsSize_.value() != size) controlsSize_.send(size);
  });
  controlsSizeRelays_.push_back(std::move(relay));
}

std::shared_ptr<voice::VoiceScreenEnvironment> AppVoiceMode::environment() {
  build();
  auto env = std::make_shared<voice::VoiceScreenEnvironment>();
  voice::VoiceScreenEnvironment& e = *env;
  std::weak_ptr<AppVoiceMode> weak = weak_from_this();
  // A plain pointer, like the permission view model's below: the environment does not own the
  // session, and its users must be done with both before this AppVoiceMode goes.
  e.voiceManager = session_->voice;
  shareControlsSize(env);
  // A companion call's microphone and camera in the companions' control look.
  e.toolbar.callControlButton = [](voice::VoiceToolbarServices::CallControl control) {
    return companions::CharacterVoiceControlButton({.icon = std::move(control.icon),
                                                    .isSelected = control.isSelected,
                                                    .diameter = 48,
                                                    .action = std::move(control.action),
                                                    .accessibilityLabel = std::move(control.accessibilityLabel)});
  };
  e.user.userManager = parts_.users;
  e.companions.selectedCompanionID = parts_.selectedCompanionID;
  e.mainScreen.companionsPageShown = parts_.isCharacterPresented;
  e.mainScreen.isCharacterPresented = parts_.isCharacterPresented;
  e.mainScreen.isVoicePresented = parts_.isVoicePresented;
  e.mainScreen.isVoiceSettingsPresented = parts_.isVoiceSettingsPresented;
  e.checkGate = parts_.checkGate;
  e.logEvent = parts_.logEvent;
  e.log = parts_.log;
  e.system.permissionViewModel = session_->microphone.get();
  e.mainScreen.startNewAudioConversation = [weak](std::optional<voice::VoiceModeEntryPoint> entry) {
    // A request without an entry point counts as one from the input bar, so it also gets that
    // entry point's 300 ms delay when `start` begins the session itself.
    if (auto self = weak.lock()) self->start(entry.value_or(voice::VoiceModeEntryPoint::inputbar));
  };
  e.mainScreen.closeAudioMode = [weak](bool companion) {
    if (auto self = weak.lock()) self->close(companion);
  };
  e.mainScreen.showMiddlePage = parts_.showMiddlePage;
  auto users = parts_.users;
  // Captures the shared pointer and reads the settings at each call, so a switch changed while
  // voice mode is open is seen at the next read. Without a user manager the struct's defaults are
  // returned.
  e.user.settings = [users] {
    voice::VoiceScreenSettings s;
    if (!users) return s;
    s.enableCharacters = users->get(chat::keys::enableCharacters);
    s.enableKidsMode = users->get(chat::keys::enableKidsMode);
    s.enableNSFWVoice = users->get(chat::keys::enableNSFWVoice);
    s.birthYear = users->knownBirthYear();
    return s;
  };
  // The stored personality of the session's configuration (its first
  // one while none is stored).
  e.user.selectedPersonalityPresets = [users, v = session_->voice]() -> std::optional<std::vector<models::VoicePreset>> {
    const auto personalities = v->settings().availablePersonalities();
    // Must come before the fallback below: `front()` on an empty vector is undefined behaviour.
    if (personalities.empty()) return std::nullopt;
    const auto id = users ? users->get(chat::keys::voicePersonalityID) : std::nullopt;
    // An id that is stored but no longer available also ends at the first personality. With a and
    // b available, a stored b gives b's presets, while a stored c, or none, gives a's.
    for (const auto& p : personalities) {
      if (p.id == id) return p.presets;
    }
    return personalities.front().presets;
  };
  e.user.voicePersonalityID = [users] { return users ? users->get(chat::keys::voicePersonalityID) : std::nullopt; };
  e.user.voiceModeSelectedVoice = [users] { return users ? users->get(chat::keys::voiceModeSelectedVoice) : std::string(); };
  e.toolbar.storedThemeMode = [users] { return users ? users->get(chat::keys::themeMode) : models::ThemeMode::normal; };
  e.toolbar.updateThemeMode = [users](models::ThemeMode mode) {
    if (users) users->updateThemeMode.send(mode);
  };
  e.user.setAdvancedVoiceModeDisclaimerShown = [users] {
    if (users) users->set(chat::keys::advancedVoiceModeDisclaimerShown, true);
  };
  e.companions.enableAvatars = [v = session_->voice] { return v->status().enableAvatars().value(); };
  // "Erase": the backend's delete first; the stored entry goes only after it.
  auto backend = parts_.backend;
  auto log = parts_.log;
  runtime::MainLoop* loop = parts_.loop;
  e.companions.eraseCompanionConversation = [users, backend, log, loop](const std::string& companionID) {
    if (!users || !backend) return;
    // The coroutine's lambda captures nothing and gets its values as parameters, since parameters
    // are copied into the coroutine's frame. Captures would live in the temporary closure, which
    // is destroyed at the end of this statement while the erase is still waiting. `backend()` is
    // called at the tap, so the erase goes to the backend current then.
    runtime::spawnDetached(*loop, [](std::shared_ptr<chat::UserManager> users, std::string id,
                                     std::shared_ptr<backend::ZorbBackendProtocol> api,
                                     std::function<void(std::string_view, telemetry::LogLevel)> log) -> runtime::Task<void> {
      (void)co_await voice::eraseCompanionConversation(std::move(users), std::move(id), std::move(api), std::move(log));
    }(users, companionID, backend(), log));
  };

  e.composer.canStartVoiceMode = [](bool temporaryChat, input::CredentialsKind kind, input::SendButtonMode mode) {
    // All three must hold: a signed-in user with an empty composer may start voice mode, but not
    // in a temporary chat, and not once the send button has left its empty mode.
    return !temporaryChat && kind == input::CredentialsKind::authed && mode == input::SendButtonMode::empty;
  };
  return env;
}

std::unique_ptr<AppVoiceMode::Layer> AppVoiceMode::makeLayer(
    const runtime::CurrentValueSubject<std::optional<ui::Size>>* barSize) {
  ZORB_ASSERT_UI_THREAD();
  // On the heap, so that the member addresses handed to the environment below stay the same when
  // the unique_ptr is moved. The environment does not own those members: the layer has to live as
  // long as anything reads them.
  auto layer = std::make_unique<Layer>();
  layer->owner_ = weak_from_this();
  layer->env_ = environment();
  voice::VoiceScreenEnvironment& e = *layer->env_;
  // The layer draws no bar: its sources are still, and it keeps clear of
  // the toolbar's bar by the size the toolbar measures.
  Layer* l = layer.get();
  e.toolbar.allowHitTest = &l->hitTest_;
  // Reading and writing are split when the toolbar's size is given: the layer reads `barSize`, but
  // the sink on the next line is still its own `barSize_`, so it can't overwrite what the toolbar
  // measured. With null both are `barSize_`.
  e.toolbar.voiceChatInputSize = barSize ? barSize : &l->barSize_;
  e.toolbar.voiceChatInputSizeSink = &l->barSize_;
  e.composer.isTranscribing = &l->transcribing_;
  e.composer.isTemporaryChat = &l->temporary_;
  e.composer.typeaheads = &l->typeaheads_;
  e.composer.composerText = &l->composerText_;
  e.composer.compositionIsEmpty = [l] { return l->composerText_.value().empty(); };
  e.composer.generatingConversationLocalIDs = &l->generating_;
  e.composer.selectedConversationLocalID = &l->selected_;
  auto credentials = parts_.credentials;
  // Read once, when the layer is made; nothing here updates it afterwards. Without a credentials
  // source, or with no credentials, the layer counts as authless, replacing the member's initial
  // authed.
  const auto c = credentials ? credentials() : std::nullopt;
  l->credentials_.send(c && c->isAuthed() ? input::CredentialsKind::authed : input::CredentialsKind::authless);
  e.composer.credentials = &l->credentials_;
  e.composer.textToSpeechIsOpen = &l->ttsOpen_;
  e.toolbar.chatComposer = [](input::CredentialsKind) { return EmptyNode(); };
  e.toolbar.companionComposer = [](input::CredentialsKind, ui::Binding<bool>) { return EmptyNode(); };
  return layer;
}

ui::Node AppVoiceMode::Layer::node() { return layerNode(true, true); }
ui::Node AppVoiceMode::Layer::canvasNode() { return layerNode(true, false); }
ui::Node AppVoiceMode::Layer::contentNode() { return layerNode(false, true); }

ui::Node AppVoiceMode::Layer::layerNode(bool withCanvas, bool withContent) {
  std::weak_ptr<AppVoiceMode> weak = owner_;
  auto env = env_;
  // The builder runs again when its state changes, so it locks the owner each time and draws
  // nothing once that is gone. It shares `env` with the layer's other nodes, so a canvas and a
  // screen hosted apart still see the same session.
  return Component([weak, env, withCanvas, withContent](ui::BuildContext& ctx) {
    auto self = weak.lock();
    if (!self) return EmptyNode();
    // Without an `isMessagesEmpty` source the conversation counts as empty, here and in `reread`
    // below; the two defaults have to agree or the first message would flip the state.
    auto empty = ctx.state<bool>(self->parts_.isMessagesEmpty ? self->parts_.isMessagesEmpty() : true);
    auto presented = ctx.state<bool>(false);
    // Dereferenced without a check: `makeLayer` called `environment`, which built the session,
    // before any node could be asked for.
    voice::VoiceManager& v = *self->session_->voice;
    auto reread = [weak, empty] {
      auto s = weak.lock();
      const bool now = !s || !s->parts_.isMessagesEmpty || s->parts_.isMessagesEmpty();
      // Set only on a change, because setting state asks for a new draw, and `follow` calls this
      // twice per message.
      if (empty.get() != now) empty.set(now);
    };
    // A spoken turn reaches the conversation on a later turn of the main
    // loop (the transcript mirror takes it there): read again then, or a
    // first turn would leave the screen thinking the conversation empty.
    runtime::MainLoop* loop = self->parts_.loop;
    auto follow = [reread, loop] {
      reread();
      if (loop) loop->post(reread);
    };
    std::vector<ui::Node> layers;
    if (withCanvas) {
      layers.push_back(voice::VoiceCanvasView(env,
                                              [weak] {
                                                auto s = weak.lock();
                                                return s ? s->makeCamera() : nullptr;
                                              },
                                              self->permissions_)
                           .ignoresSafeArea()
                           // The camera's picture takes no touches.
                           .allowsHitTesting(false));
    }
    if (withContent) layers.push_back(voice::VoiceContentView(empty.get(), env));
    ui::Node layer = ZStack(std::move(layers));
    // The same modifiers either way, so that the canvas and its camera stay.
    layer = layer.opacity(presented.get() ? 1 : 0).allowsHitTesting(presented.get());
    layer = layer
                .onReceive(voice::followPublisher<voice::ZorbSpeechMessage>(
                    v.messageChannels().sentUserMessagePublisher(), [follow](const auto&) { follow(); }))
                .onReceive(voice::followPublisher<voice::ZorbSpeechMessage>(
                    v.messageChannels().receivedZorbMessagePublisher(), [follow](const auto&) { follow(); }));
    // The one place that changes `presented`, which starts false: without the subject the layer
    // stays at opacity 0 and takes no touches.
    if (self->parts_.isVoicePresented) layer = layer.onReceive(voice::mirrorInto<bool>(*self->parts_.isVoicePresented, presented));
    return layer;
  });
}

namespace {

// What a touch at `p` (in `v`'s coordinates) lands on when only drawn
// content takes touches: a declarative container takes none of its own (a
// touch on it goes to what it holds, or on), a clear colour neither; other
// views (controls, text, pictures, filled shapes) answer by their own
// rules.
ui::View* drawnContentAt(ui::View* v, ui::Point p) {
  // The typeid test matches a plain `ui::View` exactly, while a dynamic_cast would match its
  // subclasses too and treat controls and labels as containers. Shape views are sent to their own
  // `hitTest` even when they are node views.
  auto* node = dynamic_cast<ui::NodeView*>(v);
  const bool container = node || typeid(*v) == typeid(ui::View) || dynamic_cast<ui::HostingView*>(v);
  if (!container || dynamic_cast<ui::ShapeView*>(v)) return v->hitTest(p);
  // Ends the search for the whole subtree: a hidden, nearly transparent or disabled container
  // offers none of its children.
  if (v->isHidden() || v->alpha() < 0.01 || !v->isUserInteractionEnabled()) return nullptr;
  // Modifiers draw their content where it lies, even past their bounds.
  const bool drawsPast = node && node->kind() == "Modifier" && !v->clipsToBounds();
  // A modifier that doesn't clip is searched even when the point is outside it. A button offset 40
  // points below its modifier's bounds is still found this way; other containers are skipped as
  // soon as the point is outside.
  if (!drawsPast && !v->pointInside(p)) return nullptr;
  // Backwards, because later subviews are drawn on top: the view seen at the point should win over
  // those it covers.
  for (auto it = v->subviews().rbegin(); it != v->subviews().rend(); ++it) {
    ui::View* child = it->get();
    if (ui::View* hit = drawnContentAt(child, child->convertFrom(p, v))) return hit;
  }
  // No child took the touch. Plain views and hosting views stop here and let it through; a node
  // may take it itself, but within its own bounds only, even if it draws past them.
  if (!node || !v->pointInside(p)) return nullptr;
  // A node takes the touch if it has a content shape, a gesture recognizer or a visible colour. A
  // colour of alpha 0.5 holds the touch, one of alpha 0 lets it go on to the chat.
  const bool takes = node->contentShape || !v->gestureRecognizers().empty() ||
                     (node->kind() == "Color" && v->backgroundColor() && v->backgroundColor()->alpha() > 0.01);
  return takes ? v : nullptr;
}

// Holds the voice-mode screen over the chat: only what the screen draws
// takes a touch (the camera flip, the presets, the status pill); every
// other touch goes on to the chat and its toolbar beneath.
class VoiceContentLayerView final : public ui::View {
 public:
  std::string className() const override { return "VoiceContentLayer"; }
  ui::View* hitTest(ui::Point p) override {
    // Never answers with the layer itself. The view covers the whole chat, so returning `this` for
    // a miss would block every touch meant for the chat beneath.
    if (isHidden() || !isUserInteractionEnabled() || !pointInside(p)) return nullptr;
    for (auto it = subviews().rbegin(); it != subviews().rend(); ++it) {
      ui::View* child = it->get();
      if (ui::View* hit = drawnContentAt(child, child->convertFrom(p, this))) return hit;
    }
    return nullptr;
  }
};

// Holds the camera canvas, which takes no touches.
class VoiceCanvasLayerView final : public ui::View {
 public:
  VoiceCanvasLayerView() { setUserInteractionEnabled(false); }
  std::string className() const override { return "VoiceCanvasLayer"; }
};

// The chat with voice mode's two layers: the camera canvas, and over the
// chat the voice-mode screen. With the gate "ios_camera_ui_improvements_enabled"
// on the canvas lies under the chat (whose pages are clear) unless a
// companion is presented; otherwise it lies over the chat, under the
// screen. Both layers are hidden while voice mode is not presented.
class VoiceLayerContainer final : public ui::ViewController {
 public:
  // Copies the subjects' pointers and the gate function out of `parts`, which refers to the member
  // of the AppVoiceMode that made it. The container thus does not depend on that object staying
  // alive, but the subjects must outlive it.
  VoiceLayerContainer(std::shared_ptr<ui::ViewController> content, std::unique_ptr<AppVoiceMode::Layer> layer,
                      const AppVoiceModeParts& parts)
      : content_(std::move(content)),
        layer_(std::move(layer)),
        presented_(parts.isVoicePresented),
        character_(parts.isCharacterPresented),
        checkGate_(parts.checkGate) {}
  std::string className() const override { return "VoiceLayerContainer"; }

  void loadView() override {
    ui::ViewController::loadView();
    auto root = viewShared();
    addChild(content_);
    // The chat goes in first, then the canvas, then the screen, which gives the order chat,
    // canvas, screen from the bottom up. `placeCanvas` relies on the chat being in the view
    // already, as it inserts next to it.
    place(*root, content_->viewShared());
    content_->didMoveToParent(this);
    canvas_ = std::make_shared<VoiceCanvasLayerView>();
    screen_ = std::make_shared<VoiceContentLayerView>();
    for (const auto& holder : {canvas_, screen_}) {
      holder->setBackgroundColor(ui::Color::clear());
      place(*root, holder);
    }
    // Two hosts instead of one for the whole layer, because the chat may have to lie between
    // canvas and screen.
    canvasHost_ = host(*canvas_, layer_->canvasNode());
    screenHost_ = host(*screen_, layer_->contentNode());
    placeCanvas();
    if (character_) {
      characterFollow_ = character_->sink([this](bool) { placeCanvas(); });
    }
    if (presented_) {
      shown_ = presented_->sink([this](bool presented) {
        canvas_->setHidden(!presented);
        screen_->setHidden(!presented);
      });
    }
  }

 private:
  static void place(ui::View& parent, const std::shared_ptr<ui::View>& child) {
    child->setFrame(parent.bounds());
    child->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    parent.addSubview(child);
  }
  // Keeps UIKit's order for child controllers: `addChild`, then the view is added, then
  // `didMoveToParent`. The holder's frame is set before the host takes its bounds, so the hosted
  // view starts at full size and the mask follows later resizing.
  std::shared_ptr<ui::HostingController> host(ui::View& holder, ui::Node node) {
    auto host = std::make_shared<ui::HostingController>(std::move(node));
    addChild(host);
    holder.setFrame(view()->bounds());
    host->view()->setFrame(holder.bounds());
    host->view()->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    holder.addSubview(host->viewShared());
    // Clear, or the hosting view would cover the chat with its own background wherever the voice
    // screen draws nothing.
    host->hostingView().setBackgroundColor(ui::Color::clear());
    host->didMoveToParent(this);
    return host;
  }
  // The canvas under the chat, or over it, as the gate and the companion say.
  void placeCanvas() {
    // Gate on and no companion puts the canvas under the chat; gate on with a companion, gate off,
    // or no gate function puts it over. The gate is asked again at each companion change, not only
    // at loading.
    const bool under = checkGate_ && checkGate_("ios_camera_ui_improvements_enabled") && !(character_ && character_->value());
    ui::View& root = *view();
    if (under) {
      root.insertSubviewBelow(canvas_, content_->view());
    } else {
      // Inserted right above the chat rather than brought to the front, so the screen stays on
      // top: from canvas, chat, screen the order becomes chat, canvas, screen.
      root.insertSubviewAbove(canvas_, content_->view());
    }
  }

  std::shared_ptr<ui::ViewController> content_;
  // Owned here because the environment used by both hosted nodes points into it; dropping it
  // earlier would leave those pointers dangling.
  std::unique_ptr<AppVoiceMode::Layer> layer_;
  runtime::CurrentValueSubject<bool>* presented_;
  runtime::CurrentValueSubject<bool>* character_;
  std::function<bool(std::string_view)> checkGate_;
  std::shared_ptr<ui::View> canvas_, screen_;
  std::shared_ptr<ui::HostingController> canvasHost_, screenHost_;
  runtime::Cancellable shown_, characterFollow_;
};

}  // namespace

std::shared_ptr<ui::ViewController> AppVoiceMode::wrap(std::shared_ptr<ui::ViewController> content,
                                                       const runtime::CurrentValueSubject<std::optional<ui::Size>>* barSize) {
  ZORB_ASSERT_UI_THREAD();
  return std::make_shared<VoiceLayerContainer>(std::move(content), makeLayer(barSize), parts_);
}

// Draws over the given layer's environment, so that layer must stay alive while the sheet is
// shown. Each call makes a new view model, so two sheets share no view state through it.
ui::Node AppVoiceMode::settingsSheet(Layer& layer) {
  return voice::VoiceSettingsView(layer.env_, std::make_shared<voice::VoiceSettingsViewModel>(nullptr));
}

}  // namespace zorb::root
