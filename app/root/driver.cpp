#include "app/root/driver.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "app/chat/conversations_manager.h"
#include "app/chat/user/user_settings.h"
#include "app/companions/screens/companion_pictures.h"
#include "app/root/companion_call_support.h"
#include "app/root/process_heap.h"
#include "app/root/zorb_app.h"
#include "platform/javascript/js_context.h"
#include "platform/ui/views/web_view.h"
#include "platform/webkit/webkit_engine_host.h"

namespace zorb::root {

void prepareProcess(runtime::MainLoop& loop, ProcessOptions options) {
  prepareProcessHeap();
  // Before any script or page runs: the engine's options are read once.
  javascript::JsContext::useInterpreterOnly();
  useBundledCompanionPictures();
  auto pagesNotDrawn = std::move(options.pagesNotDrawn);
  if (!pagesNotDrawn) pagesNotDrawn = [](const Error&) {};
  ui::WebView::setEngineFactory(webkit::WebKitEngineHost::lazyEngineFactory(loop, std::move(pagesNotDrawn)));
}

void usePagesEngine(ui::WebViewEngineFactory engine) { ui::WebView::setEngineFactory(std::move(engine)); }

void useBundledCompanionPictures() {
  companions::setCompanionPictureFolder(companionPathsOf(ZorbAppSettings::fromEnvironment()).bundle);
}

void recordEarlierOpenings(foundation::UserDefaults& settings, int count) {
  settings.set(chat::keys::appOpenCount.key, static_cast<std::int64_t>(count));
}

std::vector<models::Message> shownMessages(const ZorbApp& app) {
  chat::ConversationsManager* store = app.conversations();
  return store ? store->list().selectedConversation().messages : std::vector<models::Message>();
}

std::optional<std::string> shownConversationID(const ZorbApp& app) {
  chat::ConversationsManager* store = app.conversations();
  return store ? store->list().selectedConversation().conversationID : std::nullopt;
}

bool replyInProgress(const ZorbApp& app) {
  chat::ConversationsManager* store = app.conversations();
  if (!store) return false;
  const std::string localID = store->list().selectedConversationLocalID().value();
  return store->tasks().conversationLocalIDToGeneratingTask().value().contains(localID);
}

}  // namespace zorb::root
