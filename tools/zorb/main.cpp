// zorb: the app, run headless.
//
// Starts the runtime (the main loop on real time), opens the app's home and
// its settings store, and runs one job, each a command of its own
// (command_line.h): `zorb chat [PROMPT]` (the default: signs in, sends the
// prompt and prints the reply as it streams, chat_job.h), `zorb screens`
// (one screen to PNG, scene_runner.h), `zorb gallery DIR` (every screen,
// gallery.h, in worker processes, gallery_workers.h), `zorb session`,
// `zorb open` (the app started with a way in, app_job.h), `zorb imagine`,
// `zorb voice`, ... `zorb --help` lists them, `zorb COMMAND --help` gives a
// command's options, `zorb --version` the version.
// Standard output holds what the job was asked for; the status lines, the
// log and errors go to standard error. On a terminal, every job's app log
// goes to zorb.log in the home instead unless --verbose, and the person
// sees only the job's own messages there (personMessages()). The exit code is 0 on success, 1 on a
// failure, 2 on a usage error (the error and one line pointing at --help).
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/app_home.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/web_view.h"
#include "platform/webkit/webkit_engine_host.h"
#include "tools/cli/nearest_names.h"
#include "app/root/card_kinds.h"
#include "tools/zorb/app_job.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/backend_reach.h"
#include "tools/zorb/cards_job.h"
#include "tools/zorb/report_issue_job.h"
#include "tools/zorb/imagine_job.h"
#include "tools/zorb/chat_job.h"
#include "tools/zorb/dictate_job.h"
#include "tools/zorb/companion_clip_job.h"
#include "tools/zorb/companion_call_screens.h"
#include "tools/zorb/companion_screens.h"
#include "tools/zorb/voice_job.h"
#include "tools/zorb/voice_scene.h"
#include "tools/zorb/companion_job.h"
#include "tools/zorb/command_line.h"
#include "tools/zorb/gallery.h"
#include "tools/zorb/gallery_workers.h"
#include "tools/zorb/scene_runner.h"
#include "tools/zorb/scenes.h"
#include "tools/zorb/sidebar_job.h"
#include "tools/zorb/window_job.h"
#include "tools/zorb/session_job.h"
#include "tools/zorb/terminal_conversation.h"
#include "tools/zorb/terminal_text.h"
#include "tools/zorb/toolbar_scene.h"
#include "tools/zorb/sign_in_job.h"

