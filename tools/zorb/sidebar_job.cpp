#include "tools/zorb/sidebar_job.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/root/driver.h"
#include "platform/ui/views/window.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/session_job.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

int failSidebar(const std::string& what) { return failJob("sidebar", what); }

// A title on one line: line breaks shown as spaces.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

void printRows(const TerminalText& out, const std::vector<root::SidebarRow>& rows) {
  for (const root::SidebarRow& row : rows) {
    std::string line = std::string(row.selected ? "> " : "  ") + oneLine(row.title) + "  |  " + row.dateLine;
    // The id `--conversation` continues it by.
    if (!row.conversationID.empty()) line += "  |  " + row.conversationID;
    if (row.hasAudio) line += "  [audio]";
    if (row.pinned) line += "  [pinned]";
    out.print(line + "\n");
  }
}

void printContent(const root::ShownSidebar& content) {
  const TerminalText out(stdout);
  if (content.searchedFor) {
    out.print(content.searchHeader + "\n");
    printRows(out, content.rows);
    return;
  }
  if (!content.pinned.empty()) {
    out.print("Pinned\n");
    printRows(out, content.pinned);
  }
  out.print("Conversations\n");
  if (content.rows.empty()) out.print("  (none)\n");
  printRows(out, content.rows);
  if (content.morePages) out.print("  ... more on the next page\n");
}

// Types `text` into the sidebar's search field as a person does and waits
// for the results of that text.
runtime::Task<Result<void>> search(AppRun& run, std::string text) {
  if (!co_await typeIntoWhenShown(run, ui::byId("sidebar-search-field"), text, 10s)) {
    // An empty history shows none.
    co_return Error("sidebar", "the sidebar shows no search field that takes text");
  }
  auto found = [&] {
    const auto shown = root::shownSidebar(*run.app);
    return shown && shown->searchedFor == text;
  };
  if (!co_await run.waitUntil(found, 30s)) co_return Error("sidebar", "the search found nothing in time");
  co_return Result<void>();
}

runtime::Task<int> showSidebar(AppRun& run, const SidebarCommand& line, std::optional<std::string> googleIdToken) {
  root::ZorbApp& app = *run.app;
  run.launch();
  if (int failed = co_await signInToApp(run, std::move(googleIdToken))) co_return failed;
  if (!root::shownSession(app).signedIn) {
    TerminalText(stdout).print("sidebar: empty (an anonymous session has no history column)\n");
    co_return 0;
  }
  if (auto opened = co_await openSidebarAsAPersonWould(run); !opened) co_return failSidebar(opened.error().message());

  // Opening the sidebar loads the history's first page; the column takes
  // the app's list once a second, without the companions' conversations:
  // loaded once it lists what the app keeps, or a throttle's second after
  // the page came when it lists less.
  std::optional<std::chrono::steady_clock::time_point> pageCame;
  auto loaded = [&] {
    const auto shown = root::shownSidebar(app);
    if (!shown) return false;
    if (shown->loadFailure) return true;
    if (shown->loading) return false;
    const auto now = std::chrono::steady_clock::now();
    if (!pageCame) pageCame = now;
    // The same entries, not only as many: the column's list before the
    // page came can be as long as the app's after it.
    return shown->listsAllKept || now - *pageCame > 1500ms;
  };
  auto loadedOrRejected = [&] { return loaded() || logInAgainShown(run); };
  if (!co_await run.waitUntil(loadedOrRejected, 30s)) co_return failSidebar("the history did not load in time");
  if (co_await rejectedSession(run)) co_return 1;
  if (const auto shown = root::shownSidebar(app); shown && shown->loadFailure) {
    const Error failed = *shown->loadFailure;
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
    printContent(*root::shownSidebar(app));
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
