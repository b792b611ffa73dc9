/*
 * Connects session state and app requests to the screens. viewDidLoad subscribes to the session
 * and the app view model; a session state then goes through showScreenForSessionState to
 * transition(), which swaps the child on screen, while a request goes to its handler and from
 * there to the main screen. Handlers differ in what they do without a suitable session: make an
 * anonymous one, wait for the stored one, go to sign-in, or drop the request. Work that ends later
 * carries a weak copy of alive_, the token that expires with the controller, and tests it before
 * going on.
 */
#include "app/shell/startup/root_view_controller.h"

#include <chrono>

#include "api/backend/zorb_backend.h"
#include "app/chat/user/appearance_settings.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/voice_settings.h"
#include "platform/runtime/check.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/window.h"

namespace zorb::shell {

namespace {

using telemetry::LogLevel;

// How long the open-in-voice-mode setting stays on for a voice request before its earlier value is
// put back.
constexpr auto kVoiceModeRestore = std::chrono::seconds(2);
// Time between asking for the Lumora page and opening the upload gallery over it.
constexpr auto kUploadGalleryDelay = std::chrono::milliseconds(500);
// Upper limit for holding back a Lumora link while the feature flags load.
constexpr auto kFeatureFlagWaitLimit = std::chrono::seconds(10);

// Maps the platform's size class to the shell's own; whatever is not compact counts as regular.
SizeClass mapSizeClass(ui::SizeClass sizeClass) {
  return sizeClass == ui::SizeClass::compact ? SizeClass::compact : SizeClass::regular;
}

// Sizes the child's view to the parent now and lets it follow later size changes through the
// autoresizing mask. The view is added as the last subview, so it lies above those already there.
void coverWhole(ui::View& parent, ui::ViewController& child) {
  std::shared_ptr<ui::View> view = child.viewShared();
  view->setFrame(parent.bounds());
  view->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  parent.addSubview(std::move(view));
}

// The session model's anonymous sign-in, holding the model: its calls may
// end after the screens, and the app, went.
runtime::Task<void> showAuthlessHoldingModel(std::shared_ptr<session::ZorbModel> model) {
  co_await model->showAuthless();
}

}  // namespace

// loop, viewModel, session and the two screen factories are used without a test and must be set.
// The log, event, gate, alert and overlay callbacks may be left empty; they are tested before use.
RootViewController::RootViewController(RootDependencies dependencies) : deps_(std::move(dependencies)) {}

template <class F>
auto RootViewController::weakly(F f) {
  // Wraps a handler for a sink so that it does nothing once alive_ has expired. `this` is captured
  // raw and is only reached through f, after the test. The return type is deduced, so this
  // definition has to stand above its first use in viewDidLoad.
  return [alive = std::weak_ptr<bool>(alive_), this, f = std::move(f)](const auto& value) {
    if (alive.lock()) f(value);
  };
}

void RootViewController::log(std::string_view line, LogLevel level) const {
  if (deps_.log) deps_.log(line, level);
}

void RootViewController::event(const std::string& name) const {
  if (deps_.event) deps_.event(name);
}

// Makes the main screen once and keeps it for good, so its state outlives a spell on the sign-in
// screen and transition() can recognise its controller. viewDidLoad already calls this, so the
// main screen exists even when sign-in is the first thing shown.
MainScreen& RootViewController::mainScreen() {
  if (!main_) main_ = deps_.makeMainScreen();
  return *main_;
}

ui::ViewController& RootViewController::onboarding() {
  if (!onboarding_) onboarding_ = deps_.makeOnboarding();
  return *onboarding_;
}

// True for an anonymous session too. Opening shared links and content needs no more than this;
// voice, companions and the Lumora page ask for isSignedIn().
bool RootViewController::hasCredentials() const { return deps_.session->credentials.value().has_value(); }

// Needs credentials that belong to an account: both missing credentials and anonymous ones give
// false.
bool RootViewController::isSignedIn() const {
  auto credentials = deps_.session->credentials.value();
  return credentials && credentials->isAuthed();
}

// Subscribes to everything the controller reacts to. The cancellables are kept in cancellables_,
// so the subscriptions last as long as the controller does.
void RootViewController::viewDidLoad() {
  ZORB_DCHECK(deps_.session);
  ViewModel& vm = *deps_.viewModel;
  runtime::MainLoop* loop = deps_.loop;
  std::weak_ptr<bool> alive = alive_;
  // The session state arrives on a later turn of the main loop.
  cancellables_.push_back(deps_.session->zorbState.sink([this, alive, loop](const std::optional<session::ZorbState>& s) {
    // The state is copied into the queued call, since the sink's reference need not last until it
    // runs, and alive is tested at that later point, not when queuing.
    loop->async([this, alive, s] {
      if (alive.lock()) showScreenForSessionState(s);
    });
  }));
  // Called after the state sink is in place. As that sink only queues its work, a state published
  // here puts up no screen until the rest of this method has run.
  deps_.session->loadStoredSession();
  auto users = mainScreen().userManager();
  // Applies the stored theme by hand; the subscription below then takes care of later changes.
  applyThemeMode(users->get(chat::keys::themeMode));
  cancellables_.push_back(users->updateThemeMode.sink(weakly([this](models::ThemeMode mode) { applyThemeMode(mode); })));
  cancellables_.push_back(deps_.session->recoverableAuthStatus.sink(
      [this, alive, loop](const std::optional<session::RecoverableAuthStatus>& status) {
        loop->async([this, alive, status, loop] {
          if (!alive.lock()) return;
          if (!status) return hideRecoverableAuthStatus();
          // A lost connection neither raises nor removes the overlay: whatever is showing stays.
          // Only an empty status takes it down.
          if (*status == session::RecoverableAuthStatus::disconnected) return;
          showRecoverableAuthStatus();
          // The e-mail and deleted-account steps name the account's address
          // and deletion time: the profile is read for them, as a sign-in
          // that ends on a recovery step never reaches the main screen that
          // reads it otherwise.
          if (*status != session::RecoverableAuthStatus::needMFA) {
            if (auto users = mainScreen().userManager()) runtime::spawnDetached(*loop, users->fetchUserProfile());
          }
        });
      }));
  cancellables_.push_back(
      vm.authenticateAndLoadShareLinkConversation.sink(weakly([this](const std::string& id) { loadShareLinkConversation(id); })));
  cancellables_.push_back(vm.authenticateAndLoadLumoraPost.sink(weakly([this](const std::string& id) { loadLumoraPost(id); })));
  cancellables_.push_back(
      vm.authenticateAndLoadLumoraImageData.sink(weakly([this](const LinkedImageData& d) { loadLumoraImageData(d); })));
  cancellables_.push_back(
      vm.authenticateAndLoadConversation.sink(weakly([this](const std::string& id) { loadConversation(id); })));
  cancellables_.push_back(vm.authenticateAndLoadShareContentRepresentations.sink(
      weakly([this](const std::vector<models::ShareContentRepresentation>& items) { loadShareContent(items); })));
  // The optional string these requests carry is not used. Voice mode, a follow-up and an avatar
  // share one handler, told apart by which argument is set; the two Lumora requests below share
  // another in the same way.
  cancellables_.push_back(vm.authenticateAndLaunchVoiceMode.sink(
      weakly([this](const std::optional<std::string>&) { startVoiceOrCompanion(std::nullopt, std::nullopt); })));
  cancellables_.push_back(vm.authenticateAndOpenCompanionFollowup.sink(
      weakly([this](const models::CompanionFollowup& f) { startVoiceOrCompanion(std::nullopt, f); })));
  cancellables_.push_back(
      vm.authenticateAndLoadAvatar.sink(weakly([this](const std::string& id) { startVoiceOrCompanion(id, std::nullopt); })));
  cancellables_.push_back(vm.authenticateAndOpenLumora.sink(weakly([this](const std::optional<std::string>&) { openLumora(false); })));
  cancellables_.push_back(
      vm.authenticateAndOpenLumoraUpload.sink(weakly([this](const std::optional<std::string>&) { openLumora(true); })));
  cancellables_.push_back(vm.authenticateAndLaunchNewConversation.sink(weakly([this](const std::monostate&) { launchNewConversation(); })));
  // Gives the view model its first size classes; later ones come with trait changes.
  publishSizeClasses();
}

void RootViewController::viewSafeAreaInsetsDidChange() { deps_.viewModel->safeAreaInsets.send(view()->safeAreaInsets()); }

void RootViewController::traitCollectionDidChange(const ui::TraitCollection& previous) {
  ui::ViewController::traitCollectionDidChange(previous);
  publishSizeClasses();
}

void RootViewController::publishSizeClasses() {
  const ui::TraitCollection& traits = view()->traitCollection();
  deps_.viewModel->verticalSizeClass.send(mapSizeClass(traits.verticalSizeClass));
  deps_.viewModel->horizontalSizeClass.send(mapSizeClass(traits.horizontalSizeClass));
}

void RootViewController::applyThemeMode(models::ThemeMode mode) {
  // The view model holds the window weakly. If it is gone, or is not a ui::Window, the theme is
  // left unapplied.
  auto window = std::dynamic_pointer_cast<ui::Window>(deps_.viewModel->window.lock());
  if (!window) return;
  switch (mode) {
    // Clearing the override lets the window follow the system's light or dark setting again.
    case models::ThemeMode::normal: window->setOverrideUserInterfaceStyle(std::nullopt); break;
    case models::ThemeMode::light: window->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::light); break;
    case models::ThemeMode::dark: window->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark); break;
  }
  window->setNeedsLayout();
}

