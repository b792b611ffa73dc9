/*
 * Builds the main screen and the user manager behind it, and ties both to the app's shared parts.
 * buildMainScreen passes makeAppMainScreen a factory for the user manager along with many small
 * closures; when the factory runs, it fills the dependencies, adds the rating prompt, publishes
 * the manager in the p.users slot and subscribes to its profile. From then on a profile update
 * pings the sign-in screens and names the user to the flag, crash and messaging clients. Closures
 * read members of the parts when they run, because several of them, such as links and alerts, are
 * made after this step.
 */
#include "app/root/zorb_app.h"

#include <chrono>
#include <memory>
#include <optional>

#include "api/backend/zorb_backend.h"
#include "app/input/keyboard_tracking_view_model.h"
#include "app/markdown/content/reply_rendering.h"
#include "app/root/app_artifact_services.h"
#include "app/root/app_main_screen.h"
#include "app/root/main_screen_parts.h"
#include "app/root/zorb_app_parts.h"
#include "app/session/zorb_model.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/chat/user/companion_settings.h"
#include "app/shell/managers/deeplink_manager.h"
#include "app/chat/user/imagegen_settings.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/chat/user/user_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/shell/startup/app_hooks.h"
#include "app/shell/startup/scene_delegate.h"
#include "app/shell/view_model.h"
#include "app/telemetry/analytics_identity.h"
#include "app/chat/conversations_manager.h"
#include "app/ui/alert_presenter.h"
#include "platform/ui/views/alert_controller.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/locale_formatting.h"

namespace zorb::root {

// Each signed-in profile the user manager applies names its user to the
// feature-flag client, the crash reporter and the customer messaging. The
// flag values then fetched for that user are announced as fresh values, so
// the main screen reads its remote configuration for the signed-in account,
// also when the person signed in straight from the sign-in screen. A
// profile describing the same user as the last one named asks for nothing
// again.
void ZorbApp::identifySignedInUser(const std::shared_ptr<chat::UserManager>& users) {
  Parts& p = *parts_;
  // Held weakly because the closure below lives as long as the subscription on this very manager;
  // a shared pointer there would keep the manager alive with it.
  std::weak_ptr<chat::UserManager> weak = users;
  // Shared state rather than a plain captured value: the lambda is not mutable, so it could not
  // assign its own copy, and copies of the callback must all compare against the same last user.
  auto last = std::make_shared<std::optional<featureflags::FeatureFlagUser>>();
  auto identify = [this, weak, last](const std::optional<models::UserProfile>& profile) {
    Parts& parts = *parts_;
    auto manager = weak.lock();
    // A sign-out clears the profile: the next sign-in names its user again.
    if (!profile) last->reset();
    const auto credentials = parts.credentials ? parts.credentials() : std::nullopt;
    // Returning here leaves the last named user unset or unchanged. A profile that arrives before
    // the credentials are authed is therefore not counted as named, and a later update for the
    // same person still goes through.
    if (!manager || !profile || profile->userID.empty() || !credentials || !credentials->isAuthed()) return;
    const models::ProfileUserProperties properties = profile->userProperties(
        false, manager->get(chat::keys::domricWaitlisted), manager->get(chat::keys::lumoraWaitlisted));
    const auto now = options_.loop->clock().wallNow();
    telemetry::UserManagerSettings settings;
    settings.enableNSFWVoice = manager->get(chat::keys::enableNSFWVoice);
    settings.enableKidsMode = manager->get(chat::keys::enableKidsMode);
    settings.birthYear = manager->knownBirthYear();
    // The time is cut down to whole days and the year read from that, in UTC. Half an hour before
    // UTC midnight on New Year's Eve still counts as the old year, even where local clocks already
    // show the new one.
    settings.currentYear =
        static_cast<int>(std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(now)).year());
    const std::string locale = foundation::FormatLocale::current().localeId;
    auto user = telemetry::featureFlagUser(profile->userID, locale, properties, settings);
    // Only the id and the custom values are compared, so a difference in another field, such as
    // the locale alone, does not name the user again. Settings are read at each profile update;
    // changing one does nothing here until the next profile comes.
    if (*last && (*last)->userID == user.userID && (*last)->custom == user.custom) return;
    *last = user;
    telemetry::setCrashReporterUser(parts.crashReporter, profile->userID, properties);
    telemetry::setMessagingUserAttributes(parts.messaging, profile->userID, properties);
    telemetry::AnalyticsClients clients;
    clients.featureFlags = &parts.flags;
    telemetry::identifyUser(clients, profile->userID, properties, locale, settings,
                            [weak = std::weak_ptr<shell::ViewModel>(parts.viewModel)] {
                              // The flag fetch can end after the app has gone, so the view model
                              // is held weakly and both signals are dropped in that case.
                              if (auto vm = weak.lock()) {
                                vm->featureFlagsUpdated.send({});
                                vm->didLoadFeatureFlags.send(true);
                              }
                            });
  };
  p.subscriptions.push_back(users->userProfile.sink(std::move(identify)));
}

