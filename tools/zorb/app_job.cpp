#include "tools/zorb/app_job.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#include "app/root/driver.h"
#include "platform/appchannel/app_channel.h"
#include "platform/foundation/file_utils.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/runtime/completion.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/window_stack.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

// How long the app may stay busy, and how long it must be quiet before the
// job reports what it opened.
constexpr auto kQuiet = std::chrono::milliseconds(1500);
constexpr auto kLimit = std::chrono::seconds(30);

// Set by SIGINT and SIGTERM while the app keeps running.
std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) { interrupted = true; }

// What the job keeps alive until it ends.
struct AppJob {
  OpenCommand line;
  std::optional<foundation::Json> notification;
  std::function<void(int)> done;
  runtime::MainLoop* loop = nullptr;
  std::unique_ptr<AppRun> run;
  std::vector<runtime::Cancellable> subscriptions;
  std::unique_ptr<appchannel::AppChannelServer> channel;
  runtime::Cancellable timer;
  // An intent still running keeps the job open.
  bool intentRunning = false;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();

  void activity() { lastActivity = std::chrono::steady_clock::now(); }
  root::ZorbApp& app() { return *run->app; }
};

// One line of standard input, read off the main loop; none at its end.
runtime::Task<std::optional<std::string>> readAnswer() {
  auto line = co_await runtime::awaitCompletion<std::optional<std::string>>(
      [](runtime::Completion<std::optional<std::string>> done) {
        std::thread([done] {
          std::string text;
          if (!std::getline(std::cin, text)) return done(std::nullopt);
          if (!text.empty() && text.back() == '\r') text.pop_back();
          done(text);
        }).detach();
      });
  co_return line ? *line : std::nullopt;
}

// The program's short names of the voice activity's intents.
std::string intentName(const std::string& given) {
  if (given == "mute") return "VoiceModeMuteIntent";
  if (given == "deafen") return "VoiceModeDeafenIntent";
  if (given == "close") return "VoiceModeCloseIntent";
  return given;
}

// Runs an intent of the app, printing it and how it ended; the ask intent
// reads its answers from standard input.
void runIntent(const std::shared_ptr<AppJob>& job, const std::string& given) {
  const std::string name = intentName(given);
  sayLine("routing: intent " + name);
  if (!root::isVoiceModeIntent(name) && name != "ask") {
    // The other intents act at once and say nothing.
    runtime::spawnDetached(*job->loop, [](std::shared_ptr<AppJob> job, std::string name) -> runtime::Task<void> {
      (void)co_await root::runIntent(job->app(), name);
    }(job, name));
    return;
  }
  job->intentRunning = true;
  runtime::spawnDetached(*job->loop, [](std::shared_ptr<AppJob> job, std::string name) -> runtime::Task<void> {
    // How many questions standard input answered, and whether it ended: the
    // intent ends when it asks once more and no answer comes, which after
    // answers is the person's way of stopping, not a failure.
    auto answered = std::make_shared<int>(0);
    auto inputEnded = std::make_shared<bool>(false);
    auto answer = [job, answered, inputEnded](std::string prompt) -> runtime::Task<std::optional<std::string>> {
      sayLine("Zorb: " + prompt);
      auto line = co_await readAnswer();
      job->activity();
      if (line) {
        sayLine("you: " + *line);
        ++*answered;
      } else {
        *inputEnded = true;
      }
      co_return line;
    };
    auto result = co_await root::runIntent(job->app(), name, answer);
    if (!result) {
      sayLine("ended: " + result.error().message());
    } else {
      if (result->dialog) sayLine("Zorb: " + *result->dialog);
      if (result->error && *inputEnded && *answered > 0) {
        sayLine("ended: " + std::to_string(*answered) + (*answered == 1 ? " question" : " questions") +
                " answered, standard input ended");
      } else {
        sayLine("ended: " + result->error.value_or(name == "ask" ? "answered" : "done"));
      }
    }
    job->activity();
    job->intentRunning = false;
  }(job, name));
}

void finish(const std::shared_ptr<AppJob>& job) {
  job->timer.cancel();
  job->channel.reset();
  sayLine(std::string("screen: ") + (root::shownSession(job->app()).mainScreen ? "main" : "sign-in"));
  int status = 0;
  if (job->line.pngPath) {
    if (auto written = drawWindows(*job->run, *job->line.pngPath); !written) {
      TerminalText(personMessages()).print("zorb: " + written.error().describe() + "\n");
      status = 1;
    } else {
      sayLine("window drawn to " + *job->line.pngPath);
    }
  }
  auto done = std::move(job->done);
  job->run.reset();
  done(status);
}