void RootViewController::showScreenForSessionState(const std::optional<session::ZorbState>& state) {
  // No state yet: leave the screen as it is.
  if (!state) return;
  switch (state->kind) {
    case session::ZorbState::Kind::authless:
      log("Showing no auth screen", LogLevel::success);
      event("authless_shown");
      showMainScreen(state->context);
      // Comes after showMainScreen, whose reload resets the layout, so an anonymous user ends up
      // on the plain main page.
      mainScreen().showPage(appui::SidebarLayout::none, false);
      break;
    case session::ZorbState::Kind::authed:
      log("Showing main view controller", LogLevel::success);
      event("authenticated_shown");
      showMainScreen(state->context);
      break;
    case session::ZorbState::Kind::login:
      log("Showing log in / onboarding", LogLevel::success);
      event("auth_login_shown");
      // Called for its effect: it fills onboarding_, which would otherwise still be null in the
      // first transition.
      onboarding();
      transition(onboarding_);
      break;
  }
}

void RootViewController::showMainScreen(const session::ZorbStateContext& context) {
  MainScreen& main = mainScreen();
  // Set before the transition so that it is already in force when the screen goes up. A session
  // started from a share link gives false, which keeps the keyboard from covering the shared
  // conversation.
  main.setShouldShowKeyboardOnAppear(!context.shownFromShareLink);
  transition(main.controller());
  // Needed even when the transition did nothing. Going from anonymous to signed in keeps the same
  // controller on screen, and this reload is what brings in the new session.
  main.reloadForSession(true);
}

