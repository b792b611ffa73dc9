#include "tools/zorb/companion_job.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>

#include "app/root/driver.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/companion_call_run.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

void reportCompanion(const std::string& line) { TerminalText(personMessages()).print("companion: " + line + "\n"); }

int failCompanion(const std::string& what) { return failJob("companion", what); }

runtime::Task<int> converseWithCompanion(AppRun& run, const CompanionCommand& line) {
  root::ZorbApp& app = *run.app;
  const std::string id = line.id;
  run.launch();
  if (auto called = co_await callCompanion(run, id); !called) co_return failCompanion(called.error().message());

  // The character on the engine, with its resources.
  const root::CompanionCallFacts called = *root::companionCallFacts(app, id);
  reportCompanion("resources: " + called.assetsFolder + ", " + called.modelsFolder);
  reportCompanion("scene: " + std::to_string(*called.scene));

  // A reply is reported once it has played: the text the companion's
  // messages gained since the last report. (A reply the companion gives
  // unasked, after a silence, continues the message before it.)
  auto voice = [&app] { return root::voiceFacts(app, root::VoiceSession::companionCall).value_or(root::VoiceFacts()); };
  int replies = 0;
  std::map<std::string, std::string> texts;
  std::map<std::string, std::size_t> reported;
  std::optional<std::string> latest;
  runtime::Cancellable subscriptions = root::watchVoice(
      app, root::VoiceSession::companionCall,
      {.received =
           [&](const root::VoiceMessage& m) {
             if (m.text.empty()) return;
             texts[m.id] = m.text;
             latest = m.id;
           },
       .playbackDone =
           [&](bool done) {
             if (!done || !latest) return;
             const std::string& text = texts[*latest];
             std::size_t& from = reported[*latest];
             if (from > text.size()) from = 0;
             const auto first = text.find_first_not_of(" \n", from);
             from = text.size();
             if (first == std::string::npos) return;
             ++replies;
             reportCompanion("reply: " + text.substr(first));
           }});

  std::optional<std::string> failure;
  if (!co_await run.waitUntil([&] { return voice().connected; }, 30s))
    failure = "the call did not connect";
  if (!failure && !co_await run.waitUntil([&] { return replies > 0 && voice().playbackDone; }, 30s)) {
    reportCompanion("no opening line");
  }
  for (const std::string& text : line.say) {
    if (failure) break;
    const int before = replies;
    reportCompanion("you: " + text);
    // Typed into the call bar's field and sent with its Send button.
    if (auto typed = co_await typeIntoCall(run, text); !typed) {
      failure = typed.error().message();
      break;
    }
    if (!co_await run.waitUntil([&] { return replies > before && voice().playbackDone; }, 60s)) {
      failure = "no reply in time";
    }
  }
  if (!failure) (void)co_await run.waitUntil([] { return false; }, 3s);  // the last turn's detection and update
  if (!failure && line.silence) {
    // Nobody speaks: the companion picks the talk up again on its own.
    const int before = replies;
    reportCompanion("silence");
    if (!co_await run.waitUntil([&] { return replies > before && voice().playbackDone; }, 40s)) {
      failure = "no follow-up after the silence";
    }
  }
  if (const auto calls = root::companionCallFacts(app, id);
      calls && calls->relationshipExperience && (id == "mirel" || id == "domric")) {
    reportCompanion("relationship experience: " + std::to_string(*calls->relationshipExperience));
  }
  if (!failure && line.pngPath) {
    run.settle(1);
    if (Result<void> drawn = drawWindows(run, *line.pngPath); !drawn) {
      failure = "the companion screen was not drawn: " + drawn.error().describe();
    } else {
      std::printf("%s\n", line.pngPath->c_str());
      std::fflush(stdout);
    }
  }
  const std::optional<std::string> conversation = voice().conversationID;
  // The person ends the call with the call bar's toggle.
  if (!co_await tapWhenShown(run, ui::byId("voiceToggle"), 10s)) {
    if (!failure) failure = "the call's toggle does not show or takes no touch";
  } else if (!co_await run.waitUntil([&] { return !voice().connected; }, 10s) && !failure) {
    failure = "the call did not end";
  }
  subscriptions.cancel();
  // A stopped call asks nothing more of the scene: anything in the journal
  // after "call stopped" is a task the stop missed.
  (void)co_await run.waitUntil([] { return false; }, 3s);
  std::istringstream engineCalls(root::companionEngineCalls(app));
  for (std::string call; std::getline(engineCalls, call);) {
    if (!call.empty()) reportCompanion("engine: " + call);
  }
  if (conversation) reportCompanion("conversation: " + *conversation);
  if (failure) co_return failCompanion(*failure);
  co_return 0;
}

}  // namespace

void startCompanionJob(JobStart start, const CompanionCommand& line) {
  runAppJob(start, "companion", {.look = lookOf(line.look), .manualTime = true},
            [line](AppRun& run) { return converseWithCompanion(run, line); });
}

}  // namespace zorb::tools
