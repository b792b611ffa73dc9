#include "tools/zorb/sidebar_job.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/chat/conversations_manager.h"
#include "app/root/zorb_app.h"
#include "app/session/zorb_model.h"
#include "app/shell/sidebar/sidebar_controller.h"
#include "platform/ui/views/window.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/session_job.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
using chat::ConversationsFetchState;

int failSidebar(const std::string& what) { return failJob("sidebar", what); }

// A title on one line: line breaks shown as spaces.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

template <typename Rows>
void printRows(const TerminalText& out, const Rows& rows) {
  for (const auto& row : rows) {
    std::string line = std::string(row.selected() ? "> " : "  ") + oneLine(row.shownTitle()) + "  |  " + row.dateLine();
    // The id `--conversation` continues it by.
    if (!row.conversationID().empty()) line += "  |  " + row.conversationID();
    if (row.hasAudio()) line += "  [audio]";
    if (row.pinned()) line += "  [pinned]";
    out.print(line + "\n");
  }
}

void printContent(const sidebar::SidebarContent& content) {
  const TerminalText out(stdout);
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

sidebar::SidebarContent shownContent(AppRun& run) {
  return run.app->sidebar()->content(models::Date::now(run.app->loop().clock()), 0);
}

// Types `text` into the sidebar's search field as a person does and waits
// for the results of that text.
runtime::Task<Result<void>> search(AppRun& run, std::string text) {
  if (!co_await typeIntoWhenShown(run, ui::byId("sidebar-search-field"), text, 10s)) {
    // An empty history shows none.
    co_return Error("sidebar", "the sidebar shows no search field that takes text");
  }
  sidebar::SidebarController& column = *run.app->sidebar();
  auto found = [&] {
    auto results = column.viewModel().searchResults().value();
    return results && results->query == text && shownContent(run).search;
  };
  if (!co_await run.waitUntil(found, 30s)) co_return Error("sidebar", "the search found nothing in time");
  co_return Result<void>();
}

runtime::Task<int> showSidebar(AppRun& run, const SidebarCommand& line, std::optional<std::string> googleIdToken) {
  root::ZorbApp& app = *run.app;
  run.launch();
  if (int failed = co_await signInToApp(run, std::move(googleIdToken))) co_return failed;
  const auto credentials = app.session().credentials.value();
  if (!credentials || !credentials->isAuthed()) {
    TerminalText(stdout).print("sidebar: empty (an anonymous session has no history column)\n");
    co_return 0;
  }
  if (auto opened = co_await openSidebarAsAPersonWould(run); !opened) co_return failSidebar(opened.error().message());

  // Opening the sidebar loads the history's first page; the column takes
  // the store's list once a second, without the companions' conversations:
  // loaded once it lists what the store does, or a throttle's second after
  // the page came when it lists less.
  std::optional<std::chrono::steady_clock::time_point> pageCame;
  auto loaded = [&] {
    if (!app.sidebar()) return false;
    const sidebar::SidebarState state = app.sidebar()->state().value();
    if (state.fetchState.error()) return true;
    if (state.fetchState.is(ConversationsFetchState::Case::startedFetching) || !state.conversations) return false;
    const auto now = std::chrono::steady_clock::now();
    if (!pageCame) pageCame = now;
    // The same entries, not only as many: the column's list before the
    // page came can be as long as the store's after it.
    const auto& store = *app.conversations()->list().conversations().value();
    const bool same = std::equal(state.conversations->begin(), state.conversations->end(), store.begin(), store.end(),
                                 [](const auto& a, const auto& b) { return a.localID == b.localID; });
    return same || now - *pageCame > 1500ms;
  };
  auto loadedOrRejected = [&] { return loaded() || logInAgainShown(run); };
  if (!co_await run.waitUntil(loadedOrRejected, 30s)) co_return failSidebar("the history did not load in time");
  if (co_await rejectedSession(run)) co_return 1;
  // A copy of the state: the error is read from it while it lives.
  const ConversationsFetchState fetched = app.sidebar()->state().value().fetchState;
  if (const Error* error = fetched.error()) {
    const Error failed = *error;
    if (co_await sessionEndedAfter(run, failed)) co_return 1;
    co_return failSidebar("the history did not load: " + failed.message());
  }
  if (line.search) {
    if (auto searched = co_await search(run, *line.search); !searched) {
      co_return failSidebar(searched.error().message());
    }
  }
  if (line.pngPath) {
    run.settle(1);
    if (auto written = drawWindows(run, *line.pngPath); !written) {
      co_return failSidebar(written.error().describe());
    }
    TerminalText(stdout).print("sidebar: drawn to " + *line.pngPath + "\n");
  } else {
    printContent(shownContent(run));
  }
  co_return 0;
}

}  // namespace

void startSidebarJob(JobStart start, const SidebarCommand& line) {
  AppRunOptions runOptions{.backend = line.backend,
                           .look = lookOf(line.look),
                           .seedConversations = line.seedConversations,
                           .manualTime = line.pngPath.has_value()};
  runAppJob(start, "sidebar", std::move(runOptions),
            [line, token = start.googleIdToken](AppRun& run) { return showSidebar(run, line, token); });
}

}  // namespace zorb::tools