// A link or an intent handed over the channel while the app runs.
Result<void> takeHandedOver(const std::shared_ptr<AppJob>& job, const appchannel::Request& request) {
  job->activity();
  if (request.kind == appchannel::RequestKind::url) {
    if (!foundation::isValidUtf8(request.value)) return Error("zorb", "the link is not UTF-8");
    sayLine("routing: opened URL " + request.value);
    root::openLink(job->app(), request.value);
    return {};
  }
  const std::string name = intentName(request.value);
  if (name != "open" && name != "open-nolu" && !root::isVoiceModeIntent(name)) {
    return Error("zorb", "the app has no intent " + request.value);
  }
  runIntent(job, name);
  return {};
}

}  // namespace

Result<bool> forwardToRunningApp(const foundation::AppHome& home, const OpenCommand& line) {
  appchannel::Request request;
  if (line.openURL) {
    request = {appchannel::RequestKind::url, *line.openURL};
  } else if (line.intent) {
    request = {appchannel::RequestKind::intent, *line.intent};
  } else {
    return false;
  }
  return appchannel::send(appchannel::socketPath(home.root()), request);
}

Result<foundation::Json> readNotificationFile(const std::string& path) {
  Result<std::string> text = foundation::readFile(path);
  if (!text) return Error("zorb", "--notification: cannot read " + path);
  auto document = foundation::parseJson(*text);
  if (!document) return Error("zorb", "--notification: " + path + " is not JSON: " + document.error().message());
  if (!document->value.is_object()) return Error("zorb", "--notification: " + path + " does not hold a JSON object");
  return document->value;
}

void startAppJob(JobStart start, const OpenCommand& command) {
  auto job = std::make_shared<AppJob>();
  job->line = command;
  job->notification = std::move(start.notification);
  job->done = std::move(start.done);
  job->loop = &start.loop;
  runtime::MainLoop& loop = start.loop;
  auto run = startAppRun(loop, start.home, start.defaults,
                         {.backend = job->line.backend, .look = lookOf(job->line.look), .fonts = start.fonts});
  if (!run) {
    TerminalText(personMessages()).print("zorb: " + run.error().describe() + "\n");
    return job->done(1);
  }
  job->run = std::move(*run);
  root::ZorbApp& app = job->app();
  job->subscriptions.push_back(app.opened().sink([job](const std::string& line) {
    job->activity();
    sayLine("opened: " + line);
  }));
  job->subscriptions.push_back(app.alerts.sink([job](const root::PresentedAlert& alert) {
    job->activity();
    sayLine("alert: " + alert.title + ": " + alert.message);
  }));

  // The scene connects with what the system handed over.
  ui::SceneConnectionOptions connection;
  if (job->line.universalLink) {
    sayLine("routing: universal link " + *job->line.universalLink);
    connection.userActivities.push_back({ui::kBrowsingWebActivityType, *job->line.universalLink});
  }
  if (job->line.openURL) {
    sayLine("routing: opened URL " + *job->line.openURL);
    connection.urlContexts.push_back({*job->line.openURL});
  }
  if (job->notification) {
    sayLine("routing: notification");
    connection.notificationResponse = *job->notification;
  }
  app.launch(connection);
  if (job->line.intent) runIntent(job, *job->line.intent);

  // Links and intents for the running app come through its channel.
  auto channel = appchannel::AppChannelServer::listen(
      loop, appchannel::socketPath(start.home.root()),
      [weak = std::weak_ptr<AppJob>(job)](const appchannel::Request& request) -> Result<void> {
        auto job = weak.lock();
        if (!job || !job->run) return Error("zorb", "the app is ending");
        return takeHandedOver(job, request);
      });
  if (channel) {
    job->channel = std::move(*channel);
  } else {
    TerminalText(personMessages()).print("zorb: links are not taken while running: " + channel.error().describe() + "\n");
  }
  if (job->line.keepRunning) {
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
  }

  // Reports once the app has been quiet for a while (or after the limit).
  job->timer = loop.scheduleTimer(std::chrono::milliseconds(100), true, [job, calls = std::size_t(0)]() mutable {
    // The screen's frames: layout as the platform's display refresh does.
    job->app().window().layoutIfNeeded();
    // A call the app makes to the development backend is activity too (a
    // link opened at start-up signs in first, which prints nothing).
    if (job->run->localBackend) {
      const std::size_t now = job->run->localBackend->receivedPaths().size();
      if (now != calls) job->activity();
      calls = now;
    }
    const auto now = std::chrono::steady_clock::now();
    if (job->line.keepRunning ? interrupted.load()
                                 : !job->intentRunning && (now - job->lastActivity >= kQuiet || now - job->started >= kLimit)) {
      job->loop->async([job] { finish(job); });
      job->timer.cancel();
    }
  });
}

}  // namespace zorb::tools
