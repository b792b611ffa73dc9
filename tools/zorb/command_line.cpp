#include "tools/zorb/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <string>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include <CLI/CLI.hpp>

#include "platform/foundation/percent_encoding.h"
#include "tools/cli/nearest_names.h"
#include "tools/cli/program_options.h"

namespace zorb::tools {

namespace {

using Job = CommandLine::Job;

Error usageError(std::string message) { return Error("usage", std::move(message)); }

// The whole of `text` as a number, nothing before or after it.
template <class Number>
std::optional<Number> wholeNumber(std::string_view text) {
  Number value{};
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  if constexpr (std::is_floating_point_v<Number>) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

// "A<separator>B", both whole numbers that `fits` takes.
template <class Number, class Fits>
std::optional<std::pair<Number, Number>> numberPair(std::string_view text, char separator, Fits fits) {
  const auto at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  auto a = wholeNumber<Number>(text.substr(0, at));
  auto b = wholeNumber<Number>(text.substr(at + 1));
  if (!a || !b || !fits(*a, *b)) return std::nullopt;
  return std::pair{*a, *b};
}

// "FROM:TO" in seconds, FROM < TO: both from the review's start (0 <= FROM),
// or, FROM negative, both from the end of the review's last words ("-6.5:-3",
// "-2:0.5").
std::optional<std::pair<double, double>> parseTrim(std::string_view text) {
  return numberPair<double>(text, ':', [](double from, double to) { return from < to; });
}

// "WIDTHxHEIGHT" in points, each from 1 to 10000.
std::optional<std::pair<double, double>> parseSize(std::string_view text) {
  return numberPair<double>(text, 'x',
                            [](double w, double h) { return w >= 1 && h >= 1 && w <= 10000 && h <= 10000; });
}

// "K/N" with 0 <= K < N <= 64.
std::optional<std::pair<int, int>> parsePart(std::string_view text) {
  return numberPair<int>(text, '/', [](int k, int n) { return n >= 1 && n <= 64 && k >= 0 && k < n; });
}

// A count from `least` to `most`.
std::optional<int> parseCount(std::string_view text, int least, int most) {
  auto n = wholeNumber<int>(text);
  if (!n || *n < least || *n > most) return std::nullopt;
  return n;
}

// What is wrong with an option's value, or nothing.
using Check = std::optional<std::string> (*)(const std::string& value);

// "a, b or c".
std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  }
  return text;
}

// The options as the checks take them: the job each names, where its value
// is kept (once checked) or the flag it sets. A command's positional is taken
// as the option of its job ("--cards-png" for `zorb cards DIR`), and a command
// without one as its job option alone ("--session"). Options taken apart
// further are read in takeComposite.
struct OptionRule {
  const char* name;
  const char* valueName = nullptr;  // none: a flag
  std::optional<Job> job;
  std::optional<std::string> CommandLine::*value = nullptr;
  bool CommandLine::*flag = nullptr;
  Check check = nullptr;
  bool once = false;
  // The values it takes, in any letter case with `anyCase`.
  std::vector<std::string> oneOf = {};
  bool anyCase = false;
  // What it takes in UTF-8 ("text", "a link").
  const char* utf8 = nullptr;
};

const OptionRule kOptionRules[] = {
    {.name = "--session", .job = Job::session},
    {.name = "--sign-out", .job = Job::signOut},
    {.name = "--sign-in", .job = Job::signIn},
    {.name = "--skip", .flag = &CommandLine::skip},
    {.name = "--sign-in-email", .valueName = "ADDRESS", .value = &CommandLine::signInEmail,
     .check = [](const std::string& v) -> std::optional<std::string> {
       if (v.find('@') != std::string::npos) return std::nullopt;
       return "--sign-in-email takes an e-mail address, not " + v;
     }},
    {.name = "--sign-in-google", .flag = &CommandLine::signInWithGoogle},
    {.name = "--seed-conversations", .valueName = "N"},
    {.name = "--sidebar", .job = Job::sidebar},
    {.name = "--search", .valueName = "TEXT", .value = &CommandLine::sidebarSearch, .utf8 = "text"},
    {.name = "--report-issue", .valueName = "TEXT", .job = Job::reportIssue, .value = &CommandLine::reportText},
    {.name = "--cards-png", .valueName = "DIR", .job = Job::cardsPng, .value = &CommandLine::cardsDirectory},
    {.name = "--png", .valueName = "FILE", .job = Job::png, .value = &CommandLine::pngPath},
    {.name = "--screen", .valueName = "NAME", .value = &CommandLine::screen},
    {.name = "--dark", .flag = &CommandLine::dark},
    {.name = "--size", .valueName = "WxH"},
    {.name = "--attach", .valueName = "PATH", .value = &CommandLine::attach},
    {.name = "--long", .valueName = "N"},
    {.name = "--page", .valueName = "PAGE", .value = &CommandLine::page, .oneOf = {"sidebar", "ask", "lumora", "companions"}},
    {.name = "--panel", .flag = &CommandLine::panel},
    {.name = "--png-gallery", .valueName = "DIR", .job = Job::pngGallery, .value = &CommandLine::galleryDirectory},
    {.name = "--gallery-part", .valueName = "K/N"},
    {.name = "--png-toolbar", .valueName = "DIR", .job = Job::pngToolbar, .value = &CommandLine::galleryDirectory},
    {.name = "--dictate", .valueName = "WAV", .job = Job::dictate, .value = &CommandLine::dictationWav},
    {.name = "--voice", .job = Job::voice},
    {.name = "--input", .valueName = "WAV", .value = &CommandLine::voiceInputWav},
    {.name = "--text", .valueName = "TEXT", .value = &CommandLine::voiceText},
    {.name = "--output", .valueName = "WAV", .value = &CommandLine::voiceOutputWav},
    {.name = "--camera", .valueName = "SOURCE", .value = &CommandLine::voiceCamera},
    {.name = "--voice-url", .valueName = "WSURL", .value = &CommandLine::voiceUrl,
     .check = [](const std::string& v) -> std::optional<std::string> {
       if (v.starts_with("ws://") || v.starts_with("wss://")) return std::nullopt;
       return "--voice-url takes a ws:// or wss:// address, not " + v;
     }},
    {.name = "--companion", .valueName = "ID", .value = &CommandLine::companionId},
    {.name = "--say", .valueName = "TEXT"},
    {.name = "--silence", .flag = &CommandLine::companionSilence},
    {.name = "--companion-clip", .valueName = "OUT", .value = &CommandLine::companionClipPath},
    {.name = "--audio", .valueName = "FILE", .value = &CommandLine::companionClipAudio},
    {.name = "--clip-share", .valueName = "OUT", .value = &CommandLine::clipSharePath},
    {.name = "--user-audio", .valueName = "FILE", .value = &CommandLine::clipUserAudio},
    {.name = "--trim", .valueName = "FROM:TO"},
    {.name = "--uncaptioned", .valueName = "FILE", .value = &CommandLine::clipUncaptioned},
    {.name = "--companion-screens", .valueName = "DIR", .value = &CommandLine::companionScreensDir},
    {.name = "--open-url", .valueName = "URL", .value = &CommandLine::openURL, .once = true, .utf8 = "a link"},
    {.name = "--universal-link", .valueName = "URL", .value = &CommandLine::universalLink, .once = true, .utf8 = "a link"},
    {.name = "--notification", .valueName = "FILE", .value = &CommandLine::notificationFile, .once = true},
    {.name = "--intent", .valueName = "NAME", .value = &CommandLine::intent, .once = true,
     .oneOf = {"ask", "open", "open-nolu", "mute", "deafen", "close"}},
    {.name = "--keep-running", .flag = &CommandLine::keepRunning},
    // The chat job's, which the program takes without a command too.
    {.name = "--read-aloud", .valueName = "FILE", .value = &CommandLine::readAloudWav},
    {.name = "--model", .valueName = "MODE", .value = &CommandLine::model, .oneOf = {"auto", "fast", "expert", "brontal"},
     .anyCase = true},
    {.name = "--conversation", .valueName = "ID", .value = &CommandLine::conversationId,
     .check = [](const std::string& v) -> std::optional<std::string> {
       if (!v.empty() && foundation::isValidUtf8(v)) return std::nullopt;
       return "--conversation takes a conversation's id";
     }},
    {.name = "--json", .flag = &CommandLine::json},
    {.name = "--verbose", .flag = &CommandLine::verbose},
    {.name = "--backend", .valueName = "URL"},
    // The window job's.
    {.name = "--window", .job = Job::window},
    {.name = "--light", .flag = &CommandLine::light},
};

// The command of `job`, as usage errors name it.
const char* jobOption(Job job) {
  switch (job) {
    case Job::chat: return "chat";
    case Job::session: return "session";
    case Job::signOut: return "sign-out";
    case Job::signIn: return "sign-in";
    case Job::png: return "screens";
    case Job::pngGallery: return "gallery";
    case Job::pngToolbar: return "toolbar";
    case Job::dictate: return "dictate";
    case Job::voice: return "voice";
    case Job::open: return "open";
    case Job::help: return "--help";
    case Job::cardsPng: return "cards";
    case Job::sidebar: return "sidebar";
    case Job::reportIssue: return "report";
    case Job::version: return "--version";
    case Job::imagine: return "imagine";
    case Job::voiceScreens: return "voice --png";
    case Job::window: return "window";
  }
  return "chat";
}

const OptionRule* optionRule(std::string_view name) {
  for (const OptionRule& rule : kOptionRules) {
    if (name == rule.name) return &rule;
  }
  return nullptr;
}

// The state of a parse in the checks' terms: the job chosen by the
// options naming one, in the order given.
struct Parse {
  CommandLine line;
  std::optional<Job> job;
  std::optional<Error> chooseJob(Job chosen) {
    if (job && *job != chosen) {
      return usageError(std::string(jobOption(chosen)) + " cannot go with " + jobOption(*job));
    }
    job = chosen;
    return std::nullopt;
  }
};

// The options whose value is taken apart: an error when it is wrong.
std::optional<Error> takeComposite(CommandLine& line, std::string_view argument, const std::string& given) {
  if (argument == "--gallery-part") {
    line.galleryPart = parsePart(given);
    if (!line.galleryPart) return usageError("--gallery-part takes K/N with 0 <= K < N <= 64, not " + given);
  } else if (argument == "--trim") {
    line.clipTrim = parseTrim(given);
    if (!line.clipTrim) {
      return usageError("--trim takes FROM:TO, seconds with FROM below TO, both from the review's start or, FROM "
                        "negative, both from the end of its last words");
    }
  } else if (argument == "--say") {
    if (!foundation::isValidUtf8(given)) return usageError("the text is not valid UTF-8");
    line.companionSay.push_back(given);
  } else if (argument == "--size") {
    line.size = parseSize(given);
    if (!line.size) return usageError("--size takes WIDTHxHEIGHT in points, each from 1 to 10000, not " + given);
  } else if (argument == "--backend") {
    Result<BackendOrigin> origin = parseBackendOrigin(given);
    if (!origin) return origin.error();
    line.backend = *origin;
  } else if (argument == "--seed-conversations") {
    auto n = parseCount(given, 0, 100000);
    if (!n) return usageError("--seed-conversations takes a count from 0 to 100000, not " + given);
    line.seedConversations = *n;
  } else if (argument == "--long") {
    line.longTurns = parseCount(given, 1, 5000);
    if (!line.longTurns) return usageError("--long takes a count of turns from 1 to 5000, not " + given);
  } else {
    return usageError("unknown option " + std::string(argument));
  }
  return std::nullopt;
}

// Takes one option (`argument`, with `given` its value when it takes one)
// or, as "PROMPT", the prompt: an error when the value is wrong.
std::optional<Error> takeArgument(Parse& parse, std::string_view argument, const std::string& given) {
  CommandLine& line = parse.line;
  if (argument == "PROMPT") {
    if (line.prompt) return usageError("one prompt only; quote a prompt of several words");
    line.prompt = given;
    return std::nullopt;
  }
  const OptionRule* rule = optionRule(argument);
  if (!rule || (rule->valueName && !rule->value)) return takeComposite(line, argument, given);
  if (rule->job) {
    if (auto e = parse.chooseJob(*rule->job)) return *e;
  }
  if (rule->flag) line.*(rule->flag) = true;
  if (!rule->value) return std::nullopt;
  if (rule->check) {
    if (auto wrong = rule->check(given)) return usageError(*wrong);
  }
  if (rule->utf8 && !foundation::isValidUtf8(given)) {
    return usageError(std::string(argument) + " takes " + rule->utf8 + " in UTF-8");
  }
  if (!rule->oneOf.empty()) {
    std::string value = given;
    if (rule->anyCase) {
      std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
    }
    if (std::find(rule->oneOf.begin(), rule->oneOf.end(), value) == rule->oneOf.end()) {
      return usageError(std::string(argument) + " takes " + listed(rule->oneOf) + ", not " + given);
    }
  }
  if (rule->once && line.*(rule->value)) return usageError(std::string(argument) + " is given once");
  line.*(rule->value) = given;
  return std::nullopt;
}

bool jobIn(Job job, std::initializer_list<Job> jobs) { return std::find(jobs.begin(), jobs.end(), job) != jobs.end(); }

// The checks of the options taken together, once all are taken.
Result<CommandLine> checkCommandLine(Parse& parse) {
  CommandLine& line = parse.line;
  std::optional<Job>& job = parse.job;
  // A way into the app runs the app's start-up; with --png the window is
  // drawn after.
  if (line.openURL || line.universalLink || line.notificationFile || line.intent) {
    if (job && *job != Job::png) {
      return usageError(std::string(jobOption(Job::open)) + " cannot go with " + jobOption(*job));
    }
    if (line.screen) return usageError("--screen cannot go with " + std::string(jobOption(Job::open)));
    if (line.prompt) return usageError(std::string("a prompt cannot go with ") + jobOption(Job::open));
    job = Job::open;
  }
  // The companion clip: --companion-clip OUT.mp4 [--audio FILE] [--png FILE].
  // The captioned clip and the companion screens stand alone.
  if ((line.clipUserAudio || line.clipTrim || line.clipUncaptioned) && !line.clipSharePath) {
    return usageError("--user-audio, --trim and --uncaptioned go with clip-share");
  }
  if (line.clipSharePath || line.companionScreensDir) {
    if (job || line.prompt || line.screen || line.dark || line.size || line.attach || line.backend || line.page ||
        line.companionClipPath || line.companionId || line.pngPath ||
        (line.clipSharePath && line.companionScreensDir) || (line.companionScreensDir && line.companionClipAudio)) {
      return usageError(line.clipSharePath ? "clip-share takes only --audio, --user-audio, --trim and --uncaptioned"
                                           : "companion-screens takes nothing else");
    }
    return std::move(line);
  }
  if (line.companionClipAudio && !line.companionClipPath) return usageError("--audio goes with companion-clip");
  if (line.companionClipPath) {
    if (job && *job != Job::png) {
      return usageError(std::string("companion-clip cannot go with ") + jobOption(*job));
    }
    if (line.prompt || line.screen || line.dark || line.size || line.attach || line.backend || line.page) {
      return usageError("companion-clip takes only --audio and --png");
    }
  }
  // The companion call: --companion ID [--say TEXT ...].
  if (!line.companionSay.empty() && !line.companionId) return usageError("--say goes with companion");
  if (line.companionSilence && !line.companionId) return usageError("--silence goes with companion");
  // --png FILE [--dark] [--size WxH] with --companion: the companion screen as the call ends.
  if (line.companionId && job == Job::png) {
    if (line.screen || line.attach || line.longTurns || line.page) {
      return usageError("companion takes only --say, --silence and --png");
    }
    job.reset();
  }
  if (line.companionId) {
    if (job || line.prompt || line.backend || line.companionClipPath) {
      return usageError("companion takes only --say, --silence and --png");
    }
  }
  if (line.companionId && line.pngPath) return std::move(line);
  line.job = job.value_or(Job::chat);
  if (line.keepRunning && line.job != Job::open) {
    return usageError(std::string("--keep-running goes with ") + jobOption(Job::open));
  }
  // The sidebar drawn: --png FILE --page sidebar; the main screen's other
  // pages: the main scene's screens, the full bar for a signed-in account
  // (--sign-in-google), the anonymous one otherwise.
  if (line.panel && !line.page) return usageError("--panel goes with --page ask");
  if (line.page) {
    if (line.job != Job::png) return usageError("--page goes with --png");
    if (line.screen) return usageError("--page cannot go with --screen");
    if (*line.page == "sidebar") {
      if (line.panel) return usageError("--panel goes with --page ask");
      line.job = Job::sidebar;
    } else {
      if (line.panel && *line.page != "ask") return usageError("--panel goes with --page ask");
      if (line.panel && !line.signInWithGoogle) return usageError("--panel needs --sign-in-google");
      if (!line.signInWithGoogle) {
        line.screen = "main-anonymous";
      } else if (line.panel) {
        line.screen = "main-panel";
      } else {
        line.screen = *line.page == "ask" ? "main-chat" : "main-" + *line.page;
      }
      line.signInWithGoogle = false;
      line.page.reset();
    }
  }
  // The long conversation drawn: --png FILE --long N, its top after paging
  // unless --screen picks its end.
  if (line.longTurns) {
    if (line.job != Job::png) return usageError("--long goes with --png");
    if (line.backend) return usageError("--long cannot go with --backend");
    if (!line.screen) line.screen = "conversation-long-paged";
    if (!line.screen->starts_with("conversation-long-")) {
      return usageError("--long goes with the conversation-long-* screens, not " + *line.screen);
    }
  }
  // A screen drawn without a name: the app's chat page, once the reply has
  // finished when there is a prompt, else as the app opens on it.
  if (line.job == Job::png && !line.screen) {
    line.screen = line.prompt ? "conversation-finished" : "main-anonymous";
  }
  if (line.sidebarSearch && line.job != Job::sidebar) return usageError("--search goes with --page sidebar");
  if (line.seedConversations && line.job != Job::sidebar && line.job != Job::session) {
    return usageError("--seed-conversations goes with --page sidebar");
  }
  if (line.seedConversations && line.backend) return usageError("--seed-conversations cannot go with --backend");
  // Checked before anything is sent: the prompt must be encodable.
  if (line.prompt && !foundation::isValidUtf8(*line.prompt)) return usageError("the prompt is not valid UTF-8");
  if (line.reportText && !foundation::isValidUtf8(*line.reportText)) return usageError("the report is not valid UTF-8");
  if (line.prompt && !jobIn(line.job, {Job::chat, Job::png, Job::cardsPng, Job::reportIssue})) {
    return usageError(std::string("a prompt cannot go with ") + jobOption(line.job));
  }
  if ((line.voiceInputWav || line.voiceText || line.voiceOutputWav || line.voiceUrl) && line.job != Job::voice) {
    return usageError("--input, --text, --output and --voice-url go with voice");
  }
  if (line.voiceCamera && line.job != Job::voice) return usageError("--camera goes with voice");
  if (line.job == Job::voice) {
    if (static_cast<bool>(line.voiceInputWav) == static_cast<bool>(line.voiceText)) {
      return usageError("voice takes one of --input WAV and --text TEXT");
    }
    if (!line.voiceOutputWav) return usageError("voice needs --output WAV");
    if (line.voiceUrl && !line.backend) return usageError("--voice-url goes with --backend");
    if (line.voiceText && !foundation::isValidUtf8(*line.voiceText)) return usageError("the text is not valid UTF-8");
  }
  if ((line.skip || line.signInEmail) && line.job != Job::signIn) {
    return usageError(std::string(line.skip ? "--skip" : "--sign-in-email") + " goes with sign-in");
  }
  if (line.skip && line.signInEmail) return usageError("--skip cannot go with --sign-in-email");
  if (line.signInWithGoogle && line.job != Job::session && line.job != Job::sidebar) {
    return usageError("--sign-in-google goes with --page");
  }
  if (line.light && line.job != Job::window) return usageError("--light goes with window");
  if (line.light && line.dark) return usageError("--dark cannot go with --light");
  const bool drawn = line.job == Job::png || (line.job == Job::open && line.pngPath) ||
                     (line.job == Job::sidebar && line.pngPath) || line.job == Job::window;
  if ((line.screen || line.dark || line.size) && !drawn) {
    return usageError(std::string(line.screen ? "--screen" : line.dark ? "--dark" : "--size") + " goes with --png");
  }
  if (line.attach && line.job != Job::png) return usageError("--attach goes with --png");
  if (line.galleryPart && line.job != Job::pngGallery) return usageError("--gallery-part goes with gallery");
  if (line.model && line.job != Job::chat) return usageError("--model goes with the chat job");
  if (line.readAloudWav && line.job != Job::chat) {
    return usageError(std::string("--read-aloud cannot go with ") + jobOption(line.job));
  }
  if (line.backend && !jobIn(line.job, {Job::chat, Job::session, Job::png, Job::pngGallery, Job::pngToolbar,
                                         Job::voice, Job::open, Job::cardsPng, Job::sidebar, Job::reportIssue,
                                         Job::window})) {
    return usageError(std::string("--backend cannot go with ") + jobOption(line.job));
  }
  if ((line.conversationId || line.json) && line.job != Job::chat) {
    return usageError(std::string(line.conversationId ? "--conversation" : "--json") + " goes with the chat job");
  }
  return std::move(line);
}

}  // namespace

