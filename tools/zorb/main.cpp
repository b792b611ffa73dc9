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
#include "app/root/card_kinds.h"
#include "tools/zorb/app_job.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/backend_reach.h"
#include "app/root/card_kinds.h"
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

// Standard input to its end; none when it is longer than `limit`. A short
// read is its end: on a terminal, Ctrl-D ends it once, and a read after it
// would wait for more.
std::optional<std::string> readStandardInput(std::size_t limit) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
    if (text.size() + got > limit) return std::nullopt;
    text.append(buffer, got);
    if (got < sizeof buffer) return text;
  }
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

// The image job: its failures are named as its own.
int runImagine(const zorb::foundation::AppHome& home, const zorb::tools::ImagineJobOptions& options) {
  auto failImagine = [](const std::string& what) { return zorb::tools::failJob("imagine", what); };
  // A backend that cannot be reached is one line naming it.
  if (options.backend) {
    if (auto reached = zorb::tools::reachBackend(*options.backend); !reached) {
      return failImagine(reached.error().message());
    }
  }
  zorb::foundation::UserDefaultsOptions settings;
  settings.onError = [](const zorb::Error& error) {
    std::fprintf(zorb::tools::personMessages(), "zorb: settings: %s\n", error.describe().c_str());
  };
  auto defaults = zorb::foundation::UserDefaults::open(home.documents() / "settings.json", settings);
  if (!defaults) return failImagine(defaults.error().describe());
  zorb::runtime::MainLoop loop;
  int status = 0;
  loop.async([&] {
    zorb::tools::startImagineJob(loop, home, **defaults, options, [&](int s) {
      status = s;
      loop.stop();
    });
  });
  loop.run();
  return status;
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
      const std::vector<std::string> nearest = zorb::tools::nearestNames(*line.screen, names);
      std::string near;
      for (const std::string& name : nearest) near += (near.empty() ? "" : ", ") + name;
      return usage("no screen called " + *line.screen +
                   (nearest.empty() ? "; 'zorb screens --list' names them all" : "; did you mean " + near + "?"));
    }
  }
  // "-" as the prompt reads it from standard input, to its end.
  if (line.prompt && *line.prompt == "-") {
    sayWhatIsRead("the prompt", "Ctrl-D to end");
    constexpr std::size_t kMaxPrompt = 1024 * 1024;
    std::optional<std::string> read = readStandardInput(kMaxPrompt);
    if (!read) return usage("the prompt on standard input is longer than 1 MiB");
    std::string prompt = std::move(*read);
    while (!prompt.empty() && (prompt.back() == '\n' || prompt.back() == '\r')) prompt.pop_back();
    if (prompt.empty()) return usage("standard input held no prompt");
    if (!zorb::foundation::isValidUtf8(prompt)) return usage("the prompt on standard input is not valid UTF-8");
    line.prompt = std::move(prompt);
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
  // `zorb imagine PROMPT --out DIR ...`: the image job on a main loop of its own.
  if (line.job == CommandLine::Job::imagine) return runImagine(*home, line.imagine);
  zorb::root::registerCardKinds();
  zorb::tools::useBundledCompanionPictures();
  // `zorb voice --png DIR`: the voice scene's states.
  if (line.job == CommandLine::Job::voiceScreens) {
    const char* words[] = {"--png", line.voiceScreensDir->c_str()};
    return zorb::tools::runVoiceCommand(words);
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
    sayWhatIsRead("the link", "Ctrl-D to end");
    constexpr std::size_t kMaxOpenedLink = 64 * 1024 * 1024;
    std::optional<std::string> read = readStandardInput(kMaxOpenedLink);
    if (!read) return usage("the link on standard input is longer than 64 MiB");
    std::string link = std::move(*read);
    while (!link.empty() && (link.back() == '\n' || link.back() == '\r')) link.pop_back();
    if (link.empty()) return usage("--open-url - read no link from standard input");
    line.openURL = std::move(link);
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
    zorb::tools::AppJobOptions handed;
    handed.openURL = line.openURL;
    handed.intent = line.intent;
    auto forwarded = zorb::tools::forwardToRunningApp(*home, handed);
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
  // starts and retries.
  if (line.backend) {
    if (auto reached = zorb::tools::reachBackend(*line.backend); !reached) {
      std::fprintf(zorb::tools::personMessages(), "zorb: %s\n", reached.error().message().c_str());
      return 1;
    }
  }

  zorb::foundation::UserDefaultsOptions options;
  options.onError = [](const zorb::Error& error) {
    std::fprintf(zorb::tools::personMessages(), "zorb: settings: %s\n", error.describe().c_str());
  };
  auto defaults = zorb::foundation::UserDefaults::open(home->documents() / "settings.json", options);
  if (!defaults) return fail(defaults.error());

  zorb::runtime::MainLoop loop;
  zorb::ui::UiThread::bindToCurrentThread();
  // Web pages run on WebKit, started (with a virtual display when none is
  // set) only once a web view is made.
  zorb::ui::WebView::setEngineFactory(zorb::webkit::WebKitEngineHost::lazyEngineFactory(
      loop, [](const zorb::Error& error) {
        std::fprintf(zorb::tools::personMessages(), "zorb: web pages are not drawn: %s\n", error.describe().c_str());
      }));
  int status = 0;
  std::unique_ptr<zorb::ui::FreeTypeTextMeasurer> fonts;
  loop.async([&] {
    // A status line for the person.
    if (line.job != CommandLine::Job::open && line.job != CommandLine::Job::dictate) {
      std::fprintf(zorb::tools::personMessages(), "zorb: ready, home %s\n", home->root().c_str());
    }
    auto finish = [&](int s) {
      status = s;
      loop.stop();
    };
    if (line.companionId) {
      return zorb::tools::startCompanionJob(
          loop, *home, **defaults,
          {*line.companionId, line.companionSay, line.companionSilence, line.pngPath, line.dark, line.size}, finish);
    }
    switch (line.job) {
      case CommandLine::Job::session:
      case CommandLine::Job::signOut: {
        auto made = zorb::ui::FreeTypeTextMeasurer::create();
        if (!made) return finish(fail(made.error()));
        fonts = std::move(*made);
        zorb::tools::SessionJobOptions session;
        session.backend = line.backend;
        session.googleIdToken = token;
        session.signOut = line.job == CommandLine::Job::signOut;
        session.fonts = fonts.get();
        return zorb::tools::startSessionJob(loop, *home, **defaults, std::move(session), finish);
      }
      case CommandLine::Job::sidebar: {
        zorb::tools::SidebarJobOptions sidebar;
        sidebar.backend = line.backend;
        sidebar.googleIdToken = token;
        sidebar.search = line.sidebarSearch;
        sidebar.seedConversations = line.seedConversations;
        sidebar.pngPath = line.pngPath;
        sidebar.dark = line.dark;
        if (line.size) sidebar.size = *line.size;
        auto made = zorb::ui::FreeTypeTextMeasurer::create();
        if (!made) return finish(fail(made.error()));
        fonts = std::move(*made);
        sidebar.fonts = fonts.get();
        return zorb::tools::startSidebarJob(loop, *home, **defaults, std::move(sidebar), finish);
      }
      case CommandLine::Job::signIn: {
        auto made = zorb::ui::FreeTypeTextMeasurer::create();
        if (!made) return finish(fail(made.error()));
        fonts = std::move(*made);
        zorb::tools::SignInJobOptions signIn;
        signIn.skip = line.skip;
        signIn.email = line.signInEmail;
        signIn.fonts = fonts.get();
        return zorb::tools::startSignInJob(loop, *home, **defaults, std::move(signIn), finish);
      }
      case CommandLine::Job::chat: {
        auto made = zorb::ui::FreeTypeTextMeasurer::create();
        if (!made) return finish(fail(made.error()));
        fonts = std::move(*made);
        zorb::tools::ChatJobOptions chat;
        chat.fonts = fonts.get();
        chat.backend = line.backend;
        chat.prompt = line.prompt;
        chat.readAloudWav = line.readAloudWav;
        chat.model = line.model;
        chat.conversationId = line.conversationId;
        chat.json = line.json;
        // A terminal with no prompt holds a conversation.
        chat.interactive = !line.prompt && !line.json && !line.readAloudWav && ::isatty(STDIN_FILENO) &&
                           ::isatty(STDOUT_FILENO);
        return zorb::tools::startChatJob(loop, *home, **defaults, std::move(chat), finish);
      }
      case CommandLine::Job::png:
      case CommandLine::Job::pngGallery:
      case CommandLine::Job::pngToolbar: {
        auto made = zorb::ui::FreeTypeTextMeasurer::create();
        if (!made) {
          status = fail(made.error());
          break;
        }
        fonts = std::move(made.value());
        zorb::tools::ScreenRequest request;
        request.name = line.screen.value_or("start");
        request.look.dark = line.dark;
        if (line.size) request.look.size = {line.size->first, line.size->second};
        request.prompt = line.prompt.value_or("");
        request.attach = line.attach;
        request.backend = line.backend;
        request.longTurns = line.longTurns.value_or(0);
        request.home = &*home;
        request.fonts = fonts.get();
        if (line.job == CommandLine::Job::png) {
          return zorb::tools::drawScreen(
              loop, zorb::tools::screenScenes(), std::move(request), *line.pngPath,
              [finish, path = *line.pngPath](zorb::Result<void> written) {
                if (!written) return finish(fail(written.error()));
                std::printf("zorb: screen written to %s\n", path.c_str());
                finish(0);
              });
        }
        if (line.job == CommandLine::Job::pngToolbar) {
          return zorb::tools::drawSceneGallery(loop, zorb::tools::toolbarScene(), std::move(request),
                                               *line.galleryDirectory, [finish, &line](zorb::Result<std::size_t> written) {
                                                 if (!written) return finish(fail(written.error()));
                                                 std::printf("zorb: %zu toolbar pictures written to %s, listed in index.html\n",
                                                             *written, line.galleryDirectory->c_str());
                                                 finish(0);
                                               });
        }
        if (line.galleryPart) {
          const zorb::tools::GalleryPart part{line.galleryPart->first, line.galleryPart->second};
          return zorb::tools::drawGalleryPart(loop, zorb::tools::screenScenes(), std::move(request),
                                              *line.galleryDirectory, part, [finish, part](zorb::Result<std::size_t> written) {
                                                if (!written) return finish(fail(written.error()));
                                                std::printf("zorb: part %d/%d: %zu pictures written\n", part.index,
                                                            part.count, *written);
                                                finish(0);
                                              });
        }
        if (const int workers = zorb::tools::galleryWorkerCount(); workers > 1) {
          std::error_code noProgram;
          zorb::tools::GalleryWorkers run{.program = std::filesystem::read_symlink("/proc/self/exe", noProgram),
                                          .directory = *line.galleryDirectory,
                                          .homes = home->temporary() / "gallery-workers",
                                          .count = workers,
                                          .backend = line.backend,
                                          .verbose = line.verbose};
          if (noProgram) {
            status = fail(zorb::Error("gallery", "cannot find this program: " + noProgram.message()));
            break;
          }
          zorb::Result<std::size_t> written = zorb::tools::drawGalleryWithWorkers(run);
          if (!written) {
            status = fail(written.error());
            break;
          }
          std::printf("zorb: %zu screens written to %s, listed in index.html\n", *written,
                      line.galleryDirectory->c_str());
          status = 0;
          break;
        }
        return zorb::tools::drawGallery(loop, zorb::tools::screenScenes(), std::move(request),
                                        *line.galleryDirectory, [finish, &line](zorb::Result<std::size_t> written) {
                                          if (!written) return finish(fail(written.error()));
                                          std::printf("zorb: %zu screens written to %s, listed in index.html\n",
                                                      *written, line.galleryDirectory->c_str());
                                          finish(0);
                                        });
      }
      case CommandLine::Job::cardsPng: {
        auto made = zorb::ui::FreeTypeTextMeasurer::create();
        if (!made) {
          status = fail(made.error());
          break;
        }
        fonts = std::move(made.value());
        zorb::tools::CardsJobOptions cardsJob;
        cardsJob.backend = line.backend;
        if (line.prompt) cardsJob.prompt = *line.prompt;
        cardsJob.directory = *line.cardsDirectory;
        cardsJob.fonts = fonts.get();
        return zorb::tools::startCardsJob(loop, *home, **defaults, std::move(cardsJob), finish);
      }
      case CommandLine::Job::reportIssue: {
        auto made = zorb::ui::FreeTypeTextMeasurer::create();
        if (!made) return finish(fail(made.error()));
        fonts = std::move(*made);
        zorb::tools::ReportIssueJobOptions reportJob;
        reportJob.backend = line.backend;
        if (line.prompt) reportJob.prompt = *line.prompt;
        reportJob.text = *line.reportText;
        reportJob.fonts = fonts.get();
        return zorb::tools::startReportIssueJob(loop, *home, **defaults, std::move(reportJob), finish);
      }
      case CommandLine::Job::voice: {
        zorb::tools::VoiceJobOptions voice;
        voice.backend = line.backend;
        voice.voiceUrl = line.voiceUrl;
        voice.inputWav = line.voiceInputWav;
        voice.camera = line.voiceCamera;
        voice.text = line.voiceText;
        voice.outputWav = *line.voiceOutputWav;
        auto made = zorb::ui::FreeTypeTextMeasurer::create();
        if (!made) return finish(fail(made.error()));
        fonts = std::move(*made);
        voice.fonts = fonts.get();
        return zorb::tools::startVoiceJob(loop, *home, **defaults, std::move(voice), finish);
      }
      case CommandLine::Job::open: {
        zorb::tools::AppJobOptions app;
        app.backend = line.backend;
        app.openURL = line.openURL;
        app.universalLink = line.universalLink;
        app.notification = notification;
        app.intent = line.intent;
        app.pngPath = line.pngPath;
        app.keepRunning = line.keepRunning;
        app.look.dark = line.dark;
        if (line.size) app.look.size = {line.size->first, line.size->second};
        auto made = zorb::ui::FreeTypeTextMeasurer::create();
        if (made) fonts = std::move(made.value());
        app.fonts = fonts.get();
        return zorb::tools::startAppJob(loop, *home, **defaults, std::move(app), finish);
      }
      case CommandLine::Job::dictate: {
        auto made = zorb::ui::FreeTypeTextMeasurer::create();
        if (!made) return finish(fail(made.error()));
        fonts = std::move(*made);
        return zorb::tools::startDictateJob(loop, *home, **defaults, {*line.dictationWav, fonts.get()}, finish);
      }
      case CommandLine::Job::help:
      case CommandLine::Job::version:
      case CommandLine::Job::imagine:
      case CommandLine::Job::voiceScreens:
        break;
    }
    loop.stop();
  });
  loop.run();
  return status;
}
