// ZorbApp: the analytics layer started at launch (the feature-flag client,
// the product-analytics client with its queue in the app's home, and the
// telemetry client when a collector is set), and the logger the app's
// events go through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/imagegen_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/root/main_screen_parts.h"
#include "app/root/zorb_app_parts.h"
#include "app/session/zorb_model.h"
#include "app/shell/startup/app_hooks.h"
#include "app/shell/view_model.h"
#include "app/telemetry/analytics_startup.h"
#include "app/telemetry/chronosphere.h"
#include "app/telemetry/chronosphere_registry.h"
#include "app/telemetry/zorb_analytics.h"
#include "platform/featureflags/feature_flag_settings.h"
#include "platform/foundation/locale_formatting.h"
#include "platform/foundation/notification_center.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::root {

namespace {

using telemetry::LogLevel;

// The queue's folder and file, readable by the app's user only; an existing
// file that others could read is narrowed.
Result<std::filesystem::path> ownerOnlyQueueFile(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Error("analytics", "cannot create " + folder.string() + ": " + error.message());
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
  if (error) return Error("analytics", "cannot restrict " + folder.string() + ": " + error.message());
  const std::filesystem::path file = folder / "ProductAnalytics.sqlite";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Error("analytics", "cannot open " + file.string());
  struct stat info {};
  const bool narrowed = ::fstat(fd, &info) == 0 && ((info.st_mode & 077) == 0 || ::fchmod(fd, 0600) == 0);
  ::close(fd);
  if (!narrowed) return Error("analytics", "cannot restrict " + file.string());
  return file;
}

}  // namespace

telemetry::AnalyticsBaseInfo ZorbApp::analyticsBaseInfo() const {
  telemetry::AnalyticsBaseInfo info;
  info.shortVersion = options_.settings.shortVersion;
  info.buildVersion = options_.settings.build;
  if (parts_->model) {
    if (const auto credentials = parts_->model->credentials.value()) {
      telemetry::AnalyticsCredentials c;
      c.signedIn = credentials->isAuthed();
      if (const auto* authed = credentials->authedCredentials()) c.sessionId = authed->sessionID;
      if (const auto* anonymous = credentials->authlessCredentials()) c.anonymousUserId = anonymous->anonUserID;
      info.credentials = c;
    }
  }
  if (chat::ChatViewModel* chat = this->chat()) {
    // Read only: the list's own `selectedConversation` makes a fresh
    // conversation when none is selected, which an event must not do.
    const chat::ConversationList& list = chat->conversationsManager()->list();
    const std::string selected = list.selectedConversationLocalID().value();
    auto isSelected = [&](const models::Conversation& c) { return c.localID == selected; };
    const auto snapshot = list.conversations().value();
    const models::Conversation* conversation = nullptr;
    if (auto it = std::find_if(snapshot->begin(), snapshot->end(), isSelected); it != snapshot->end()) {
      conversation = &*it;
    } else if (auto found = std::find_if(list.searchResults().begin(), list.searchResults().end(), isSelected);
               found != list.searchResults().end()) {
      conversation = &*found;
    }
    if (conversation) {
      info.serverConversationId = conversation->conversationID;
      info.lastResponseId = telemetry::lastAssistantResponseId(conversation->messages);
    }
    if (chat->userManager()) info.selectedModelId = chat->userManager()->selectedModel.id;
  }
  return info;
}

void ZorbApp::startAnalytics() {
  Parts& p = *parts_;
  runtime::MainLoop& loop = *options_.loop;
  shell::ViewModel& vm = *p.viewModel;
  const ZorbAppSettings& appSettings = options_.settings;

  telemetry::AnalyticsStartSettings settings;
  settings.featureFlags = appSettings.featureFlags;
  if (settings.featureFlags.bootstrapPath.empty()) settings.featureFlags.bootstrapPath = options_.flagBootstrap.string();
  if (settings.featureFlags.clientKey.empty()) settings.featureFlags.clientKey = options_.flagClientKey;
  settings.productAnalyticsToken = appSettings.productAnalyticsToken;
  settings.productAnalyticsEndpoint = appSettings.productAnalyticsEndpoint;
  settings.telemetry = {appSettings.telemetryApiToken, appSettings.telemetryCollectorHost};

  // The logger exists before the clients start: the flag client's start
  // reports through it. Product analytics joins it once its queue is open.
  p.analytics = std::make_unique<telemetry::ZorbAnalytics>(
      telemetry::ZorbAnalytics::Destinations{&p.flags, nullptr, &loop}, [this] { return analyticsBaseInfo(); },
      runtime::RealClock::shared());
  p.telemetry = std::make_shared<telemetry::ChronosphereRegistry>();

  telemetry::AnalyticsStartContext context;
  context.loop = &loop;
  context.clock = &loop.clock();
  context.defaults = options_.defaults;
  context.localeIdentifier = foundation::FormatLocale::current().localeId;
  context.featureFlags = &p.flags;
  context.analytics = p.analytics.get();
  const chat::UserSettings stored(*options_.defaults);
  context.domricWaitlisted = stored.get(chat::keys::domricWaitlisted);
  context.lumoraWaitlisted = stored.get(chat::keys::lumoraWaitlisted);
  context.telemetry.clock = &loop.clock();
  context.telemetry.mainLoop = &loop;
  context.telemetry.spanWorker = context.telemetry.metricWorker = context.telemetry.background = p.pool.get();
  context.telemetry.notifications = &foundation::NotificationCenter::defaultCenter();
  context.telemetry.applicationSupport = options_.home->root() / "Library" / "Application Support";
  context.telemetry.ntpPoolHost = appSettings.ntpPool;
  context.telemetryRegistry = p.telemetry;
  context.log = p.log;
  context.owner = std::weak_ptr<const void>(p.alive);

  auto queue = ownerOnlyQueueFile(options_.home->root() / "Library" / "Analytics");
  if (queue) context.productAnalyticsDatabasePath = queue->string();
  auto started = telemetry::startAnalytics(context, settings);
  // A failed start (no key, unreadable values) leaves the flag client
  // without values: every gate off; it is said in the log.
  vm.didLoadFeatureFlags.send(true);
  vm.featureFlagsUpdated.send({});
  if (!queue || !started) {
    const Error& error = !queue ? queue.error() : started.error();
    p.log("Product analytics is off: " + error.message(), LogLevel::error);
  } else {
    p.productAnalytics = std::move(started).value();
    p.analytics->setProductAnalytics(p.productAnalytics.get());
  }
  p.hooks->setAnalytics(p.analytics.get(), &loop);
}

void ZorbApp::stopAnalytics() {
  Parts& p = *parts_;
  if (p.hooks) p.hooks->setAnalytics(nullptr, nullptr);
  if (p.analytics) p.analytics->setProductAnalytics(nullptr);
  // The telemetry client this app set up goes with it.
  if (p.telemetry) telemetry::Chronosphere::tearDown(*p.telemetry);
  if (p.analytics) p.analytics->setTelemetry(nullptr);
  if (p.productAnalytics) p.productAnalytics->flush();
}

}  // namespace zorb::root