namespace {

// Option names of the parse that the checks have no rule for.
constexpr const char* kPngPath = "PNG-FILE";          // a picture's path, with no job of its own
constexpr const char* kVoiceScreens = "VOICE-SCREENS";  // `zorb voice --png DIR`

// The command line as CLI11 reads it: the program (the chat job's options)
// and its commands, each option known by the name the checks take it as
// (takeArgument), so that the program without a command and the commands
// share one set of checks.
class CommandForms;

// The help's layout: the program's usage line as its usage errors give it,
// and its commands before the chat job's options; a command's usage line
// is the form its usage errors give.
class HelpFormatter : public CLI::Formatter {
 public:
  std::map<const CLI::App*, std::string> forms;

  std::string make_usage(const CLI::App* app, std::string name) const override {
    if (!app->get_parent()) return "Usage: zorb [COMMAND] [OPTIONS] [PROMPT]\n";
    const auto form = forms.find(app);
    if (form == forms.end() || form->second.empty()) return "Usage: " + name + "\n";
    return "Usage: " + name + " " + form->second + "\n";
  }
  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
    if (app->get_parent() || mode == CLI::AppFormatMode::Sub) return CLI::Formatter::make_help(app, name, mode);
    return make_description(app) + make_usage(app, name) + make_subcommands(app, mode) + make_positionals(app) +
           make_groups(app, mode) + "\n" + make_footer(app);
  }
};