// The rating prompt the satisfaction score asks for: its alert on the
// top-most controller of the app window, the feedback form with one text
// field, and the store's review request made for the app window.
void ZorbApp::addRatingPrompt(chat::UserManagerDependencies& d) {
  d.presentEnjoyPrompt = [this](std::function<void()> yes, std::function<void()> no) {
    // The presenter is made in buildLinks, after the main screen. Until then the prompt is skipped
    // and neither answer's callback runs.
    if (!parts_->alerts) return;
    parts_->alerts->presentAlert("Are you enjoying using Zorb so far?", std::nullopt,
                                 {{"No", ui::AlertActionStyle::defaultStyle, std::move(no)},
                                  {"Yes", ui::AlertActionStyle::defaultStyle, std::move(yes)}});
  };
  std::shared_ptr<std::weak_ptr<ui::Window>> window = parts_->window;
  d.presentFeedbackForm = [window](std::function<void(std::string text)> ok) {
    // The slot is shared and filled once the scene has its window, so the form finds the window of
    // the moment it is shown, and does nothing before there is one.
    auto w = window->lock();
    if (!w || !w->rootViewController()) return;
    ui::ViewController* top = appui::AlertPresenter::topMostController(*w);
    if (!top) return;
    auto alert = ui::AlertController::make("How can we improve Zorb?", "Let us know your thoughts");
    alert->addTextField("Type your feedback here...");
    alert->addAction({"Cancel", ui::AlertActionStyle::cancel, {}});
    // The alert's record keeps what is typed in its field while it shows.
    const std::size_t index = w->system().alerts.size();
    std::weak_ptr<ui::Window> weak = w;
    // The index was taken before presenting, when the number of records equals the position the
    // new one will get: with two alerts on record, this form's is at index 2. Presenting first
    // would make it point one past the form's own record.
    alert->addAction({"Ok", ui::AlertActionStyle::defaultStyle, [weak, index, ok = std::move(ok)] {
                        std::string text;
                        // If the window has gone or the record is not there, the text stays empty
                        // and the callback still runs, so its receiver must accept an empty
                        // string.
                        if (auto shown = weak.lock(); shown && index < shown->system().alerts.size()) {
                          const auto& texts = shown->system().alerts[index].textFieldTexts;
                          if (!texts.empty()) text = texts.front();
                        }
                        if (ok) ok(text);
                      }});
    top->present(alert, true);
  };
  d.requestReview = [window] {
    if (auto w = window->lock()) w->system().requestStoreReview();
  };
}

