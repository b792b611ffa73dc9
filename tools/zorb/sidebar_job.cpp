#include "tools/zorb/sidebar_job.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/chat/conversations_manager.h"
#include "app/root/zorb_app.h"
#include "app/session/zorb_model.h"
#include "app/shell/sidebar/sidebar_controller.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/render/layered_png.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/window_stack.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/session_job.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
using chat::ConversationsFetchState;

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
    // The id `--conversation` continues it by.
    if (!row.conversationID.empty()) line += "  |  " + row.conversationID;
    if (row.hasAudio) line += "  [audio]";
    if (row.pinned) line += "  [pinned]";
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

struct SidebarJob {
  SidebarJobOptions options;
  std::function<void(int)> done;
  std::unique_ptr<AppRun> run;
};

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

runtime::Task<int> showSidebar(std::shared_ptr<SidebarJob> job) {
  AppRun& run = *job->run;
  root::ZorbApp& app = *run.app;
  run.launch();
  if (int failed = co_await signInToApp(run, job->options.googleIdToken)) co_return failed;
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
  auto logInAgain = [&] {
    for (const auto& alert : app.window().system().alerts) {
      if (alert.title == "Please log in again" && !alert.dismissed) return true;
    }
    return false;
  };
  auto loadedOrRejected = [&] { return loaded() || logInAgain(); };
  if (!co_await run.waitUntil(loadedOrRejected, 30s)) co_return failSidebar("the history did not load in time");
  if (co_await rejectedSession(run)) co_return 1;
  // A copy of the state: the error is read from it while it lives.
  const ConversationsFetchState fetched = app.sidebar()->state().value().fetchState;
  if (const Error* error = fetched.error()) {
    const Error failed = *error;
    if (co_await sessionEndedAfter(run, failed)) co_return 1;
    co_return failSidebar("the history did not load: " + failed.message());
  }
  if (job->options.search) {
    if (auto searched = co_await search(run, *job->options.search); !searched) {
      co_return failSidebar(searched.error().message());
    }
  }
  if (job->options.pngPath) {
    run.settle(1);
    ui::RenderOptions render;
    render.scale = 2;
    render.fonts = job->options.fonts;
    if (auto written = ui::writeLayeredPng(app.windows().visibleWindows(), *job->options.pngPath, render); !written) {
      co_return failSidebar(written.error().describe());
    }
    TerminalText(stdout).print("sidebar: drawn to " + *job->options.pngPath + "\n");
  } else {
    printContent(shownContent(run));
  }
  co_return 0;
}

}  // namespace

void startSidebarJob(runtime::MainLoop& loop, const foundation::AppHome& home, foundation::UserDefaults& defaults,
                     SidebarJobOptions options, std::function<void(int)> done) {
  auto job = std::make_shared<SidebarJob>();
  job->options = std::move(options);
  job->done = std::move(done);
  auto run = startAppRun(loop, home, defaults,
                         {.backend = job->options.backend,
                          .look = {.dark = job->options.dark, .size = {job->options.size.first, job->options.size.second}},
                          .fonts = job->options.fonts,
                          .seedConversations = job->options.seedConversations,
                          .manualTime = job->options.pngPath.has_value()});
  if (!run) return job->done(failSidebar(run.error().describe()));
  job->run = std::move(*run);
  runtime::spawnDetached(loop, [](std::shared_ptr<SidebarJob> job) -> runtime::Task<void> {
    const int status = co_await showSidebar(job);
    std::fflush(stdout);
    auto done = std::move(job->done);
    job->run.reset();
    done(status);
  }(job));
}

}  // namespace zorb::tools