class CommandForms {
 public:
  struct Command {
    CLI::App* app = nullptr;
    // The job option a command without a value of its own
    // stands for ("--session"); empty when its positional names the job.
    std::string jobOption;
    // The positional the command needs (its DIR, WAV, ...).
    CLI::Option* needed = nullptr;
    // The form its usage line shows ("DIR [--backend URL]").
    std::string form;
  };

  CommandForms();

  std::shared_ptr<HelpFormatter> formatter = std::make_shared<HelpFormatter>();
  CLI::App app{"Runs the Zorb app headless, as a person would use it: it signs in, types, taps and listens, "
               "against a development backend it starts in the program (or --backend URL), and prints what the "
               "app shows.\nWithout a command it runs the chat job: it sends PROMPT (by default a greeting) and "
               "prints the reply.",
               "zorb"};
  std::map<const CLI::Option*, std::string> takesAs;
  // A deque: each command stays where it was made.
  std::deque<Command> commands;
  CLI::Option* version = nullptr;
  CLI::Option* list = nullptr;
  // `zorb imagine`'s options, read into its own options (readImagine).
  struct Imagine {
    CLI::Option *prompt, *speak, *out, *more, *save, *video, *speech, *edit, *pngFeed, *pngInput, *pick, *camera,
        *photos, *pngLibrary, *share, *open, *pngViewer, *saveToPhotos, *backend, *feedURL;
  } imagine{};

