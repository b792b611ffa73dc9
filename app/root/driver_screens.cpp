/*
 * Plain functions over a running app: some drive it as the user or the system would, by leaving
 * and returning, opening a link, tapping a notification or running an intent, and others report
 * what it shows. The reporting ones copy current values out of the session, chat, composer and
 * sidebar objects into plain structs, so a result is a snapshot that does not follow later
 * changes. Nothing is kept here between calls. The coroutines hold the app by reference, so it
 * must outlive their tasks.
 */
#include "app/root/driver.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "api/backend/zorb_backend.h"
#include "app/root/image_engine.h"
#include "app/chat/assets_manager.h"
#include "app/chat/conversations_manager.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/companions/animation/rendering_engine_manager.h"
#include "app/input/composition_manager.h"
#include "app/models/zorb_language_model.h"
#include "app/root/card_kinds.h"
#include "app/root/companion_calls.h"
#include "app/session/auth_status_text.h"
#include "app/session/zorb_model.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/main/main_view_controller.h"
#include "app/shell/managers/notifications_manager.h"
#include "app/shell/navigation/navigation_bar_view_controller.h"
#include "app/shell/sidebar/sidebar_controller.h"
#include "app/shell/startup/app_intents.h"
#include "app/shell/startup/scene_delegate.h"
#include "app/shell/startup/voice_mode_intents.h"
#include "platform/rpc/rpc_error.h"

