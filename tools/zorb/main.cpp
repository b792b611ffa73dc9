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
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/foundation/app_home.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/ui_thread.h"
#include "tools/cli/nearest_names.h"
#include "app/root/driver.h"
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

// The command's field, when its struct has one: its prompt, its --backend.
template <class Command>
std::optional<std::string>* promptOf(Command& command) {
  if constexpr (requires { command.prompt; }) {
    if constexpr (std::is_same_v<decltype(command.prompt), std::optional<std::string>>) return &command.prompt;
  }
  return nullptr;
}
template <class Command>
const std::optional<zorb::tools::BackendOrigin>* backendOf(const Command& command) {
  if constexpr (requires { command.backend; }) return &command.backend;
  return nullptr;
}
template <class Command>
bool signsInWithGoogle(const Command& command) {
  if constexpr (requires { command.signInWithGoogle; }) return command.signInWithGoogle;
  return false;
}

// `zorb screens`, `zorb gallery` and `zorb toolbar`: screens drawn to PNG
// files, the gallery's in worker processes when there are several.
zorb::tools::ScreenRequest screenRequest(zorb::tools::JobStart& start, std::optional<zorb::tools::BackendOrigin> backend) {
  zorb::tools::ScreenRequest request;
  request.name = "start";
  request.backend = std::move(backend);
  request.home = &start.home;
  request.fonts = start.fonts;
  return request;
}

// Says how many pictures went where, or fails.
auto picturesWritten(std::function<void(int)> done, std::string what) {
  return [done, what](zorb::Result<std::size_t> count) {
    if (!count) return done(fail(count.error()));
    std::printf("zorb: %zu %s\n", *count, what.c_str());
    done(0);
  };
}

void startScreenJob(zorb::tools::JobStart start, const zorb::tools::ScreenCommand& command) {
  zorb::tools::ScreenRequest request = screenRequest(start, command.backend);
  request.name = command.screen;
  request.look = zorb::tools::lookOf(command.look);
  request.prompt = command.prompt.value_or("");
  request.attach = command.attach;
  request.longTurns = command.longTurns;
  zorb::tools::drawScreen(start.loop, zorb::tools::screenScenes(), std::move(request), command.pngPath,
                          [done = std::move(start.done), path = command.pngPath](zorb::Result<void> drawn) {
                            if (!drawn) return done(fail(drawn.error()));
                            std::printf("zorb: screen written to %s\n", path.c_str());
                            done(0);
                          });
}

void startToolbarJob(zorb::tools::JobStart start, const zorb::tools::ToolbarCommand& command) {
  zorb::tools::drawSceneGallery(
      start.loop, zorb::tools::toolbarScene(), screenRequest(start, command.backend), command.directory,
      picturesWritten(start.done, "toolbar pictures written to " + command.directory + ", listed in index.html"));
}

void startGalleryJob(zorb::tools::JobStart start, const zorb::tools::GalleryCommand& command, bool verbose) {
  auto done = std::move(start.done);
  const std::string& gallery = command.directory;
  if (command.part) {
    const zorb::tools::GalleryPart part{command.part->first, command.part->second};
    return zorb::tools::drawGalleryPart(
        start.loop, zorb::tools::screenScenes(), screenRequest(start, command.backend), gallery, part,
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
                                    .backend = command.backend,
                                    .verbose = verbose};
    if (noProgram) return done(fail(zorb::Error("gallery", "cannot find this program: " + noProgram.message())));
    return picturesWritten(done, listed)(zorb::tools::drawGalleryWithWorkers(run));
  }
  zorb::tools::drawGallery(start.loop, zorb::tools::screenScenes(), screenRequest(start, command.backend), gallery,
                           picturesWritten(done, listed));
}