 private:
  CLI::Option* value(CLI::App& app, const std::string& names, const std::string& valueName, const std::string& text,
                     std::string as = "") {
    CLI::Option* option = app.add_option(names, text);
    if (!valueName.empty()) option->type_name(valueName);
    takesAs[option] = as.empty() ? option->get_name() : std::move(as);
    return option;
  }
  CLI::Option* flag(CLI::App& app, const std::string& names, const std::string& text, std::string as = "") {
    CLI::Option* option = app.add_flag(names)->description(text);
    takesAs[option] = as.empty() ? option->get_name() : std::move(as);
    return option;
  }
  Command& command(const std::string& name, std::string form, const std::string& text, std::string jobOption = "") {
    CLI::App* sub = app.add_subcommand(name, text);
    sub->group("Commands");
    sub->add_flag("-h,--help")->description("Prints this help and exits.");
    // Every job follows the log rule; chat lists it with its own options.
    if (name != "chat") verbose(*sub);
    formatter->forms[sub] = form;
    commands.push_back({sub, std::move(jobOption), nullptr, std::move(form)});
    return commands.back();
  }
  void backend(CLI::App& on) {
    value(on, "--backend", "URL",
          "The backend: an http or https origin (http://127.0.0.1:8080). Without it a development backend runs "
          "in the program.");
  }
  void look(CLI::App& on) {
    flag(on, "--dark", "Draws the dark look.");
    value(on, "--size", "WxH", "Draws at this size in points (1024x1366 for the tablet); the phone's by default.");
  }
  CLI::Option* verbose(CLI::App& on) {
    return flag(on, "--verbose", "Writes the app's log to standard error even on a terminal (else to zorb.log in "
                                 "the home).");
  }
  void prompt(CLI::App& on, const std::string& text) { value(on, "PROMPT", "", text); }
  void seeded(CLI::App& on) {
    flag(on, "--sign-in-google", "Signs in with Google: the ID token is read from $ZORB_GOOGLE_ID_TOKEN, else "
                                 "from the first line of standard input.");
    value(on, "--seed-conversations", "N", "Gives a new account of the development backend N generated conversations.");
  }
  void chatOptions(CLI::App& on, const std::string& group);
  void imagineOptions(CLI::App& on);
};

