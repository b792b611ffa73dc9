/*
 * Fills the conversation store's callback slots with lambdas that reach the app's hooks, user
 * manager, window and chat parts, then checks that no listed slot is empty. Each lambda looks up
 * its target when it is called, so the store can be made before the view models it reaches.
 * addAppStoreHooks fills only part of the slots; the caller has to set the others before
 * requireAppStoreServices, which aborts on a gap.
 */
#include "app/root/store_services.h"

#include <cstdio>
#include <cstdlib>

#include "app/chat/chat_view_model.h"
#include "app/shell/main/main_view_model.h"
#include "app/chat/user/chat_settings.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/chat/user/user_settings.h"
#include "app/shell/startup/app_hooks.h"
#include "app/shell/view_model.h"
#include "app/root/main_screen_parts.h"

namespace zorb::root {

namespace {

// The parameter `key` of the dynamic config `config`, when it is there.
std::optional<foundation::Json> configParameter(const shell::AppHooks& hooks, const std::string& config,
                                                const std::string& key) {
  const foundation::Json values = hooks.dynamicConfig(config);
  // Values that aren't an object count as having no such key. A key present with a null value is
  // still returned; the callers' type checks turn it down.
  if (!values.is_object() || !values.contains(key)) return std::nullopt;
  return values.at(key);
}

}  // namespace

void addAppStoreHooks(chat::ChatStoreServices& services, const AppStoreHookParts& parts) {
  // Each lambda below copies this shared pointer, so the hooks live as long as any of those slots.
  // They are called without a null check, so `parts.hooks` must be set.
  auto hooks = parts.hooks;
  services.logEvent = [hooks](const std::string& name, std::optional<double> value,
                              const std::optional<telemetry::AnalyticsProperties>& properties,
                              const telemetry::Trackers& trackers) { hooks->event(name, value, properties, trackers); };
  services.logFirstTokenTime = [hooks](telemetry::QueryType type, const std::string& responseID) {
    hooks->firstTokenTime(type, responseID);
  };
  services.logLastTokenTime = [hooks] { hooks->lastTokenTime(); };
  services.configInt = [hooks](const std::string& config, const std::string& key) -> std::optional<std::int64_t> {
    auto value = configParameter(*hooks, config, key);
    if (!value || !value->is_number()) return std::nullopt;
    // Integers are read directly, which keeps large values exact; a fraction is cut toward zero,
    // so 2.9 gives 2 and -2.9 gives -2.
    return value->is_number_integer() ? value->get<std::int64_t>() : static_cast<std::int64_t>(value->get<double>());
  };
  services.configText = [hooks](const std::string& config, const std::string& key) -> std::optional<std::string> {
    auto value = configParameter(*hooks, config, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
  };

  // The user manager is held weakly: it goes with the main screen.
  std::weak_ptr<chat::UserManager> users = parts.users;
  // No value means the user manager is gone, which a caller can tell apart from an empty list.
  services.friendsConversations = [users]() -> std::optional<std::vector<models::FriendConversation>> {
    auto u = users.lock();
    if (!u) return std::nullopt;
    return u->get(chat::keys::friendsConversations);
  };
  services.setFriendsConversations = [users](std::vector<models::FriendConversation> friends) {
    if (auto u = users.lock()) u->set(chat::keys::friendsConversations, friends);
  };
  // Points that arrive after the user manager is gone are dropped.
  services.addUserSatisfactionPoints = [users](int delta) {
    if (auto u = users.lock()) u->addUserSatisfactionPoints(delta);
  };
  services.isCustomizeEnabled = [users] {
    auto u = users.lock();
    return u && u->get(chat::keys::enableCustomize);
  };
  services.activePersonalityPrompt = [users]() -> std::optional<std::string> {
    auto u = users.lock();
    return u ? u->activePersonalityPrompt() : std::nullopt;
  };

  // Captured as a plain pointer, so a view model given here must outlive the slot. Without one the
  // scene counts as active.
  shell::ViewModel* viewModel = parts.viewModel;
  services.isSceneActive = [viewModel] { return !viewModel || viewModel->sceneIsActive.value(); };

  std::weak_ptr<ChatParts> chat = parts.chat;
  services.isVoicePresented = [chat] {
    auto c = chat.lock();
    // Two weak steps, the chat parts and then the main view model. Either may be absent, before
    // the main screen is made or after it goes, and voice then counts as not presented.
    auto main = c ? c->main.lock() : nullptr;
    return main && main->presentation().isVoicePresented().value();
  };
  services.clearLastConversationId = [chat] {
    auto c = chat.lock();
    auto main = c ? c->main.lock() : nullptr;
    if (!main) return;
    main->navigation().setLastConversationId(std::nullopt);
  };
  services.recordReceivedMessage = [chat](const models::Message& reply) {
    auto c = chat.lock();
    // The parts can exist before their chat view model does; a reply received then isn't logged.
    if (c && c->chat) c->chat->logMessageReceived(reply);
  };
}

// Tests each slot by name, so a slot added to the services goes unnoticed until it gets a line
// here. The slots log, checkGate, parseCard, imageGenerationManager and companionSystemPrompt are
// checked too, though addAppStoreHooks doesn't set them.
std::vector<std::string> missingStoreServices(const chat::ChatStoreServices& s) {
  std::vector<std::string> missing;
  auto check = [&](bool set, const char* name) {
    if (!set) missing.emplace_back(name);
  };
  check(bool(s.log), "log");
  check(bool(s.logEvent), "logEvent");
  check(bool(s.logFirstTokenTime), "logFirstTokenTime");
  check(bool(s.logLastTokenTime), "logLastTokenTime");
  check(bool(s.checkGate), "checkGate");
  check(bool(s.configInt), "configInt");
  check(bool(s.configText), "configText");
  check(bool(s.friendsConversations), "friendsConversations");
  check(bool(s.setFriendsConversations), "setFriendsConversations");
  check(bool(s.clearLastConversationId), "clearLastConversationId");
  check(bool(s.isSceneActive), "isSceneActive");
  check(bool(s.recordReceivedMessage), "recordReceivedMessage");
  check(bool(s.addUserSatisfactionPoints), "addUserSatisfactionPoints");
  check(bool(s.isVoicePresented), "isVoicePresented");
  check(bool(s.parseCard), "parseCard");
  check(bool(s.imageGenerationManager), "imageGenerationManager");
  check(bool(s.companionSystemPrompt), "companionSystemPrompt");
  check(bool(s.isCustomizeEnabled), "isCustomizeEnabled");
  check(bool(s.activePersonalityPrompt), "activePersonalityPrompt");
  return missing;
}

void requireAppStoreServices(const chat::ChatStoreServices& services, const char* owner) {
  const auto missing = missingStoreServices(services);
  if (missing.empty()) return;
  std::string names;
  // The separator goes before each name but the first: with log and parseCard empty, the list
  // reads "log, parseCard".
  for (const auto& name : missing) names += (names.empty() ? "" : ", ") + name;
  std::fprintf(stderr, "%s: made without %s\n", owner, names.c_str());
  // abort need not flush open streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

}  // namespace zorb::root