namespace zorb::root {

namespace {

const char* stateName(session::ZorbState::Kind kind) {
  switch (kind) {
    case session::ZorbState::Kind::authed: return "authed";
    case session::ZorbState::Kind::authless: return "authless";
    case session::ZorbState::Kind::login: return "login";
  }
  // Reached only for a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new kind lacks a name.
  return "login";
}

}  // namespace

// The order matters: the scene has to resign before it becomes active again, or the return would
// not follow a departure.
void leaveAndComeBack(ZorbApp& app) {
  app.scene().sceneWillResignActive();
  app.scene().sceneDidBecomeActive();
}

void openLink(ZorbApp& app, const std::string& url) { app.scene().openURLContexts({{url}}); }

void tapNotification(ZorbApp& app, const foundation::Json& userInfo) {
  app.notifications().didReceiveNotificationResponse(userInfo);
}

photos::PhotoLibrary& devicePhotoLibrary(ZorbApp& app) { return app.imageEngine().photoLibrary(); }

ShownSession shownSession(const ZorbApp& app) {
  const session::ZorbModel& model = app.session();
  const auto state = model.zorbState.value();
  const auto credentials = model.credentials.value();
  const session::AuthlessSetup setup = model.authlessSetup.value();
  ShownSession shown{.setupTries = setup.tries};
  if (setup.failure) {
    shown.setupFailure = ShownSession::SetupFailure{.attempt = setup.failure->attempt, .reason = setup.failure->reason};
  }
  if (state) shown.state = stateName(state->kind);
  if (const auto recovery = model.recoverableAuthStatus.value()) shown.recovery = std::string(session::describe(*recovery));
  // Without a state both screen flags stay false. With one, exactly one is true: login gives
  // signInScreen, while authed and authless both give mainScreen.
  shown.signInScreen = state && state->kind == session::ZorbState::Kind::login;
  shown.mainScreen = state && !shown.signInScreen;
  // Signed-in credentials win: the anonymous ones are looked at only when there are none. A
  // missing sign-in method becomes an empty string, so signedIn is the flag to test.
  if (const auto* signedIn = credentials ? credentials->authedCredentials() : nullptr) {
    shown.signedIn = true;
    shown.signInMethod = signedIn->signInMethod.value_or("");
  } else if (const auto* anonymous = credentials ? credentials->authlessCredentials() : nullptr) {
    shown.anonymousAccount = anonymous->anonUserID;
  }
  return shown;
}

runtime::Task<void> storedSessionChecked(ZorbApp& app) { return app.session().storedSessionChecked(); }

// True only when the server answers notFound. A found conversation, another RPC code and an error
// that is no RpcError all give false, so false does not prove that the conversation exists.
runtime::Task<bool> serverHasNoConversation(ZorbApp& app, std::string conversationID) {
  auto asked = co_await app.session().backend()->conversations().getConversation(std::move(conversationID));
  const auto* rpcError = asked ? nullptr : std::get_if<rpc::RpcError>(&asked.error());
  co_return rpcError && rpcError->code == rpc::Code::notFound;
}

// An empty string stands for a missing conversation store.
std::string shownConversationLocalID(const ZorbApp& app) {
  chat::ConversationsManager* store = app.conversations();
  return store ? store->list().selectedConversationLocalID().value() : std::string();
}

std::vector<ComposerAttachment> composerAttachments(const ZorbApp& app) {
  chat::AssetsManager* assets = app.assets();
  input::CompositionManager* composer = app.composer();
  if (!assets || !composer) return {};
  const auto stored = assets->assets.value();
  std::vector<ComposerAttachment> shown;
  // Chips follow the composer's order. An attachment with no stored asset still gets one, named by
  // its local id.
  for (const auto& attachment : composer->composition().attachments) {
    ComposerAttachment chip{.name = attachment.localID};
    for (const models::Asset& asset : stored) {
      // The scan does not stop at a match, so the last asset with the same local id decides. For
      // attachment "a1", an asset with filename "cat.png" and no remote id gives a chip named
      // "cat.png" with uploaded false.
      if (asset.localID != attachment.localID) continue;
      chip.name = asset.filename.value_or(asset.localID);
      chip.uploaded = asset.remoteID.has_value();
      chip.failure = asset.error;
    }
    shown.push_back(std::move(chip));
  }
  return shown;
}

namespace {

SidebarRow sidebarRow(const sidebar::ConversationRow& row) {
  return {.title = row.shownTitle(),
          .dateLine = row.dateLine(),
          .conversationID = row.conversationID(),
          .selected = row.selected(),
          .hasAudio = row.hasAudio(),
          .pinned = row.pinned()};
}

}  // namespace

// Returns nullopt when there is no sidebar controller, which differs from a sidebar with no rows.
std::optional<ShownSidebar> shownSidebar(const ZorbApp& app) {
  sidebar::SidebarController* column = app.sidebar();
  if (!column) return std::nullopt;
  ShownSidebar shown;
  const sidebar::SidebarState state = column->state().value();
  if (const Error* error = state.fetchState.error()) shown.loadFailure = *error;
  // A failure rules out loading: an error with no conversations reports loading false. Without an
  // error, a missing list counts as loading even if no fetch has started.
  shown.loading = !shown.loadFailure &&
                  (state.fetchState.is(chat::ConversationsFetchState::Case::startedFetching) || !state.conversations);
  if (state.conversations && app.conversations()) {
    const auto& kept = *app.conversations()->list().conversations().value();
    // The four-iterator form also compares lengths, and order counts: local ids [a, b] match
    // neither [a, b, c] nor [b, a].
    shown.listsAllKept = std::equal(state.conversations->begin(), state.conversations->end(), kept.begin(), kept.end(),
                                    [](const auto& a, const auto& b) { return a.localID == b.localID; });
  }
  // The time comes from the app loop's clock rather than straight from the system, so the content
  // is worked out for the app's own idea of now.
  const sidebar::SidebarContent content = column->content(models::Date::now(app.loop().clock()), 0);
  // During a search only the found rows are copied and pinned stays empty.
  if (content.search) {
    if (auto results = column->viewModel().searchResults().value()) shown.searchedFor = results->query;
    shown.searchHeader = content.searchHeader;
    for (std::size_t i = 0; i < content.searchRows.count; ++i) shown.rows.push_back(sidebarRow(content.searchRows.at(i)));
  } else {
    for (const auto& row : content.pinned) shown.pinned.push_back(sidebarRow(row));
    for (const auto& row : content.rows) shown.rows.push_back(sidebarRow(row));
  }
  shown.morePages = content.pagingFooterShown;
  return shown;
}

bool isVoiceModeIntent(const std::string& name) { return shell::isVoiceModeIntent(name); }

// Failure comes in two forms: an intent that could not be performed gives an error result, while
// one that ended with its own error gives a successful result whose IntentEnd carries it. Callers
// need to check both.
runtime::Task<Result<IntentEnd>> runIntent(
    ZorbApp& app, std::string name, std::function<runtime::Task<std::optional<std::string>>(std::string prompt)> answer) {
  auto result = co_await app.performIntent(std::move(name), std::move(answer));
  if (!result) co_return result.error();
  co_return IntentEnd{.dialog = std::move(result->dialog), .error = std::move(result->error)};
}

// Does nothing when there is no main view controller yet or its bar is of another type. The
// version is not remembered for a bar made later.
void useSystemVersion(ZorbApp& app, std::optional<ui::SystemVersion> version) {
  auto main = app.mainScreen().mainViewController();
  auto bar = main ? std::dynamic_pointer_cast<shell::navigation::NavigationBarViewController>(main->navigationBar()) : nullptr;
  if (bar) bar->setSystemVersion(version);
}

std::string builtInModelTitle() { return models::ZorbLanguageModel::anonymousDefault().modeTitle(); }

// False if any link is missing: the calls object, its engine or an active character scene.
bool companionCharacterShown(const ZorbApp& app) {
  AppCompanionCalls* calls = app.companionCalls();
  return calls && calls->engine() && calls->engine()->characterSceneIdActive().has_value();
}

bool imageFeedConnected(ZorbApp& app) {
  return app.imageEngine().manager().feed().isConnected.value() == imagegen::ImageGenerationConnectionState::connected;
}

std::vector<CardLook> cardLooks(const models::ZorbCard& card) {
  std::vector<CardLook> looks;
  for (cards::CardVariant& variant : cardVariants(card)) {
    CardLook look{.suffix = std::move(variant.suffix), .taps = std::move(variant.taps), .back = std::move(variant.back)};
    // The setting is read through a const reference, so its fields are copied while the variant's
    // other parts are moved out. A variant without one leaves the look's setting unset.
    if (const auto& s = variant.setting) {
      look.setting = CardSwitch{.key = s->key, .value = s->value, .toggle = s->toggle, .onLabel = s->onLabel};
    }
    looks.push_back(std::move(look));
  }
  return looks;
}

}  // namespace zorb::root