// The job the command line names, on the app.
void startJob(zorb::tools::JobStart start, const zorb::tools::CommandLine& line) {
  using namespace zorb::tools;
  std::visit(
      [&]<class Command>(const Command& command) {
        if constexpr (std::is_same_v<Command, ChatCommand>) return startChatJob(std::move(start), command);
        if constexpr (std::is_same_v<Command, SessionCommand>) return startSessionJob(std::move(start), command);
        if constexpr (std::is_same_v<Command, SignOutCommand>) return startSignOutJob(std::move(start));
        if constexpr (std::is_same_v<Command, SignInCommand>) return startSignInJob(std::move(start), command);
        if constexpr (std::is_same_v<Command, SidebarCommand>) return startSidebarJob(std::move(start), command);
        if constexpr (std::is_same_v<Command, ReportCommand>) return startReportIssueJob(std::move(start), command);
        if constexpr (std::is_same_v<Command, CardsCommand>) return startCardsJob(std::move(start), command);
        if constexpr (std::is_same_v<Command, ScreenCommand>) return startScreenJob(std::move(start), command);
        if constexpr (std::is_same_v<Command, GalleryCommand>) {
          return startGalleryJob(std::move(start), command, line.verbose);
        }
        if constexpr (std::is_same_v<Command, ToolbarCommand>) return startToolbarJob(std::move(start), command);
        if constexpr (std::is_same_v<Command, DictateCommand>) return startDictateJob(std::move(start), command);
        if constexpr (std::is_same_v<Command, VoiceCommand>) return startVoiceJob(std::move(start), command);
        if constexpr (std::is_same_v<Command, ImagineJobOptions>) return startImagineJob(std::move(start), command);
        if constexpr (std::is_same_v<Command, CompanionCommand>) return startCompanionJob(std::move(start), command);
        if constexpr (std::is_same_v<Command, OpenCommand>) return startAppJob(std::move(start), command);
        if constexpr (std::is_same_v<Command, WindowCommand>) return startWindowJob(std::move(start), command);
        // The others run before the app starts.
        start.done(0);
      },
      line.command);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zorb::tools;
  // The app's heap, as its process keeps it (root::prepareProcessHeap),
  // before any job draws or starts a thread.
  zorb::root::prepareProcessHeap();
  const std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  usageLine = zorb::tools::usagePointer(arguments);
  zorb::Result<CommandLine> parsed = zorb::tools::parseCommandLine(arguments);
  if (!parsed) return usage(parsed.error().message());
  CommandLine line = std::move(*parsed);
  Command& command = line.command;
  if (const auto* help = std::get_if<HelpCommand>(&command)) {
    std::fputs(help->text.c_str(), stdout);
    return 0;
  }
  if (std::holds_alternative<ScreenListCommand>(command)) {
    for (const std::string& name : zorb::tools::screenNames(zorb::tools::screenScenes())) {
      std::printf("%s\n", name.c_str());
    }
    return 0;
  }
  // A screen is named right before anything starts.
  if (const auto* drawn = std::get_if<ScreenCommand>(&command)) {
    const std::vector<std::string> names = zorb::tools::screenNames(zorb::tools::screenScenes());
    if (std::find(names.begin(), names.end(), drawn->screen) == names.end()) {
      const std::vector<std::string> nearest = zorb::cli::nearestNames(drawn->screen, names);
      std::string near;
      for (const std::string& name : nearest) near += (near.empty() ? "" : ", ") + name;
      return usage("no screen called " + drawn->screen +
                   (nearest.empty() ? "; 'zorb screens --list' names them all" : "; did you mean " + near + "?"));
    }
  }
  // "-" as the prompt reads it from standard input, to its end.
  std::optional<std::string>* prompt = std::visit([](auto& c) { return promptOf(c); }, command);
  if (prompt && *prompt && **prompt == "-") {
    *prompt = readStandardInput("the prompt", 1024 * 1024);
    if (!*prompt) return usage("the prompt on standard input is longer than 1 MiB");
    if ((*prompt)->empty()) return usage("standard input held no prompt");
    if (!zorb::foundation::isValidUtf8(**prompt)) return usage("the prompt on standard input is not valid UTF-8");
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
  zorb::root::useBundledCompanionPictures();
  // `zorb voice --png DIR`: the voice scene's states.
  if (const auto* screens = std::get_if<VoiceScreensCommand>(&command)) {
    return zorb::tools::runVoiceScreens(*home, screens->directory);
  }
  if (const auto* share = std::get_if<ClipShareCommand>(&command)) {
    auto clip = zorb::tools::runCompanionClip(
        {share->out, share->audio, std::nullopt, true, share->userAudio, share->trim, share->uncaptioned});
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
  if (const auto* screens = std::get_if<CompanionScreensCommand>(&command)) {
    auto fonts = zorb::ui::FreeTypeTextMeasurer::create();
    if (!fonts) return fail(fonts.error());
    auto files = zorb::tools::writeCompanionScreens(screens->directory, **fonts);
    if (!files) return fail(files.error());
    for (const auto& file : *files) std::printf("%s\n", file.c_str());
    return 0;
  }
  if (const auto* companionClip = std::get_if<CompanionClipCommand>(&command)) {
    auto clip = zorb::tools::runCompanionClip({companionClip->out, companionClip->audio, companionClip->pngPath});
    if (!clip) return fail(clip.error());
    std::printf("companion clip: %s (%.1f s of speech)\n", clip->path.c_str(), clip->speechSeconds);
    return 0;
  }
  // The chat job with no prompt reads it from standard input when that is
  // not a terminal (`echo hi | zorb`); an empty one sends the default
  // prompt. On a terminal it holds a conversation instead.
  auto* chat = std::get_if<ChatCommand>(&command);
  if (chat && !chat->prompt && !::isatty(STDIN_FILENO)) {
    std::optional<std::string> piped = readStandardInput("the prompt", 1024 * 1024);
    if (!piped) return usage("the prompt on standard input is longer than 1 MiB");
    if (!piped->empty()) {
      if (!zorb::foundation::isValidUtf8(*piped)) return usage("the prompt on standard input is not valid UTF-8");
      chat->prompt = std::move(*piped);
    }
  }
  std::optional<std::string> token;
  if (std::visit([](const auto& c) { return signsInWithGoogle(c); }, command)) {
    token = googleIdToken();
    if (!token) {
      return usage("--sign-in-google reads the ID token from $ZORB_GOOGLE_ID_TOKEN or standard input; "
                   "neither had one");
    }
  }

  // "--open-url -" reads the link from standard input: a share hand-off
  // carries whole pictures, longer than one program argument may be.
  auto* open = std::get_if<OpenCommand>(&command);
  if (open && open->openURL && *open->openURL == "-") {
    open->openURL = readStandardInput("the link", 64 * 1024 * 1024);
    if (!open->openURL) return usage("the link on standard input is longer than 64 MiB");
    if (open->openURL->empty()) return usage("--open-url - read no link from standard input");
  }

  // A notification file that does not read is a usage error naming it.
  std::optional<zorb::foundation::Json> notification;
  if (open && open->notificationFile) {
    auto read = zorb::tools::readNotificationFile(*open->notificationFile);
    if (!read) return usage(read.error().message());
    notification = std::move(*read);
  }

  // A link, or an intent that asks nothing, goes to the app already running
  // with this home when there is one.
  if (open && !open->keepRunning && !open->pngPath && !open->universalLink && !open->notificationFile &&
      (open->openURL ? !open->intent : open->intent && *open->intent != "ask")) {
    auto forwarded = zorb::tools::forwardToRunningApp(*home, *open);
    if (!forwarded) return fail(forwarded.error());
    if (*forwarded) {
      const std::string what = open->openURL ? (open->openURL->size() <= 1024 ? "opened URL " + *open->openURL
                                                                              : "opened URL of " + std::to_string(open->openURL->size()) + " bytes")
                                             : "intent " + *open->intent;
      std::printf("forwarded: %s\n", what.c_str());
      return 0;
    }
  }

  // A backend that cannot be reached is one line naming it, before the app
  // starts and retries. The image job names its failures as its own.
  const bool imagine = std::holds_alternative<ImagineJobOptions>(command);
  const char* job = imagine ? "imagine: " : "";
  const auto* backend = std::visit([](const auto& c) { return backendOf(c); }, command);
  if (backend && *backend) {
    if (auto reached = zorb::tools::reachBackend(**backend); !reached) {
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
  zorb::root::prepareProcess(loop, {.pagesNotDrawn = [](const zorb::Error& error) {
    std::fprintf(zorb::tools::personMessages(), "zorb: web pages are not drawn: %s\n", error.describe().c_str());
  }});
  // The fonts the app's window measures with; without them only the start-up
  // job runs (it draws nothing unless asked to).
  auto fonts = zorb::ui::FreeTypeTextMeasurer::create();
  if (!fonts && !open) return fail(fonts.error());
  int status = 0;
  loop.async([&] {
    // A status line for the person.
    if (!open && !std::holds_alternative<DictateCommand>(command) && !imagine) {
      std::fprintf(zorb::tools::personMessages(), "zorb: ready, home %s\n", home->root().c_str());
    }
    startJob({.loop = loop,
              .home = *home,
              .defaults = **defaults,
              .fonts = fonts ? fonts->get() : nullptr,
              .googleIdToken = token,
              .notification = notification,
              .done =
                  [&](int s) {
                    status = s;
                    loop.stop();
                  }},
             line);
  });
  loop.run();
  return status;
}