// Swaps the child in the order view controller containment expects: the old one is told it will
// leave, loses its view and is removed; the new one is added, laid out and then told it has moved
// in. A child that is already current is left alone, so it gets no second round of these calls.
void RootViewController::transition(std::shared_ptr<ui::ViewController> child) {
  if (current_ == child) return;
  if (current_) {
    current_->willMoveToParent(nullptr);
    current_->view()->removeFromSuperview();
    current_->removeFromParent();
  }
  addChild(child);
  coverWhole(*view(), *child);
  // Below the recoverable-account overlay, which stays on top.
  if (overlay_) {
    // coverWhole has just put the child's view on top, so the overlay's view is taken out and
    // added again to become the last subview. Its controller stays attached throughout.
    overlay_->view()->removeFromSuperview();
    coverWhole(*view(), *overlay_);
  }
  child->didMoveToParent(this);
  current_ = std::move(child);
}

void RootViewController::showRecoverableAuthStatus() {
  // A change from one recovery step to another finds the overlay already up and keeps it, so it is
  // not rebuilt in the middle of a step.
  if (overlay_ || !deps_.makeRecoverableOverlay) return;
  overlay_ = deps_.makeRecoverableOverlay();
  overlay_->isModalInPresentation = true;
  addChild(overlay_);
  coverWhole(*view(), *overlay_);
  overlay_->didMoveToParent(this);
  // The overlay covers the main screen, so the composer gives up the keyboard and may not raise it
  // again until hideRecoverableAuthStatus().
  if (main_) {
    main_->resignComposer();
    main_->setShouldShowKeyboardOnAppear(false);
  }
}