void CommandForms::imagineOptions(CLI::App& on) {
  auto option = [&](const std::string& names, const std::string& valueName, const std::string& text) {
    CLI::Option* made = on.add_option(names, text);
    if (!valueName.empty()) made->type_name(valueName);
    return made;
  };
  auto flag = [&](const std::string& names, const std::string& text) { return on.add_flag(names)->description(text); };
  Imagine& i = imagine;
  i.prompt = option("PROMPT", "", "What is typed into the image page's input bar.");
  i.speak = option("--speak", "TEXT", "Has espeak-ng say TEXT into the microphone, in place of PROMPT.");
  i.out = option("--out", "DIR", "Where the pictures go, each as a new file (required).");
  i.more = flag("--more", "Asks for more pictures of the prompt once the first are in.");
  i.save = flag("--save", "Saves the first picture as a media post.");
  i.video = flag("--video", "Makes a video of the first picture.");
  i.speech = option("--speech", "TEXT", "With --video: the video says TEXT.");
  i.edit = option("--edit", "TEXT", "Uploads the first picture and edits it with TEXT.");
  i.pngFeed = option("--png-feed", "DIR", "Draws the feed into DIR: its first page, the prompt's pictures, the "
                                          "camera popover, the first picture open.");
  i.pngInput = option("--png-input", "DIR", "Draws the input bar into DIR: connected, focused, with a typed prompt.");
  i.pngLibrary = option("--png-library", "DIR", "Draws the saved-media library, then the feed scrolled to the "
                                                "prompt's tiles, into DIR.");
  i.pick = option("--pick", "PICTURE", "Uploads the pictures through the photo picker.")
               ->expected(1, CLI::detail::expected_max_vector_size)
               ->allow_extra_args();
  i.camera = option("--camera", "PICTURE", "Uploads PICTURE through the camera (access granted).");
  i.photos = option("--photos", "DIR", "The photo library's folder the pictures are put into.");
  i.share = option("--share", "DEST", "Shares the first picture: vane, instagram, tiktok, copy or more.");
  i.open = option("--open", "N", "Opens the N-th picture in the full-screen viewer (with --png-viewer).");
  i.pngViewer = option("--png-viewer", "DIR", "Draws the viewer's states into DIR (with --open).");
  i.saveToPhotos = flag("--save-to-photos", "With --open: saves the shown media to the photo library.");
  backend(on);
  i.backend = on.get_option("--backend");
  i.feedURL = option("--feed-url", "WSURL", "With --backend: the image feed's socket (ws:// or wss://; by default "
                                            "/ws/lumora/listen on the backend's origin).");
}

void CommandForms::chatOptions(CLI::App& on, const std::string& group) {
  auto grouped = [&](CLI::Option* option) { option->group(group); };
  prompt(on, "What is typed into the composer and sent (by default \"Hello Zorb! What can you do?\").");
  backend(on);
  grouped(on.get_option("--backend"));
  grouped(value(on, "--model", "MODE", "Picks the first model of this mode in the model menu first: auto, fast, "
                                        "expert or brontal."));
  grouped(value(on, "--read-aloud", "FILE", "Has the reply read aloud and writes what played to FILE (WAV)."));
  grouped(value(on, "--conversation", "ID", "Continues the stored conversation ID."));
  grouped(flag(on, "--json", "Prints one JSON object per event instead of text."));
  grouped(verbose(on));
}