// Needs the session model, view model, hooks, rendering and the other parts copied or dereferenced
// below to be in place already. Parts that come later are reached through this and tested for null
// where they are used.
void ZorbApp::buildMainScreen() {
  Parts& p = *parts_;
  runtime::MainLoop& loop = *options_.loop;
  shell::ViewModel& vm = *p.viewModel;
  auto model = p.model;
  // The user manager, made with the main screen.
  auto makeUserManager = [this, &loop, &vm, model] {
    Parts& p = *parts_;
    chat::UserManagerDependencies d;
    d.loop = &loop;
    d.store = options_.defaults;
    d.flags = &p.flags;
    d.backend = p.backend;
    d.credentials = p.credentials;
    std::weak_ptr<session::ZorbModel> weakModel = model;
    d.getUser = [weakModel]() -> runtime::Task<session::SessionOutcome<models::UserProfile>> {
      // The locked pointer sits in the coroutine's frame, so the model outlives the awaited call
      // even if the app lets go of it meanwhile. With no model left, the outcome is a "profile"
      // error.
      auto m = weakModel.lock();
      if (!m) co_return session::SessionError(Error("profile", "no session"));
      auto user = m->calls().getUser();
      co_return co_await std::move(user);
    };
    d.featureFlagsUpdated = vm.featureFlagsUpdated;
    // The store's selected companion: whose relationship meter is read.
    d.selectedCompanionID = [this]() -> std::optional<std::string> {
      chat::ConversationsManager* store = conversations();
      // No conversation store and no selected companion both come out as nullopt.
      return store ? store->list().selectedCompanionID().value() : std::nullopt;
    };
    d.log = p.log;
    auto hooks = p.hooks;
    // What the user wrote goes to product analytics only.
    d.event = [hooks, recorded = p.recordedEvents](const std::string& name, const foundation::Json& properties,
                                                   bool productAnalyticsOnly) {
      if (productAnalyticsOnly) {
        hooks->event(name, properties, telemetry::Trackers{telemetry::AllowedTracker::mixpanel});
      } else {
        hooks->event(name, properties);
      }
      // Sent on both paths, so a program reading the recorded events also sees those limited to
      // product analytics.
      recorded->send(RecordedEvent{name, properties});
    };
    addRatingPrompt(d);
    // Sign-out forgets the user everywhere: from then on the flag client
    // fetches its values for a user with the locale only.
    d.resetIdentity = [this] {
      // Mirrors identifySignedInUser: the flag client, the crash reporter and the messaging client
      // are each told the user there, so each is cleared here. A client added to one place needs
      // its counterpart in the other.
      telemetry::AnalyticsClients clients;
      clients.featureFlags = &parts_->flags;
      telemetry::resetUser(clients, foundation::FormatLocale::current().localeId);
      parts_->crashReporter.clearUser();
      parts_->messaging.logout();
    };
    auto users = chat::UserManager::create(std::move(d));
    *p.users = users;
    // The ping carries no profile. The sign-in screens read it back through currentProfile, which
    // locks p.users, so the slot has to be filled before this subscription is made.
    p.subscriptions.push_back(users->userProfile.sink([this](const std::optional<models::UserProfile>&) {
      if (parts_->onboarding) parts_->onboarding->profileUpdates.send({});
    }));
    identifySignedInUser(users);
    return users;
  };
  auto hooks = p.hooks;
  AppMainScreen main = makeAppMainScreen(
      {.loop = &loop,
       .session = model,
       .viewModel = &vm,
       .makeUserManager = makeUserManager,
       .log = p.log,
       .event = p.event,
       .trackedEvent =
           [hooks, recorded = p.recordedEvents](const std::string& name, const foundation::Json& properties,
                                                const telemetry::Trackers& trackers) {
             hooks->event(name, properties, trackers);
             recorded->send(RecordedEvent{name, properties});
           },
       .checkGate = [hooks](const std::string& gate) { return hooks->checkGate(gate); },
       .hooks = hooks,
       .assetsServer = [environment = p.environment] { return environment->values.value().main.assetsServer; },
       .environment = p.environment,
       .replyMain = p.replyMain,
       .flags = &p.flags,
       .useAnonymousFlagUser =
           [this, &vm] {
             // Carries a locale and no user id. The callback's argument is ignored, so both
             // signals go out whatever it holds, and code waiting for the flags to load is not
             // left waiting.
             featureflags::FeatureFlagUser user;
             user.locale = foundation::FormatLocale::current().localeId;
             parts_->flags.updateUser(user, [&vm](std::optional<std::string>) {
               vm.featureFlagsUpdated.send({});
               vm.didLoadFeatureFlags.send(true);
             });
           },
       .shortVersion = options_.settings.shortVersion,
       .build = options_.settings.build,
       .webHost = options_.settings.webHost,
       .presentAlert =
           [this](std::string title, std::string message) {
             // The standard error alert: one "Ok".
             alerts.send({title, message});
             // This is the presenter in the parts, not the app's own alerts subject used just
             // above. The message is moved here, so the subject must be sent its copy first; the
             // other way round it could receive an emptied string.
             if (parts_->alerts) parts_->alerts->presentErrorAlert(std::move(message));
           },
       .addWindow =
           [this](std::shared_ptr<ui::Window> window, double level) {
             if (!parts_->scene) return;
             // Has to happen before the window is added, since the add moves the pointer away, and
             // a window needs the shared environment before its views look things up in it.
             shareAppEnvironment(*window);
             parts_->scene->windows().add(std::move(window), level);
           },
       .imageEngine = p.imageEngine,
       .audio = options_.audio,
       .cameras = options_.cameras,
       .cameraFeed = options_.cameraFeed,
       .caches = options_.home->caches(),
       .temporaryFolder = options_.home->temporary(),
       .sharedFilesFolder = sharedFilesFolder(*options_.home),
       .markdown = p.rendering->services(),
       .renderQueue = &p.rendering->renderQueue(),
       .openLink =
           [this](const std::string& url) {
             if (parts_->links) parts_->links->handleURL(url, false);
           },
       // The app's one scene, whose window is key once connected.
       .connectedKeyWindows = [window = p.window] {
         // Holds one window at most, and is empty before the scene's window is made or after it
         // has gone.
         std::vector<std::shared_ptr<ui::Window>> windows;
         if (auto w = window->lock()) windows.push_back(std::move(w));
         return windows;
       },
       .loadImage = appImageLoader([this] { return parts_->images.get(); },
                                   [this] { return parts_->cardEnvironment->assets.get(); }),
       .assetRequests = [this]() -> const appui::AuthenticatedAssetRequests* {
         return parts_->cardEnvironment->assets.get();
       },
       .images = [this] { return parts_->images; },
       .faviconOrigin = options_.settings.faviconOrigin,
       .keyboard = [this]() -> std::shared_ptr<conversation::KeyboardChanges> { return parts_->keyboardTracking; },
       .onboarding = [this] { return parts_->onboarding; },
       .controlMenus = p.controlMenus,
       .timeZone = options_.settings.timeZone,
       .home = options_.home->root(),
       .companionService = options_.settings.companionService,
       .companionPaths = {.engine = options_.settings.companionEngine,
                          .bundle = options_.settings.companionBundle,
                          .resources = options_.settings.companionResources},
       .photoLibrary = options_.settings.photoLibrary,
       .permissions = options_.settings.permissions});
  // Set only once makeAppMainScreen has returned, so code that runs during that call cannot rely
  // on p.main or p.chat. buildLinks copies p.main into a closure and so has to run after this.
  p.main = main.controller;
  p.chat = main.chat;
}

}  // namespace zorb::root