void RootViewController::hideRecoverableAuthStatus() {
  if (overlay_) {
    overlay_->willMoveToParent(nullptr);
    overlay_->view()->removeFromSuperview();
    overlay_->removeFromParent();
    overlay_.reset();
  }
  if (main_) main_->setShouldShowKeyboardOnAppear(true);
}

// Gets an anonymous session and then runs `then`. The arguments are taken by value because they
// have to live in the coroutine across the wait. If the credentials can't be set up, the error is
// logged and `then` is not run.
runtime::Task<void> RootViewController::authlessThen(std::string what, session::ZorbStateContext context,
                                                     std::function<void()> then) {
  std::weak_ptr<bool> alive = alive_;
  auto session = deps_.session;
  log("showAuthless for " + what);
  auto outcome = co_await session->setUpAuthlessCredentials();
  if (!alive.lock()) co_return;
  if (session::failureOf(outcome)) {
    log("Error creating authless session for " + what, LogLevel::error);
    co_return;
  }
  // Read after the wait, as the state may have changed meanwhile. Only `login` is replaced by
  // `authless`; a user who is by now signed in, or already anonymous, keeps their state. The
  // context travels with the new state to showMainScreen, which takes the keyboard setting from
  // it.
  auto state = session->zorbState.value();
  if (state && state->kind == session::ZorbState::Kind::login) {
    session->zorbState.send(session::ZorbState::authless(context));
    // Not awaited, so `then` doesn't wait for this sign-in to end.
    runtime::spawnDetached(session->loop(), showAuthlessHoldingModel(session));
  }
  then();
}

void RootViewController::loadShareLinkConversation(const std::string& shareID) {
  // Any session will do here, an anonymous one included; only without credentials is one made
  // first.
  if (hasCredentials()) return mainScreen().loadShareLinkConversation(shareID);
  runtime::spawnDetached(*deps_.loop, authlessThen("load share link", {.shownFromShareLink = true}, [this, shareID] {
                           mainScreen().loadShareLinkConversation(shareID);
                         }));
}

void RootViewController::loadShareContent(const std::vector<models::ShareContentRepresentation>& items) {
  // Shown before the credentials are looked at, so the main page is chosen without waiting for an
  // anonymous session.
  mainScreen().showPage(appui::SidebarLayout::none, true);
  if (hasCredentials()) return mainScreen().loadShareContent(items);
  runtime::spawnDetached(*deps_.loop, authlessThen("load share extension content", {.loadShareContent = true},
                                                   [this, items] { mainScreen().loadShareContent(items); }));
}

namespace {

// Waits until the feature flags are loaded, for a while at most.
runtime::Task<void> featureFlagsLoaded(ViewModel* vm) {
  // Looks at the flag every 50 ms, about 200 times at most in the 10 seconds. Nothing tells the
  // caller which way the wait ended, so a link still opens when the flags never arrive. The steady
  // clock keeps the limit right if the wall clock is changed.
  const auto start = std::chrono::steady_clock::now();
  while (!vm->didLoadFeatureFlags.value() && std::chrono::steady_clock::now() - start < kFeatureFlagWaitLimit) {
    (void)co_await runtime::sleep(std::chrono::milliseconds(50));
  }
}

}  // namespace

void RootViewController::loadLumoraPost(const std::string& postID) {
  // Unlike a shared conversation, a Lumora link starts no anonymous session: without credentials
  // it is dropped.
  if (!hasCredentials()) return;
  // The lambda captures nothing and gets what it needs as parameters. Parameters are copied into
  // the coroutine's frame, while captures would go with the lambda object at the end of this
  // statement, before the first wait is over.
  runtime::spawnDetached(*deps_.loop, [](RootViewController* self, std::weak_ptr<bool> alive, ViewModel* vm,
                                         std::string id) -> runtime::Task<void> {
    co_await featureFlagsLoaded(vm);
    if (!alive.lock()) co_return;
    self->mainScreen().showPage(appui::SidebarLayout::lumora, false);
    self->mainScreen().openSharedMediaPost(id);
  }(this, alive_, deps_.viewModel, postID));
}