CommandForms::CommandForms() {
  app.formatter(formatter);
  app.set_help_flag();
  app.add_flag("-h,--help")->description("Prints this help and exits.");
  version = app.add_flag("--version")->description("Prints the program's version and exits.");
  app.allow_extras();
  app.require_subcommand(0, 1);
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.get_formatter()->column_width(36);
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  app.get_formatter()->label("SUBCOMMANDS", "COMMAND");
  chatOptions(app, "Chat (the job without a command)");

  CLI::App* on = command("chat",
                         "[--backend URL] [--model MODE] [--read-aloud FILE] [--conversation ID] [--json] [--verbose] "
                         "[PROMPT]",
                         "Signs in (the stored session, else a new anonymous account), sends PROMPT and prints the reply "
                         "as it streams in, then the conversation's id.").app;
  chatOptions(*on, "Options");

  on = command("session", "[--sign-in-google] [--seed-conversations N] [--backend URL]",
               "Signs in as the chat job does, or with Google, and prints the session.", "--session").app;
  seeded(*on);
  backend(*on);

  command("sign-out", "", "Signs out through the settings, reached from the sidebar.", "--sign-out");

  on = command("sign-in", "[--skip | --sign-in-email ADDRESS]",
               "Drives the onboarding screen against the development backend and its accounts site.", "--sign-in").app;
  flag(*on, "--skip", "Continues anonymously.");
  value(*on, "--sign-in-email", "ADDRESS", "Signs in with e-mail in the web sheet (+mfa, +unconfirmed or +deleted "
                                           "addresses go through that recovery).");

  on = command("sidebar", "[--search TEXT] [--sign-in-google] [--seed-conversations N] [--backend URL] [--png FILE]",
               "Opens the conversation sidebar and prints its rows, or draws it with --png.", "--sidebar").app;
  value(*on, "--search", "TEXT", "Types TEXT into the sidebar's search field first.");
  seeded(*on);
  backend(*on);
  value(*on, "--png", "FILE", "Draws the window with the sidebar open to FILE instead.", kPngPath);
  look(*on);

  Command* c = &command("report", "TEXT [--backend URL] [PROMPT]",
                        "Sends PROMPT, then reports TEXT on the reply through its Report Issue sheet.");
  c->needed = value(*c->app, "TEXT", "", "The report.", "--report-issue");
  prompt(*c->app, "What is sent before the report.");
  backend(*c->app);

  c = &command("cards", "DIR [--backend URL] [PROMPT]",
               "Sends PROMPT (by default one asking for every kind of answer card), prints each card and draws it "
               "into DIR.");
  c->needed = value(*c->app, "DIR", "", "Where the card pictures go.", "--cards-png");
  prompt(*c->app, "What is sent.");
  backend(*c->app);

  on = command("screens", "(--png FILE [--screen NAME] [--dark] [--size WxH] [OPTIONS] [PROMPT] | --list)",
               "Draws one screen to a PNG file, or lists the screens' names.").app;
  value(*on, "--png", "FILE", "Where the picture goes.");
  value(*on, "--screen", "NAME", "The screen drawn (by default the app's chat page as it opens, or once the reply "
                                 "to PROMPT has finished; --list names them all).");
  list = flag(*on, "--list", "Prints every screen's name, one a line.", "LIST");
  look(*on);
  value(*on, "--attach", "PATH", "The file the composer-* screens attach (else a small text file).");
  value(*on, "--long", "N", "Draws a conversation of N turns (1 to 5000): its top, or its end with --screen "
                            "conversation-long-bottom.");
  value(*on, "--page", "PAGE", "Draws the main screen's page after a chat turn: sidebar, ask, lumora or companions.");
  flag(*on, "--panel", "With --page ask: its drop-down panel open.");
  value(*on, "--search", "TEXT", "With --page sidebar: types TEXT into its search field.");
  seeded(*on);
  backend(*on);
  prompt(*on, "What the screens that send a turn send.");

  c = &command("gallery", "DIR [--gallery-part K/N] [--backend URL]",
               "Draws every screen in the four looks into DIR, with an index.html listing them.");
  c->needed = value(*c->app, "DIR", "", "Where the pictures go.", "--png-gallery");
  value(*c->app, "--gallery-part", "K/N", "Draws only the K-th of N shares (what one worker process draws).");
  backend(*c->app);

  c = &command("toolbar", "DIR [--backend URL]",
               "Sends a turn and draws the toolbar's rows and panels in the four looks into DIR.");
  c->needed = value(*c->app, "DIR", "", "Where the pictures go.", "--png-toolbar");
  backend(*c->app);

  c = &command("dictate", "WAV", "Taps the composer's microphone, plays WAV into it and prints the dictated text.");
  c->needed = value(*c->app, "WAV", "", "The sound the microphone hears.", "--dictate");

  on = command("voice", "(--input WAV | --text TEXT) --output WAV [OPTIONS] | --png DIR",
               "One turn of a realtime voice conversation, or with --png the voice-mode screens.", "--voice").app;
  value(*on, "--input", "WAV", "Plays WAV into the microphone.");
  value(*on, "--text", "TEXT", "Types TEXT into the voice bar instead.");
  value(*on, "--output", "WAV", "Where what played is written.");
  value(*on, "--camera", "SOURCE", "Films \"pattern\" (a test pattern) or the images of a folder while the reply comes.");
  backend(*on);
  value(*on, "--voice-url", "WSURL", "With --backend: the realtime socket (ws:// or wss://).");
  value(*on, "--png", "DIR", "Draws the voice-mode screen's states in the four looks into DIR instead.",
        kVoiceScreens);

  imagineOptions(*command("imagine", "PROMPT|--speak TEXT --out DIR [OPTIONS]",
                          "Opens the image page, types PROMPT, generates and prints the feed's events.").app);

  c = &command("companion", "ID [--say TEXT]... [--silence] [--png FILE [--dark] [--size WxH]]",
               "Calls companion ID (mirel, domric, tolbek) and types each TEXT once the previous reply has played.");
  c->needed = value(*c->app, "ID", "", "The companion called.", "--companion");
  value(*c->app, "--say", "TEXT", "What is typed to the companion, in order.");
  flag(*c->app, "--silence", "After the turns, waits for the companion's follow-up to the silence.");
  value(*c->app, "--png", "FILE", "Draws the call's screen as it ends to FILE.", kPngPath);
  look(*c->app);

  c = &command("companion-clip", "OUT.mp4 [--audio FILE] [--png FILE]",
               "A companion call in which the character speaks FILE, captured and exported.");
  c->needed = value(*c->app, "OUT", "", "The clip written (MP4).", "--companion-clip");
  value(*c->app, "--audio", "FILE", "What the character says (the backend's own reply by default).");
  value(*c->app, "--png", "FILE", "Draws the call's screen just before the capture.");

  c = &command("clip-share", "OUT.mp4 [--audio FILE] [--user-audio FILE] [--trim FROM:TO] [--uncaptioned FILE]",
               "What the clip share sheet does: a review trimmed, captioned and saved.");
  c->needed = value(*c->app, "OUT", "", "The clip written (MP4).", "--clip-share");
  value(*c->app, "--audio", "FILE", "The reply's speech.");
  value(*c->app, "--user-audio", "FILE", "The user's voice heard before the reply.");
  value(*c->app, "--trim", "FROM:TO", "The review trimmed to FROM:TO seconds (FROM negative: both from the end of its last words).");
  value(*c->app, "--uncaptioned", "FILE", "Also writes the clip without captions.");

  c = &command("companion-screens", "DIR", "Draws every companion screen and state in the four looks into DIR.");
  c->needed = value(*c->app, "DIR", "", "Where the pictures go.", "--companion-screens");

  on = command("open", "(--open-url URL | --universal-link URL | --notification FILE | --intent NAME)... [OPTIONS]",
               "Starts the app as the system would with a link, a notification or an intent, and prints what it "
               "opened.").app;
  value(*on, "--open-url", "URL", "Opens URL (\"-\": read from standard input).");
  value(*on, "--universal-link", "URL", "Opens the universal link URL.");
  value(*on, "--notification", "FILE", "Launches with the notification whose user info FILE holds (JSON).");
  value(*on, "--intent", "NAME", "Runs an intent: ask, open, open-nolu, mute, deafen or close.");
  flag(*on, "--keep-running", "Keeps running for the links and intents handed to it until interrupted.");
  backend(*on);
  value(*on, "--png", "FILE", "Draws the window after.", kPngPath);
  look(*on);

  on = command("window", "[--size WxH] [--dark | --light] [--backend URL]",
               "Opens the app in a window on the desktop, to use with the pointer, the wheel and the keyboard, "
               "until the window is closed.",
               "--window").app;
  flag(*on, "--dark", "The dark look (else the desktop's).");
  flag(*on, "--light", "The light look (else the desktop's).");
  value(*on, "--size", "WxH", "The window's size in points (1024x1366 for the tablet); the phone's by default.");
  backend(*on);

  app.footer("Run 'zorb COMMAND --help' for a command's options. `--` ends the options: what follows is the "
             "prompt. The app keeps its files under $ZORB_HOME (by default $XDG_DATA_HOME/zorb, else "
             "~/.local/share/zorb).");
}