namespace {

// The line after a usage error: the command's form and where its help is.
std::string usageLine;

int usage(const std::string& problem) {
  std::fprintf(zorb::tools::personMessages(), "zorb: %s\n%s\n", problem.c_str(), usageLine.c_str());
  return 2;
}

// Says on standard error what the program waits for on standard input, when
// a person types it there.
void sayWhatIsRead(const char* what, const char* how) {
  if (::isatty(STDIN_FILENO)) std::fprintf(zorb::tools::personMessages(), "zorb: reading %s from standard input (%s)\n", what, how);
}

// Standard input to its end, without the line ends after it; none when it
// is longer than `limit`. A short read is its end: on a terminal, Ctrl-D
// ends it once, and a read after it would wait for more.
std::optional<std::string> readStandardInput(const char* what, std::size_t limit) {
  sayWhatIsRead(what, "Ctrl-D to end");
  std::string text;
  char buffer[65536];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
    if (text.size() + got > limit) return std::nullopt;
    text.append(buffer, got);
    if (got < sizeof buffer) break;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The Google ID token, from the environment, else the first line of
// standard input: never from the command line, where other users of the
// machine can read it.
std::optional<std::string> googleIdToken() {
  if (const char* token = std::getenv("ZORB_GOOGLE_ID_TOKEN"); token && *token) return std::string(token);
  sayWhatIsRead("the Google ID token", "one line; or set ZORB_GOOGLE_ID_TOKEN");
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) return std::nullopt;
  return line;
}

int fail(const zorb::Error& error) {
  std::fprintf(zorb::tools::personMessages(), "zorb: %s\n", error.describe().c_str());
  return 1;
}

// The app's settings store, whose faults are said on standard error.
auto openStoredSettings(const zorb::foundation::AppHome& home) {
  zorb::foundation::UserDefaultsOptions settings;
  settings.onError = [](const zorb::Error& error) {
    std::fprintf(zorb::tools::personMessages(), "zorb: settings: %s\n", error.describe().c_str());
  };
  return zorb::foundation::UserDefaults::open(home.documents() / "settings.json", settings);
}

// `zorb screens`, `zorb gallery` and `zorb toolbar`: screens drawn to PNG
// files, the gallery's in worker processes when there are several.
void startDrawingJob(zorb::tools::JobStart start) {
  using zorb::tools::CommandLine;
  const CommandLine& line = start.line;
  auto done = std::move(start.done);
  zorb::tools::ScreenRequest request;
  request.name = line.screen.value_or("start");
  request.look = zorb::tools::lookOf(line);
  request.prompt = line.prompt.value_or("");
  request.attach = line.attach;
  request.backend = line.backend;
  request.longTurns = line.longTurns.value_or(0);
  request.home = &start.home;
  request.fonts = start.fonts;
  // Says how many pictures went where, or fails.
  auto written = [done](std::string what) {
    return [done, what](zorb::Result<std::size_t> count) {
      if (!count) return done(fail(count.error()));
      std::printf("zorb: %zu %s\n", *count, what.c_str());
      done(0);
    };
  };
  const std::string gallery = line.galleryDirectory.value_or("");
  if (line.job == CommandLine::Job::png) {
    return zorb::tools::drawScreen(start.loop, zorb::tools::screenScenes(), std::move(request), *line.pngPath,
                                   [done, path = *line.pngPath](zorb::Result<void> drawn) {
                                     if (!drawn) return done(fail(drawn.error()));
                                     std::printf("zorb: screen written to %s\n", path.c_str());
                                     done(0);
                                   });
  }
  if (line.job == CommandLine::Job::pngToolbar) {
    return zorb::tools::drawSceneGallery(start.loop, zorb::tools::toolbarScene(), std::move(request), gallery,
                                         written("toolbar pictures written to " + gallery + ", listed in index.html"));
  }
  if (line.galleryPart) {
    const zorb::tools::GalleryPart part{line.galleryPart->first, line.galleryPart->second};
    return zorb::tools::drawGalleryPart(
        start.loop, zorb::tools::screenScenes(), std::move(request), gallery, part,
        [done, part](zorb::Result<std::size_t> count) {
          if (!count) return done(fail(count.error()));
          std::printf("zorb: part %d/%d: %zu pictures written\n", part.index, part.count, *count);
          done(0);
        });
  }
  const std::string listed = "screens written to " + gallery + ", listed in index.html";
  if (const int workers = zorb::tools::galleryWorkerCount(); workers > 1) {
    std::error_code noProgram;
    zorb::tools::GalleryWorkers run{.program = std::filesystem::read_symlink("/proc/self/exe", noProgram),
                                    .directory = gallery,
                                    .homes = start.home.temporary() / "gallery-workers",
                                    .count = workers,
                                    .backend = line.backend,
                                    .verbose = line.verbose};
    if (noProgram) return done(fail(zorb::Error("gallery", "cannot find this program: " + noProgram.message())));
    return written(listed)(zorb::tools::drawGalleryWithWorkers(run));
  }
  zorb::tools::drawGallery(start.loop, zorb::tools::screenScenes(), std::move(request), gallery, written(listed));
}

// The job the command line names, on the app.
void startJob(zorb::tools::JobStart start) {
  using Job = zorb::tools::CommandLine::Job;
  if (start.line.companionId) return zorb::tools::startCompanionJob(std::move(start));
  switch (start.line.job) {
    case Job::session:
    case Job::signOut: return zorb::tools::startSessionJob(std::move(start));
    case Job::sidebar: return zorb::tools::startSidebarJob(std::move(start));
    case Job::signIn: return zorb::tools::startSignInJob(std::move(start));
    case Job::chat: return zorb::tools::startChatJob(std::move(start));
    case Job::png:
    case Job::pngGallery:
    case Job::pngToolbar: return startDrawingJob(std::move(start));
    case Job::cardsPng: return zorb::tools::startCardsJob(std::move(start));
    case Job::imagine: return zorb::tools::startImagineJob(std::move(start));
    case Job::reportIssue: return zorb::tools::startReportIssueJob(std::move(start));
    case Job::voice: return zorb::tools::startVoiceJob(std::move(start));
    case Job::open: return zorb::tools::startAppJob(std::move(start));
    case Job::dictate: return zorb::tools::startDictateJob(std::move(start));
    case Job::window: return zorb::tools::startWindowJob(std::move(start));
    case Job::help:
    case Job::version:
    case Job::voiceScreens: break;
  }
  start.done(0);
}

}  // namespace