void RootViewController::loadLumoraImageData(const LinkedImageData& image) {
  if (!hasCredentials()) return;
  runtime::spawnDetached(*deps_.loop, [](RootViewController* self, std::weak_ptr<bool> alive, ViewModel* vm,
                                         LinkedImageData image) -> runtime::Task<void> {
    // The image is held in the coroutine's frame during this wait, then uploaded from the Lumora
    // page.
    co_await featureFlagsLoaded(vm);
    if (!alive.lock()) co_return;
    self->mainScreen().showPage(appui::SidebarLayout::lumora, false);
    self->mainScreen().requestUpload(image.data, image.source);
  }(this, alive_, deps_.viewModel, image));
}

void RootViewController::loadConversation(const std::string& conversationID) {
  std::weak_ptr<bool> alive = alive_;
  runtime::spawnDetached(*deps_.loop, [](RootViewController* self, std::weak_ptr<bool> alive,
                                         std::string id) -> runtime::Task<void> {
    // A link that arrives at start-up waits for the session found there to
    // be set up again: without its credentials the lookup would be refused.
    if (!self->hasCredentials()) {
      // A local copy of the session pointer keeps the model in place during the wait, even if the
      // controller goes. Whatever the check finds, the lookup below is made next.
      auto session = self->deps_.session;
      co_await session->storedSessionChecked();
      if (!alive.lock()) co_return;
    }
    bool can = co_await self->canLoadConversation(id);
    // The page changes only after the server has returned the conversation. On a refusal
    // canLoadConversation has dealt with any alert, and the current screen stays.
    if (!can || !alive.lock()) co_return;
    co_await self->mainScreen().switchToConversation(id);
  }(this, alive, conversationID));
}

runtime::Task<bool> RootViewController::canLoadConversation(std::string conversationID) {
  auto backend = deps_.session->backend();
  auto outcome = co_await backend->conversations().getConversation(conversationID);
  if (outcome) co_return true;
  const auto* rpcError = std::get_if<rpc::RpcError>(&outcome.error());
  // Errors that are not an RPC answer give false without an alert, as they say nothing about the
  // link itself.
  if (!rpcError) co_return false;
  // Not found and not permitted lead to the same alert, so the user is offered to ask for access
  // in both cases. Other RPC codes give the "not valid" alert.
  if (rpcError->code == rpc::Code::notFound || rpcError->code == rpc::Code::permissionDenied) {
    event("shared_conversation_private_requested");
    std::weak_ptr<bool> alive = alive_;
    if (deps_.presentAlert) {
      deps_.presentAlert("You need access",
                         "This is a private conversation link. Please request access from the person who sent you "
                         "this to view the conversation.",
                         {{"OK", ui::AlertActionStyle::cancel, nullptr},
                          {"Request access", ui::AlertActionStyle::defaultStyle, [this, alive, conversationID] {
                             // The button may be tapped long after the alert went up, so the
                             // controller is tested again here.
                             if (alive.lock()) requestConversationAccess(conversationID);
                           }}});
    }
  } else if (deps_.presentAlert) {
    deps_.presentAlert("Cannot load conversation", "This conversation link is not valid.",
                       {{"OK", ui::AlertActionStyle::cancel, nullptr}});
  }
  co_return false;
}

void RootViewController::requestConversationAccess(const std::string& conversationID) {
  event("shared_conversation_private_requested");
  auto backend = deps_.session->backend();
  // The coroutine owns the backend and the id, not the controller, so the request can finish after
  // the screen has gone. Its result is ignored.
  runtime::spawnDetached(*deps_.loop, [](std::shared_ptr<backend::ZorbBackend> b, std::string id) -> runtime::Task<void> {
    (void)co_await b->sharing().askToShareConversation(id);
  }(backend, conversationID));
}