// The commands a single word may have meant: those within two edits of it
// (and no more than a third of the longer word, so that a short word such
// as "poem" stays a prompt), nearest first. None for a word with a space or
// an option's dash in front.
std::vector<std::string> mistypedCommand(const std::string& word, const std::vector<std::string>& names) {
  if (word.empty() || word.front() == '-' ||
      std::any_of(word.begin(), word.end(), [](unsigned char c) { return std::isspace(c); })) {
    return {};
  }
  std::vector<std::pair<std::size_t, std::string>> near;
  for (const std::string& name : names) {
    const std::size_t distance = cli::editDistance(word, name);
    if (distance <= 2 && distance * 3 <= std::max(word.size(), name.size())) near.emplace_back(distance, name);
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> meant;
  for (const auto& [distance, name] : near) {
    if (distance == near.front().first) meant.push_back(name);
  }
  return meant;
}

// "--backend: 1 required URL missing" said as "--backend needs a value".
std::string describeParseError(const CLI::ParseError& error) {
  const std::string what = error.what();
  const auto colon = what.find(": ");
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && colon != std::string::npos &&
      what.find(" required ", colon) != std::string::npos && what.ends_with(" missing")) {
    return what.substr(0, colon) + " needs a value";
  }
  return what;
}

// How many options were given to `command`, --verbose (which goes with
// everything) not counted.
std::size_t givenOptions(const CLI::App& command) {
  const auto given = command.parse_order();
  return static_cast<std::size_t>(std::count_if(given.begin(), given.end(), [](const CLI::Option* option) {
    return option->get_name() != "--verbose";
  }));
}

// `zorb imagine`'s options as parsed: each checked (the first problem in a
// fixed order is the one reported), then taken together.
Result<ImagineJobOptions> readImagine(const CommandForms::Imagine& given) {
  // An option given more than once: its last value.
  auto last = [](const CLI::Option* option) -> std::optional<std::string> {
    if (option->results().empty()) return std::nullopt;
    return option->results().back();
  };
  // A path the tab's options take: no option in its place.
  auto path = [&](const CLI::Option* option, const char* what,
                  std::optional<std::string>& into) -> std::optional<Error> {
    into = last(option);
    if (into && (into->empty() || into->starts_with("--"))) return usageError(option->get_name() + " needs " + what);
    return std::nullopt;
  };
  auto text = [&](const CLI::Option* option, std::optional<std::string>& into) -> std::optional<Error> {
    into = last(option);
    if (into && into->empty()) return usageError(option->get_name() + " needs a text");
    if (into && !foundation::isValidUtf8(*into)) return usageError("the text is not valid UTF-8");
    return std::nullopt;
  };
  ImagineJobOptions options;
  std::optional<std::string> out;
  if (auto error = path(given.out, "a folder", out)) return *error;
  if (auto url = last(given.backend)) {
    Result<BackendOrigin> origin = parseBackendOrigin(*url);
    if (!origin) return origin.error();
    options.backend = *origin;
  }
  options.feedURL = last(given.feedURL);
  if (options.feedURL && !(options.feedURL->starts_with("ws://") || options.feedURL->starts_with("wss://"))) {
    return usageError("--feed-url needs a ws:// or wss:// URL");
  }
  options.more = given.more->count() > 0;
  options.save = given.save->count() > 0;
  options.video = given.video->count() > 0;
  if (auto error = text(given.speech, options.speech)) return *error;
  if (auto error = text(given.speak, options.speak)) return *error;
  if (auto error = text(given.edit, options.edit)) return *error;
  ImagineTabOptions& tab = options.tab;
  if (auto error = path(given.pngFeed, "a folder", tab.pngFeed)) return *error;
  if (auto error = path(given.pngInput, "a folder", tab.pngInput)) return *error;
  if (auto error = path(given.camera, "a picture", tab.camera)) return *error;
  if (auto error = path(given.photos, "a folder", tab.photos)) return *error;
  for (const std::string& picture : given.pick->results()) {
    if (picture.empty() || picture.starts_with("--")) return usageError("--pick needs at least one picture");
    tab.pick.push_back(picture);
  }
  ImagineLibraryOptions& library = options.library;
  library.pngDirectory = last(given.pngLibrary);
  if (library.pngDirectory && library.pngDirectory->empty()) return usageError("--png-library needs a folder");
  library.shareDestination = last(given.share);
  if (const auto& to = library.shareDestination;
      to && *to != "vane" && *to != "instagram" && *to != "tiktok" && *to != "copy" && *to != "more") {
    return usageError("--share takes vane, instagram, tiktok, copy or more");
  }
  ImagineViewerOptions& viewer = options.viewer;
  viewer.pngDirectory = last(given.pngViewer);
  if (viewer.pngDirectory && viewer.pngDirectory->empty()) return usageError("--png-viewer needs a folder");
  if (auto number = last(given.open)) {
    viewer.open = parseCount(*number, 1, std::numeric_limits<int>::max());
    if (!viewer.open) return usageError("--open needs a picture number from 1");
  }
  viewer.saveToPhotos = given.saveToPhotos->count() > 0;
  // Taken together.
  std::optional<std::string> prompt = last(given.prompt);
  if (options.speak && prompt) return usageError("imagine takes a prompt or --speak, not both");
  if (!options.speak && (!prompt || prompt->empty())) return usageError("imagine needs a prompt");
  if (!out) return usageError("imagine needs --out DIR");
  if (options.feedURL && !options.backend) return usageError("--feed-url goes with --backend");
  if (options.speech && !options.video) return usageError("--speech goes with --video");
  if (viewer.open.has_value() != viewer.pngDirectory.has_value()) {
    return usageError("--open and --png-viewer go together");
  }
  if (viewer.saveToPhotos && !viewer.open) return usageError("--save-to-photos goes with --open");
  if (prompt && !foundation::isValidUtf8(*prompt)) return usageError("the prompt is not valid UTF-8");
  options.prompt = prompt.value_or("");
  options.outDirectory = std::move(*out);
  return options;
}

}  // namespace

