#include "tools/zorb/sidebar_job.h"

#include <chrono>
#include <memory>

#include "api/backend/zorb_backend.h"
#include "app/shell/sidebar/recording_sidebar_host.h"
#include "app/shell/sidebar/sidebar_controller.h"
#include "app/shell/sidebar/sidebar_screens.h"
#include "app/shell/sidebar/sidebar_view.h"
#include "app/chat/conversation_history.h"
#include "app/session/zorb_model.h"
#include "app/telemetry/app_log.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/zorb/scene.h"
#include "tools/zorb/session_job.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
using chat::ConversationsFetchState;

constexpr const char* kPinnedChatsGate = "ios_pinned_chats_enabled";

int failSidebar(const std::string& what) {
  TerminalText(stderr).print("zorb: sidebar: " + what + "\n");
  return 1;
}

// A title on one line: line breaks shown as spaces.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

void printRows(const TerminalText& out, const std::vector<sidebar::ConversationRow>& rows) {
  for (const auto& row : rows) {
    std::string line = std::string(row.selected ? "> " : "  ") + oneLine(row.shownTitle) + "  |  " + row.dateLine;
    if (row.hasAudio) line += "  [audio]";
    if (row.pinned) line += "  [pinned]";
    out.print(line + "\n");
  }
}

void printContent(const sidebar::SidebarContent& content) {
  const TerminalText out(stdout);
  if (!content.visible) {
    out.print("sidebar: empty (an anonymous session has no history column)\n");
    return;
  }
  if (content.search) {
    out.print(content.searchHeader + "\n");
    std::vector<sidebar::ConversationRow> rows;
    for (std::size_t i = 0; i < content.searchRows.count; ++i) rows.push_back(content.searchRows.at(i));
    printRows(out, rows);
    return;
  }
  if (!content.pinned.empty()) {
    out.print("Pinned\n");
    printRows(out, content.pinned);
  }
  out.print("Conversations\n");
  if (content.rows.empty()) out.print("  (none)\n");
  printRows(out, content.rows);
  if (content.pagingFooterShown) out.print("  ... more on the next page\n");
}

Result<void> drawSidebar(const sidebar::SidebarContent& content, const SidebarJobOptions& options) {
  if (!options.fonts) return Error("sidebar", "no fonts to draw with");
  ScreenLook look{options.dark, {options.size.first, options.size.second}};
  ui::TestApp app(testAppOptions(look, *options.fonts));
  sidebar::SidebarLook shown;
  shown.searchText = options.search.value_or("");
  shown.searchFocused = options.search.has_value();
  shown.viewportHeight = options.size.second;
  app.setRoot(sidebar::SidebarView(content, shown));
  app.advance(2);
  ui::RenderOptions render;
  render.scale = 2;
  render.fonts = options.fonts;
  return ui::ViewRenderer::writePng(app.window(), *options.pngPath, render);
}

// Waits on the loop until `done` holds; false after `limit`.
runtime::Task<bool> waitForSidebar(std::function<bool()> done, std::chrono::milliseconds limit) {
  for (auto waited = 0ms; !done(); waited += 50ms) {
    if (waited >= limit) co_return false;
    (void)co_await runtime::sleep(50ms);
  }
  co_return true;
}

runtime::Task<AfterSignIn> runSidebar(runtime::MainLoop* loop, std::shared_ptr<session::ZorbModel> model,
                                      SidebarJobOptions options) {
  chat::ChatStoreServices services;
  services.log = [](std::string_view line, telemetry::LogLevel level) {
    telemetry::logMessage(TerminalText(stderr).shown(line), level);
  };
  services.checkGate = [](const std::string& gate) { return gate == kPinnedChatsGate; };
  auto provider = [model]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return model->backend(); };
  auto store = chat::ConversationsManager::create(*loop, provider, services);
  auto host = std::make_shared<sidebar::RecordingSidebarHost>();
  host->gates[kPinnedChatsGate] = true;
  // Only signed-in (not anonymous) credentials see the history.
  const auto credentials = model->credentials.value();
  host->signedInSubject.send(credentials && credentials->authedCredentials() != nullptr);
  auto viewModel = sidebar::SidebarViewModel::create(store, std::make_shared<sidebar::ZorbSidebarBackend>(provider));
  auto controller = sidebar::SidebarController::create(store, viewModel, host);
  controller->start();

  controller->loadNextPage();
  auto state = [store] { return store->history().conversationsFetchState().value(); };
  runtime::Task<bool> loading =
      waitForSidebar([state] { return !state().is(ConversationsFetchState::Case::startedFetching); }, 30s);
  if (!co_await std::move(loading)) co_return AfterSignIn{failSidebar("the history did not load in time")};
  if (const Error* error = state().error()) co_return AfterSignIn{failSidebar("the history did not load: " + error->message())};
  (void)co_await runtime::sleep(1100ms);  // the sidebar takes the store's list once a second

  if (options.search) {
    viewModel->setSearchText(*options.search);
    const std::string text = *options.search;
    runtime::Task<bool> searching = waitForSidebar(
        [viewModel, text] {
          auto results = viewModel->searchResults().value();
          return results && results->query == text;
        },
        30s);
    if (!co_await std::move(searching)) co_return AfterSignIn{failSidebar("the search found nothing in time")};
  }
  const auto content = controller->content(models::Date::now(loop->clock()), 0);
  if (options.pngPath) {
    if (auto written = drawSidebar(content, options); !written) co_return AfterSignIn{failSidebar(written.error().describe())};
    TerminalText(stdout).print("sidebar: drawn to " + *options.pngPath + "\n");
  } else {
    printContent(content);
  }
  co_return AfterSignIn{0};
}

}  // namespace

void startSidebarJob(runtime::MainLoop& loop, const foundation::AppHome& home, SidebarJobOptions options,
                     std::function<void(int)> done) {
  SessionJobOptions session;
  session.backend = options.backend;
  session.googleIdToken = options.googleIdToken;
  session.seedConversations = options.seedConversations;
  session.afterSignIn = [loop = &loop, options](std::shared_ptr<session::ZorbModel> model) {
    return runSidebar(loop, std::move(model), options);
  };
  startSessionJob(loop, home, std::move(session), std::move(done));
}

}  // namespace zorb::tools