void RootViewController::sendToSignIn() {
  MainScreen& main = mainScreen();
  main.resignComposer();
  deps_.session->showLogin();
  main.forgetSavedShareLink();
  // The pair is a conversation and the response to share it up to. The link is fetched in the
  // background while sign-in is shown; when none comes back, the saved URL is left as it was.
  if (auto keep = main.conversationToKeep()) {
    ViewModel* vm = deps_.viewModel;
    runtime::spawnDetached(*deps_.loop, [](MainScreen* screen, ViewModel* vm, std::string conversation,
                                           std::string response) -> runtime::Task<void> {
      auto url = co_await screen->shareConversation(conversation, response);
      if (url) vm->savedAnonConversationURL = *url;
    }(&main, vm, keep->first, keep->second));
  }
}

void RootViewController::startVoiceOrCompanion(std::optional<std::string> avatarID,
                                               std::optional<models::CompanionFollowup> followup) {
  // The request ends here for an anonymous user; it is not stored for after the sign-in.
  if (!isSignedIn()) return sendToSignIn();
  MainScreen& main = mainScreen();
  auto users = main.userManager();
  // The setting is turned on for this request only: the value read here is put back after
  // kVoiceModeRestore. The queued call holds the user manager itself, so it doesn't need the main
  // screen for that.
  const bool previous = users->get(chat::keys::openAppInVoiceMode);
  users->set(chat::keys::openAppInVoiceMode, true);
  std::weak_ptr<bool> alive = alive_;
  deps_.loop->asyncAfter(kVoiceModeRestore, [alive, users, previous] {
    if (alive.lock()) users->set(chat::keys::openAppInVoiceMode, previous);
  });
  auto startCompanion = [this, alive](std::string id, std::optional<models::CompanionFollowup> f) {
    runtime::spawnDetached(*deps_.loop, [](RootViewController* self, std::weak_ptr<bool> alive, std::string id,
                                           std::optional<models::CompanionFollowup> f) -> runtime::Task<void> {
      bool started = co_await self->mainScreen().startCompanionCall(id, f);
      // The companions page opens only once the call has started; a failed start leaves the
      // current page in place.
      if (started && alive.lock()) self->mainScreen().showPage(appui::SidebarLayout::companions, true);
    }(this, alive, std::move(id), std::move(f)));
  };
  // The first match wins: a follow-up from a companion among the user's friends, then an avatar,
  // then a plain voice conversation. A follow-up whose companionId matches no friend, with no
  // avatar given, therefore ends in the plain one.
  if (followup) {
    const auto friends = users->get(chat::keys::friendsConversations);
    const bool known = std::any_of(friends.begin(), friends.end(),
                                   [&](const models::FriendConversation& f) { return f.avatarID == followup->companionId; });
    if (known) return startCompanion(followup->companionId, followup);
  }
  if (avatarID) {
    // Said before the call is started, so the main screen can show which companion is loading.
    main.setCompanionLoadingFromLink(*avatarID);
    return startCompanion(*avatarID, std::nullopt);
  }
  main.startNewAudioConversation(VoiceModeEntryPoint::widget);
}

void RootViewController::openLumora(bool upload) {
  if (!isSignedIn()) return sendToSignIn();
  std::weak_ptr<bool> alive = alive_;
  // Runs on a later turn of the main loop, and the gallery follows half a second after the page is
  // asked for. Both steps test alive, since the controller may go between them.
  deps_.loop->async([this, alive, upload] {
    if (!alive.lock()) return;
    mainScreen().showPage(appui::SidebarLayout::lumora, true);
    if (!upload) return;
    deps_.loop->asyncAfter(kUploadGalleryDelay, [this, alive] {
      if (alive.lock()) mainScreen().showUploadImageGallery();
    });
  });
}

void RootViewController::launchNewConversation() {
  if (isSignedIn()) {
    mainScreen().showPage(appui::SidebarLayout::none, true);
    mainScreen().launchNewConversation();
    return;
  }
  // Here an anonymous session depends on the "allow_authless" gate. With the gate closed, or no
  // gate check supplied, the request does nothing.
  if (!deps_.checkGate || !deps_.checkGate("allow_authless")) return;
  // No conversation is asked for on this path: the new state makes the sink from viewDidLoad show
  // the main screen, reloaded and on its plain page.
  deps_.session->zorbState.send(session::ZorbState::authless());
  runtime::spawnDetached(*deps_.loop, showAuthlessHoldingModel(deps_.session));
}

}  // namespace zorb::shell