int main(int argc, char** argv) {
  using zorb::tools::CommandLine;
  // Every layer drawn with an effect (a blur, a mask, a shadow) is drawn into
  // bitmaps of up to tens of megabytes that are freed once it is composited.
  // By default glibc maps blocks that large on their own and hands them, and
  // the freed top of its heap, back to the kernel at once, so the next
  // frame's bitmaps are faulted in and zeroed page by page again: a fifth of
  // the CPU time of drawing the gallery. Blocks up to 32 MB come from the heap
  // here, and up to 256 MB of freed heap is kept for the next frame.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  const std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  usageLine = zorb::tools::usagePointer(arguments);
  zorb::Result<CommandLine> parsed = zorb::tools::parseCommandLine(arguments);
  if (!parsed) return usage(parsed.error().message());
  CommandLine line = *parsed;
  if (line.job == CommandLine::Job::help || line.job == CommandLine::Job::version) {
    std::fputs(line.helpText.c_str(), stdout);
    return 0;
  }
  if (line.listScreens) {
    for (const std::string& name : zorb::tools::screenNames(zorb::tools::screenScenes())) {
      std::printf("%s\n", name.c_str());
    }
    return 0;
  }
  // A screen is named right before anything starts.
  if (line.job == CommandLine::Job::png && line.screen) {
    const std::vector<std::string> names = zorb::tools::screenNames(zorb::tools::screenScenes());
    if (std::find(names.begin(), names.end(), *line.screen) == names.end()) {
      const std::vector<std::string> nearest = zorb::cli::nearestNames(*line.screen, names);
      std::string near;
      for (const std::string& name : nearest) near += (near.empty() ? "" : ", ") + name;
      return usage("no screen called " + *line.screen +
                   (nearest.empty() ? "; 'zorb screens --list' names them all" : "; did you mean " + near + "?"));
    }
  }
  // "-" as the prompt reads it from standard input, to its end.
  if (line.prompt && *line.prompt == "-") {
    line.prompt = readStandardInput("the prompt", 1024 * 1024);
    if (!line.prompt) return usage("the prompt on standard input is longer than 1 MiB");
    if (line.prompt->empty()) return usage("standard input held no prompt");
    if (!zorb::foundation::isValidUtf8(*line.prompt)) return usage("the prompt on standard input is not valid UTF-8");
  }
  auto home = zorb::foundation::AppHome::fromEnvironment();
  if (!home) return fail(home.error());
  // The app's scratch files go into its home, as a phone gives each app a
  // temporary folder of its own: everything that asks for the system's
  // temporary folder (attachment previews, sound files on their way to the
  // player, the worker processes) is given the home's. Set before the
  // program starts a thread.
  ::setenv("TMPDIR", home->temporary().c_str(), 1);
  // On a terminal the app's log goes to a file in the home unless
  // --verbose: the person sees only what the job itself says.
  zorb::tools::setPersonMessages(zorb::tools::sendLogToFileOnTerminal(*home, line.verbose));
  zorb::root::registerCardKinds();
  zorb::tools::useBundledCompanionPictures();
  // `zorb voice --png DIR`: the voice scene's states.
  if (line.job == CommandLine::Job::voiceScreens) {
    return zorb::tools::runVoiceScreens(*home, *line.voiceScreensDir);
  }
  if (line.clipSharePath) {
    auto clip = zorb::tools::runCompanionClip(
        {*line.clipSharePath, line.companionClipAudio, std::nullopt, true, line.clipUserAudio, line.clipTrim,
         line.clipUncaptioned});
    if (!clip) return fail(clip.error());
    std::printf("clip: %s (%.1f s of speech, %s)\n", clip->path.c_str(), clip->speechSeconds,
                clip->captioned ? "captioned" : "without captions");
    std::printf("clip length: %.3f s of a %.3f s review\n", clip->clipSeconds, clip->reviewSeconds);
    for (const auto& text : clip->heard) std::printf("heard: %s\n", text.c_str());
    for (const auto& caption : clip->captions) {
      std::printf("caption: frames %d-%d: %s\n", caption.firstFrame, caption.lastFrame, caption.text.c_str());
    }
    return 0;
  }
  if (line.companionScreensDir) {
    auto fonts = zorb::ui::FreeTypeTextMeasurer::create();
    if (!fonts) return fail(fonts.error());
    auto files = zorb::tools::writeCompanionScreens(*line.companionScreensDir, **fonts);
    if (!files) return fail(files.error());
    for (const auto& file : *files) std::printf("%s\n", file.c_str());
    return 0;
  }
  if (line.companionClipPath) {
    auto clip = zorb::tools::runCompanionClip({*line.companionClipPath, line.companionClipAudio, line.pngPath});
    if (!clip) return fail(clip.error());
    std::printf("companion clip: %s (%.1f s of speech)\n", clip->path.c_str(), clip->speechSeconds);
    return 0;
  }
  // The chat job with no prompt reads it from standard input when that is
  // not a terminal (`echo hi | zorb`); an empty one sends the default
  // prompt. On a terminal it holds a conversation instead. (The companion
  // jobs, which run as the chat job's kind, read nothing.)
  if (line.job == CommandLine::Job::chat && !line.companionId && !line.prompt && !::isatty(STDIN_FILENO)) {
    std::optional<std::string> piped = readStandardInput("the prompt", 1024 * 1024);
    if (!piped) return usage("the prompt on standard input is longer than 1 MiB");
    if (!piped->empty()) {
      if (!zorb::foundation::isValidUtf8(*piped)) return usage("the prompt on standard input is not valid UTF-8");
      line.prompt = std::move(*piped);
    }
  }
  std::optional<std::string> token;
  if (line.signInWithGoogle) {
    token = googleIdToken();
    if (!token) {
      return usage("--sign-in-google reads the ID token from $ZORB_GOOGLE_ID_TOKEN or standard input; "
                   "neither had one");
    }
  }

  // "--open-url -" reads the link from standard input: a share hand-off
  // carries whole pictures, longer than one program argument may be.
  if (line.openURL && *line.openURL == "-") {
    line.openURL = readStandardInput("the link", 64 * 1024 * 1024);
    if (!line.openURL) return usage("the link on standard input is longer than 64 MiB");
    if (line.openURL->empty()) return usage("--open-url - read no link from standard input");
  }

  // A notification file that does not read is a usage error naming it.
  std::optional<zorb::foundation::Json> notification;
  if (line.notificationFile) {
    auto read = zorb::tools::readNotificationFile(*line.notificationFile);
    if (!read) return usage(read.error().message());
    notification = std::move(*read);
  }

  // A link, or an intent that asks nothing, goes to the app already running
  // with this home when there is one.
  if (line.job == CommandLine::Job::open && !line.keepRunning && !line.pngPath && !line.universalLink &&
      !line.notificationFile && (line.openURL ? !line.intent : line.intent && *line.intent != "ask")) {
    auto forwarded = zorb::tools::forwardToRunningApp(*home, line);
    if (!forwarded) return fail(forwarded.error());
    if (*forwarded) {
      const std::string what = line.openURL ? (line.openURL->size() <= 1024 ? "opened URL " + *line.openURL
                                                                            : "opened URL of " + std::to_string(line.openURL->size()) + " bytes")
                                            : "intent " + *line.intent;
      std::printf("forwarded: %s\n", what.c_str());
      return 0;
    }
  }

  // A backend that cannot be reached is one line naming it, before the app
  // starts and retries. The image job names its failures as its own.
  const bool imagine = line.job == CommandLine::Job::imagine;
  const char* job = imagine ? "imagine: " : "";
  if (const auto& backend = imagine ? line.imagine.backend : line.backend) {
    if (auto reached = zorb::tools::reachBackend(*backend); !reached) {
      std::fprintf(zorb::tools::personMessages(), "zorb: %s%s\n", job, reached.error().message().c_str());
      return 1;
    }
  }
  auto defaults = openStoredSettings(*home);
  if (!defaults) {
    std::fprintf(zorb::tools::personMessages(), "zorb: %s%s\n", job, defaults.error().describe().c_str());
    return 1;
  }

  zorb::runtime::MainLoop loop;
  zorb::ui::UiThread::bindToCurrentThread();
  // Web pages run on WebKit, started (with a virtual display when none is
  // set) only once a web view is made.
  zorb::ui::WebView::setEngineFactory(zorb::webkit::WebKitEngineHost::lazyEngineFactory(
      loop, [](const zorb::Error& error) {
        std::fprintf(zorb::tools::personMessages(), "zorb: web pages are not drawn: %s\n", error.describe().c_str());
      }));
  // The fonts the app's window measures with; without them only the start-up
  // job runs (it draws nothing unless asked to).
  auto fonts = zorb::ui::FreeTypeTextMeasurer::create();
  if (!fonts && line.job != CommandLine::Job::open) return fail(fonts.error());
  int status = 0;
  loop.async([&] {
    // A status line for the person.
    if (line.job != CommandLine::Job::open && line.job != CommandLine::Job::dictate && !imagine) {
      std::fprintf(zorb::tools::personMessages(), "zorb: ready, home %s\n", home->root().c_str());
    }
    startJob({.loop = loop,
              .home = *home,
              .defaults = **defaults,
              .line = line,
              .fonts = fonts ? fonts->get() : nullptr,
              .googleIdToken = token,
              .notification = notification,
              .done =
                  [&](int s) {
                    status = s;
                    loop.stop();
                  }});
  });
  loop.run();
  return status;
}
