#include "tools/zorb/scenes.h"

#include <chrono>
#include <string>

#include "app/root/driver.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/views/window.h"
#include "tools/devbackend/long_conversation.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_scene.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

// A reply of a few sentences and a quote, long enough to be drawn while it
// streams (the default prompt's reply is one short line).
constexpr const char* kStreamedPrompt = "Quote a guide on foxes and cite your sources.";
constexpr int kDefaultLongTurns = 120;

// The person's finger pulls the transcript down by `distance` points, as
// scrolling back up does.
void pullDown(AppRun& run, double distance) {
  const ui::Rect bounds = run.app->window().bounds();
  run.hands->drag(ui::Point{bounds.midX(), bounds.height() * 0.3}, ui::Point{0, distance}, 0.2);
  run.settle(1);
}

runtime::Task<Result<void>> drawConversation(AppRun& run, const SceneRun& scene) {
  const std::string prompt = scene.prompt.empty() ? std::string(kStreamedPrompt) : scene.prompt;
  if (auto sent = co_await sendAsAPersonWould(run, prompt); !sent) co_return sent.error();
  auto streaming = [&] {
    answerAppPrompts(run);
    const std::optional<models::Message> reply = lastReply(run);
    return reply && reply->message.size() > 40;
  };
  if (scene.wants("conversation-streaming") && co_await run.waitUntil(streaming, 20s) && generatingReply(run)) {
    if (auto written = co_await drawLooks(run, scene, "conversation-streaming"); !written) co_return written;
  }
  if (auto reply = co_await waitForReply(run, 60s); !reply) co_return reply.error();
  if (auto written = co_await drawLooks(run, scene, "conversation-finished"); !written) co_return written;
  if (scene.wants("conversation-scrolled-up")) {
    pullDown(run, 2000);
    if (auto written = co_await drawLooks(run, scene, "conversation-scrolled-up"); !written) co_return written;
  }
  co_return Result<void>();
}

// The long conversation is a signed-in person's: the development backend
// seeds it into the account's history, which an anonymous account has no
// sidebar to open from. The person skipped the sign-in screen at first
// (as every scene starts) and now signs in from the top bar.
constexpr const char* kLongAccount = "ann@example.com";

bool shown(AppRun& run, const std::string& text) { return run.hands->findVisible(ui::byText(text)) != nullptr; }

// The earliest of the long conversation's turns that shows, the messages
// the transcript holds and the alerts open: what a failed paging left.
std::string whatTheTranscriptShows(AppRun& run, int turns) {
  std::string earliest = "no turn";
  for (int i = 0; i < turns; ++i) {
    if (shown(run, devbackend::LongConversationSeeder::prompt(i))) {
      earliest = "turn " + std::to_string(i + 1) + " of " + std::to_string(turns);
      break;
    }
  }
  std::size_t open = 0;
  for (const auto& alert : run.app->window().system().alerts) open += alert.dismissed ? 0 : 1;
  return "the earliest shown is " + earliest + ", " + std::to_string(root::shownMessages(*run.app).size()) +
         " messages shown, " + std::to_string(open) + " alert(s) open";
}

runtime::Task<Result<void>> drawLongConversation(AppRun& run, const SceneRun& scene) {
  auto signedIn = co_await signInWithGoogleAsAPersonWould(run, kLongAccount, /*say=*/false);
  if (!signedIn) co_return signedIn.error();
  if (signedIn->rejected) co_return Error("zorb", "the server rejected the signed-in session");
  // The seeded conversation's row in the sidebar, tapped as a person opens it.
  if (auto opened = co_await openSidebarAsAPersonWould(run); !opened) co_return opened.error();
  if (!co_await tapButtonTitled(run, devbackend::kLongConversationTitle, 30s)) {
    co_return Error("zorb", "the sidebar lists no long conversation");
  }
  const int turns = scene.longTurns > 0 ? scene.longTurns : kDefaultLongTurns;
  const std::size_t expected = static_cast<std::size_t>(turns) * 2;
  auto opened = [&] {
    answerAppPrompts(run);
    return root::shownMessages(*run.app).size() >= expected &&
           shown(run, devbackend::LongConversationSeeder::prompt(turns - 1));
  };
  if (!co_await run.waitUntil(opened, 60s)) {
    co_return Error("zorb", "the long conversation did not open (" +
                                std::to_string(root::shownMessages(*run.app).size()) + " of " +
                                std::to_string(expected) + " messages)");
  }
  if (auto written = co_await drawLooks(run, scene, "conversation-long-bottom"); !written) co_return written;
  if (!scene.wants("conversation-long-paged")) co_return Result<void>();
  // The person flicks the transcript down until its first turn shows: each
  // time it comes within a screen of the top, the page before is loaded
  // above the rows on screen.
  const std::string first = devbackend::LongConversationSeeder::prompt(0);
  const double screen = run.app->window().bounds().height();
  for (int flick = 0; flick < turns * 4 && !shown(run, first); ++flick) {
    // A prompt the app puts up meanwhile is answered, as a person does
    // before flicking on: under it the transcript takes no touch.
    answerAppPrompts(run);
    pullDown(run, screen);
    (void)co_await run.waitUntil([&] { return shown(run, first); }, 100ms);
  }
  if (!shown(run, first)) {
    co_return Error("zorb", "paging did not reach the first turn (" + whatTheTranscriptShows(run, turns) + ")");
  }
  // Once more, to the very top of the transcript.
  pullDown(run, screen);
  co_return co_await drawLooks(run, scene, "conversation-long-paged");
}

}  // namespace

ScreenScene conversationScene() {
  return {"conversation",
          {"conversation-streaming", "conversation-finished", "conversation-scrolled-up"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            // Slower than the default, so the streaming picture is drawn in
            // all four looks before the reply ends, also on a busy machine.
            runAppScene(loop, std::move(run), std::move(done), "conversation", {.tokenInterval = 250ms}, drawConversation);
          }};
}

ScreenScene conversationLongScene() {
  return {"conversation-long",
          {"conversation-long-bottom", "conversation-long-paged"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            const int turns = run.longTurns > 0 ? run.longTurns : kDefaultLongTurns;
            runAppScene(loop, std::move(run), std::move(done), "conversation-long", {.longConversationTurns = turns},
                        drawLongConversation);
          }};
}

}  // namespace zorb::tools
