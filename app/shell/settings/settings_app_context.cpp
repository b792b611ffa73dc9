#include "app/shell/settings/settings_app_context.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "api/backend/zorb_backend.h"
#include "platform/runtime/task_handle.h"

namespace zorb::shell::settings {

std::shared_ptr<const SettingsContext> makeSettingsContext(const SettingsAppParts& parts) {
  if (!parts.startNewConversation || !parts.clearLastCompanion) {
    std::fprintf(stderr, "zorb: the settings were made without the main screen's new conversation or last companion\n");
    std::abort();
  }
  auto c = std::make_shared<SettingsContext>();
  std::shared_ptr<session::ZorbModel> session = parts.session;
  auto backend = [session]() -> std::shared_ptr<backend::ZorbBackendProtocol> {
    return session ? session->backend() : nullptr;
  };
  auto event = parts.event ? parts.event : [](const std::string&, const foundation::Json&) {};
  c->userManager = parts.userManager;
  c->flags = parts.flags;
  c->event = event;
  c->clearLastCompanion = parts.clearLastCompanion;
  c->startNewConversation = parts.startNewConversation;
  c->reloadImageGenerations = parts.reloadImageGenerations;
  runtime::MainLoop* loop = parts.loop;
  // Sign-out runs as its own task; the sheet is gone by the time it ends.
  if (session && loop) {
    c->logout = [session, loop] {
      runtime::spawnDetached(*loop, [](std::shared_ptr<session::ZorbModel> s) -> runtime::Task<void> {
        co_await s->logout();
      }(session));
    };
  }
  c->openURL = parts.openURL;
  c->webHost = parts.webHost;
  c->shortVersion = parts.shortVersion;
  c->build = parts.build;

  auto deleted = std::make_shared<DeletedConversationsServices>();
  deleted->loop = loop;
  deleted->backend = backend;
  deleted->reloadConversations = parts.reloadConversations;
  deleted->utcOffsetSeconds = parts.utcOffsetSeconds;
  c->deletedConversations = deleted;

  auto edit = std::make_shared<EditUserServices>();
  edit->loop = loop;
  edit->backend = backend;
  std::shared_ptr<chat::UserManager> users = parts.userManager;
  if (session && loop) {
    // The saved profile comes back from the server into the user manager,
    // which the list's header follows.
    edit->refreshUserProfile = [session, users, loop] {
      runtime::spawnDetached(*loop, [](std::shared_ptr<session::ZorbModel> s,
                                       std::shared_ptr<chat::UserManager> u) -> runtime::Task<void> {
        auto profile = co_await s->calls().getUser();
        if (profile.ok() && u) u->userProfile.send(profile.value());
      }(session, users));
    };
  }
  edit->currentYear = parts.currentYear;
  c->editUser = edit;

  auto header = std::make_shared<UserProfileServices>();
  header->loop = loop;
  header->userManager = users;
  header->backend = backend;
  header->openURL = parts.openURL;
  header->event = event;
  auto log = parts.log;
  header->logError = [log](const std::string& line) {
    if (log) log(line, telemetry::LogLevel::error);
  };
  c->profileHeader = header;

  auto customize = std::make_shared<CustomizeZorbServices>();
  customize->loop = loop;
  customize->userManager = users;
  customize->flags = parts.flags;
  customize->backend = backend;
  c->customizeZorb = customize;

  auto companions = std::make_shared<CompanionsServices>();
  companions->userManager = users;
  companions->flags = parts.flags;
  companions->event = event;
  c->companions = companions;

  auto data = std::make_shared<DataControlsServices>();
  data->loop = loop;
  data->userManager = users;
  data->flags = parts.flags;
  data->backend = backend;
  data->event = event;
  data->log = [log](const std::string& line, int level) {
    if (log) log(line, static_cast<telemetry::LogLevel>(level));
  };
  data->deleteAllConversations = parts.deleteAllConversations;
  data->conversationsDeleted = parts.conversationsDeleted;
  data->reloadConversations = parts.reloadConversations;
  data->signOut = c->logout;
  c->dataControls = data;

  if (session) {
    auto kids = std::make_shared<KidsModeServices>();
    kids->loop = loop;
    kids->userManager = users;
    kids->pin.has = [session] { return session->kidsModePin().has(); };
    kids->pin.verify = [session](const std::string& pin) { return session->kidsModePin().verify(pin); };
    kids->pin.set = [session](const std::string& pin) { return session->kidsModePin().set(pin); };
    kids->pin.remove = [session] { session->kidsModePin().remove(); };
    kids->biometrics = parts.biometrics;
    kids->guard = std::make_shared<KidsModePinGuard>();
    kids->event = event;
    kids->mainScreenExists = [] { return true; };
    kids->startNewConversation = parts.startNewConversation;
    kids->reloadImageGenerations = parts.reloadImageGenerations;
    c->kidsMode = kids;
  }

  auto links = std::make_shared<SharedLinksServices>();
  links->loop = loop;
  links->backend = backend;
  links->openConversation = parts.openConversation;
  links->event = event;
  c->sharedLinks = links;
  return c;
}

}  // namespace zorb::shell::settings