Result<CommandLine> parseCommandLine(std::span<const char* const> arguments) {
  // --help ends the command line: what follows is not read.
  std::vector<const char*> words{"zorb"};
  bool help = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i] ? arguments[i] : "";
    if (argument == "--") {
      for (; i < arguments.size(); ++i) words.push_back(arguments[i] ? arguments[i] : "");
      break;
    }
    if (argument == "--help" || argument == "-h") {
      help = true;
      break;
    }
    words.push_back(arguments[i] ? arguments[i] : "");
  }
  CommandForms forms;
  try {
    forms.app.parse(static_cast<int>(words.size()), words.data());
  } catch (const CLI::ParseError& error) {
    return usageError(describeParseError(error));
  }
  const CommandForms::Command* chosen = nullptr;
  for (const CommandForms::Command& command : forms.commands) {
    if (command.app->parsed()) chosen = &command;
  }
  Parse parse;
  CommandLine& line = parse.line;
  if (chosen) line.command = chosen->app->get_name();
  // A single word where the command goes, before any "--": "help" is the
  // help, and a command's name mistyped is named, not sent as a prompt.
  if (const CLI::Option* given = forms.app.get_option("PROMPT"); given->count() > 0) {
    const std::string& word = given->results().front();
    const auto end = std::find_if(arguments.begin(), arguments.end(),
                                  [](const char* argument) { return argument && std::string_view(argument) == "--"; });
    const bool beforeEnd = std::any_of(arguments.begin(), end, [&](const char* argument) {
      return argument && word == argument;
    });
    if (beforeEnd && word == "help") {
      help = true;
    } else if (beforeEnd && !chosen) {
      std::vector<std::string> names;
      for (const CommandForms::Command& command : forms.commands) names.push_back(command.app->get_name());
      const std::vector<std::string> meant = mistypedCommand(word, names);
      if (!meant.empty()) {
        return usageError("no command called " + word + "; did you mean " + listed(meant) +
                          "? ('zorb -- " + word + "' sends it as a prompt)");
      }
    }
  }
  // "--help=..." and the like reach the parse.
  help = help || forms.app.get_option("--help")->count() > 0 ||
         (chosen && chosen->app->get_option("--help")->count() > 0);
  std::vector<std::string> extras = forms.app.remaining();
  if (chosen) {
    for (std::string& extra : chosen->app->remaining()) extras.push_back(std::move(extra));
  }
  // CLI11 hands "--" on with the extras: what follows it is no option.
  const bool ended = !extras.empty() && extras.front() == "--";
  if (ended) extras.erase(extras.begin());
  if (!extras.empty()) {
    const std::string& extra = extras.front();
    if (!ended && extra.size() > 1 && extra[0] == '-') return usageError("unknown option " + extra);
    return usageError(chosen && !chosen->app->get_option_no_throw("PROMPT")
                          ? line.command + " takes no " + (chosen->needed ? "further " : "") +
                                "argument like " + extra
                          : "one prompt only; quote a prompt of several words");
  }
  if (help) {
    line.job = Job::help;
    line.helpText = chosen ? chosen->app->help("zorb") : forms.app.help();
    return line;
  }
  if (forms.version->count() > 0) {
    line.job = Job::version;
    line.helpText = cli::versionLine("zorb");
    return line;
  }
  if (line.command == "imagine") {
    // Its options follow its name; --verbose goes anywhere.
    for (const CLI::Option* option : forms.app.parse_order()) {
      if (option->get_name() != "--verbose") return usageError(option->get_name() + " cannot go with imagine");
    }
    Result<ImagineJobOptions> imagine = readImagine(forms.imagine);
    if (!imagine) return imagine.error();
    line.job = Job::imagine;
    line.imagine = std::move(*imagine);
    line.verbose = forms.app.get_option("--verbose")->count() > 0 || chosen->app->get_option("--verbose")->count() > 0;
    return line;
  }
  if (chosen && chosen->needed && chosen->needed->count() == 0) {
    return usageError(line.command + " needs " + chosen->needed->get_name());
  }
  if (chosen && !chosen->jobOption.empty() &&
      !(line.command == "voice" && chosen->app->get_option("--png")->count() > 0)) {
    if (auto error = takeArgument(parse, chosen->jobOption, "")) return *error;
  }
  // Each option as given, in the order given, so that the first problem is
  // the one reported.
  std::map<const CLI::Option*, std::size_t> taken;
  auto takeAll = [&](const CLI::App& from) -> std::optional<Error> {
    for (const CLI::Option* option : from.parse_order()) {
      const auto named = forms.takesAs.find(option);
      if (named == forms.takesAs.end()) continue;  // --help and --version, answered above
      const std::string& as = named->second;
      const CLI::results_t& results = option->results();
      const std::size_t index = taken[option]++;
      const std::string given = option->get_expected_min() > 0 && index < results.size() ? results[index] : "";
      if (as == "LIST") {
        line.listScreens = true;
      } else if (as == kPngPath) {
        line.pngPath = given;
      } else if (as == kVoiceScreens) {
        line.voiceScreensDir = given;
      } else if (auto error = takeArgument(parse, as, given)) {
        return error;
      }
    }
    return std::nullopt;
  };
  if (auto error = takeAll(forms.app)) return *error;
  if (chosen) {
    if (auto error = takeAll(*chosen->app)) return *error;
  }
  if (line.command == "voice" && line.voiceScreensDir) {
    if (givenOptions(*chosen->app) > 1) return usageError("voice --png DIR takes nothing else");
    line.job = Job::voiceScreens;
    return line;
  }
  if (line.command == "screens") {
    if (line.listScreens) {
      if (givenOptions(*chosen->app) > 1) return usageError("screens --list takes nothing else");
      line.job = Job::png;
      return line;
    }
    if (!line.pngPath) return usageError("screens needs --png FILE (or --list)");
  }
  if (line.command == "open" && !line.openURL && !line.universalLink && !line.notificationFile && !line.intent) {
    return usageError("open needs --open-url, --universal-link, --notification or --intent");
  }
  return checkCommandLine(parse);
}

std::string usagePointer(std::span<const char* const> arguments) {
  // The command as far as the parse got.
  std::vector<const char*> words{"zorb"};
  for (const char* argument : arguments) {
    const std::string_view word = argument ? argument : "";
    if (word == "--" || word == "--help" || word == "-h") break;
    words.push_back(argument ? argument : "");
  }
  CommandForms forms;
  try {
    forms.app.parse(static_cast<int>(words.size()), words.data());
  } catch (const CLI::ParseError&) {
  }
  for (const CommandForms::Command& command : forms.commands) {
    if (!command.app->parsed()) continue;
    const std::string name = "zorb " + command.app->get_name();
    return "usage: " + name + (command.form.empty() ? "" : " ") + command.form + "; run '" + name + " --help' for more.";
  }
  return "usage: zorb [COMMAND] [OPTIONS] [PROMPT]; run 'zorb --help' for more.";
}

}  // namespace zorb::tools
