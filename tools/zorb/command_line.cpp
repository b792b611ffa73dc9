#include "tools/zorb/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>
#include <string>

#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url_components.h"

namespace zorb::tools {

namespace {

Error usageError(std::string message) { return Error("usage", std::move(message)); }

std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

const char* jobOption(CommandLine::Job job) {
  switch (job) {
    case CommandLine::Job::session: return "--session";
    case CommandLine::Job::signOut: return "--sign-out";
    case CommandLine::Job::png: return "--png";
    case CommandLine::Job::pngGallery: return "--png-gallery";
    case CommandLine::Job::pngToolbar: return "--png-toolbar";
    case CommandLine::Job::dictate: return "--dictate";
    case CommandLine::Job::voice: return "--voice";
    case CommandLine::Job::signIn: return "--sign-in";
    case CommandLine::Job::help: return "--help";
    case CommandLine::Job::open: return "--open-url, --universal-link, --notification or --intent";
    case CommandLine::Job::cardsPng: return "--cards-png";
    case CommandLine::Job::sidebar: return "--sidebar";
    case CommandLine::Job::reportIssue: return "--report-issue";
    case CommandLine::Job::chat: break;
  }
  return "a prompt";
}

// "FROM:TO" in seconds, FROM < TO: both from the review's start (0 <= FROM),
// or both counted back from its end (TO < 0, "-6.5:-3").
std::optional<std::pair<double, double>> parseTrim(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view part) -> std::optional<double> {
    double value = 0;
    const char* end = part.data() + part.size();
    auto [at, error] = std::from_chars(part.data(), end, value);
    if (part.empty() || error != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
    return value;
  };
  auto from = number(text.substr(0, colon));
  auto to = number(text.substr(colon + 1));
  if (!from || !to || *to <= *from || (*from < 0 && *to >= 0)) return std::nullopt;
  return std::pair{*from, *to};
}

}  // namespace

std::string BackendOrigin::base() const {
  const bool bare6 = host.find(':') != std::string::npos && !host.starts_with("[");
  return scheme + "://" + (bare6 ? "[" + host + "]" : host);
}

Result<BackendOrigin> parseBackendOrigin(std::string_view url) {
  auto refuse = [&](const std::string& why) {
    return usageError("--backend " + std::string(url) + ": " + why);
  };
  Result<foundation::UrlComponents> parsed = foundation::UrlComponents::parse(url);
  if (!parsed) return refuse("not a URL");
  BackendOrigin origin;
  origin.scheme = lowercased(parsed->scheme().value_or(""));
  if (origin.scheme != "http" && origin.scheme != "https") return refuse("only http and https are served");
  origin.host = parsed->host().value_or("");
  if (origin.host.empty()) return refuse("names no host");
  if (parsed->user() || parsed->password()) return refuse("an origin has no user or password");
  const std::string path = parsed->percentEncodedPath();
  if (!path.empty() && path != "/") return refuse("an origin has no path");
  if (parsed->percentEncodedQuery()) return refuse("an origin has no query");
  if (parsed->percentEncodedFragment()) return refuse("an origin has no fragment");
  const std::optional<int> port = parsed->port();
  if (port && (*port < 1 || *port > 65535)) return refuse("the port is not between 1 and 65535");
  origin.port = port.value_or(origin.scheme == "https" ? 443 : 80);
  return origin;
}

Result<CommandLine> parseCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  std::optional<CommandLine::Job> job;
  auto chooseJob = [&](CommandLine::Job chosen) -> std::optional<Error> {
    if (job && *job != chosen) {
      return usageError(std::string(jobOption(chosen)) + " cannot go with " + jobOption(*job));
    }
    job = chosen;
    return std::nullopt;
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i] ? arguments[i] : "";
    auto value = [&](std::string_view option) -> Result<std::string> {
      if (i + 1 >= arguments.size() || !arguments[i + 1]) {
        return usageError(std::string(option) + " needs a value");
      }
      return std::string(arguments[++i]);
    };
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      if (line.prompt) return usageError("one prompt only; quote a prompt of several words");
      line.prompt = std::string(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      line.job = CommandLine::Job::help;
      return line;
    } else if (argument == "--session") {
      if (auto e = chooseJob(CommandLine::Job::session)) return *e;
    } else if (argument == "--sign-out") {
      if (auto e = chooseJob(CommandLine::Job::signOut)) return *e;
    } else if (argument == "--png") {
      if (auto e = chooseJob(CommandLine::Job::png)) return *e;
      Result<std::string> path = value(argument);
      if (!path) return path.error();
      line.pngPath = *path;
    } else if (argument == "--png-gallery") {
      if (auto e = chooseJob(CommandLine::Job::pngGallery)) return *e;
      Result<std::string> dir = value(argument);
      if (!dir) return dir.error();
      line.galleryDirectory = *dir;
    } else if (argument == "--gallery-part") {
      Result<std::string> text = value(argument);
      if (!text) return text.error();
      const std::size_t slash = text->find('/');
      int k = -1;
      int n = 0;
      const char* end = text->data() + text->size();
      bool parsed = slash != std::string::npos;
      if (parsed) {
        auto [kEnd, kError] = std::from_chars(text->data(), text->data() + slash, k);
        auto [nEnd, nError] = std::from_chars(text->data() + slash + 1, end, n);
        parsed = kError == std::errc() && kEnd == text->data() + slash && nError == std::errc() && nEnd == end;
      }
      if (!parsed || n < 1 || n > 64 || k < 0 || k >= n) {
        return usageError("--gallery-part takes K/N with 0 <= K < N <= 64, not " + *text);
      }
      line.galleryPart = std::pair{k, n};
    } else if (argument == "--png-toolbar") {
      if (auto e = chooseJob(CommandLine::Job::pngToolbar)) return *e;
      Result<std::string> dir = value(argument);
      if (!dir) return dir.error();
      line.galleryDirectory = *dir;
    } else if (argument == "--cards-png") {
      if (auto e = chooseJob(CommandLine::Job::cardsPng)) return *e;
      Result<std::string> dir = value(argument);
      if (!dir) return dir.error();
      line.cardsDirectory = *dir;
    } else if (argument == "--report-issue") {
      if (auto e = chooseJob(CommandLine::Job::reportIssue)) return *e;
      Result<std::string> text = value(argument);
      if (!text) return text.error();
      line.reportText = *text;
    } else if (argument == "--read-aloud") {
      Result<std::string> wav = value(argument);
      if (!wav) return wav.error();
      line.readAloudWav = *wav;
    } else if (argument == "--companion-clip") {
      Result<std::string> path = value(argument);
      if (!path) return path.error();
      line.companionClipPath = *path;
    } else if (argument == "--clip-share") {
      Result<std::string> path = value(argument);
      if (!path) return path.error();
      line.clipSharePath = *path;
    } else if (argument == "--user-audio") {
      Result<std::string> path = value(argument);
      if (!path) return path.error();
      line.clipUserAudio = *path;
    } else if (argument == "--uncaptioned") {
      Result<std::string> path = value(argument);
      if (!path) return path.error();
      line.clipUncaptioned = *path;
    } else if (argument == "--trim") {
      Result<std::string> range = value(argument);
      if (!range) return range.error();
      auto trim = parseTrim(*range);
      if (!trim) {
        return usageError("--trim takes FROM:TO, seconds with FROM below TO, both from the review's start or both "
                          "negative, from its end");
      }
      line.clipTrim = *trim;
    } else if (argument == "--companion-screens") {
      Result<std::string> dir = value(argument);
      if (!dir) return dir.error();
      line.companionScreensDir = *dir;
    } else if (argument == "--audio") {
      Result<std::string> path = value(argument);
      if (!path) return path.error();
      line.companionClipAudio = *path;
    } else if (argument == "--companion") {
      Result<std::string> id = value(argument);
      if (!id) return id.error();
      line.companionId = *id;
    } else if (argument == "--say") {
      Result<std::string> text = value(argument);
      if (!text) return text.error();
      if (!foundation::isValidUtf8(*text)) return usageError("the text is not valid UTF-8");
      line.companionSay.push_back(*text);
    } else if (argument == "--silence") {
      line.companionSilence = true;
    } else if (argument == "--dictate") {
      if (auto e = chooseJob(CommandLine::Job::dictate)) return *e;
      Result<std::string> wav = value(argument);
      if (!wav) return wav.error();
      line.dictationWav = *wav;
    } else if (argument == "--voice") {
      if (auto e = chooseJob(CommandLine::Job::voice)) return *e;
    } else if (argument == "--voice-url") {
      Result<std::string> url = value(argument);
      if (!url) return url.error();
      if (url->rfind("ws://", 0) != 0 && url->rfind("wss://", 0) != 0) {
        return usageError("--voice-url takes a ws:// or wss:// address, not " + *url);
      }
      line.voiceUrl = *url;
    } else if (argument == "--camera") {
      Result<std::string> source = value(argument);
      if (!source) return source.error();
      line.voiceCamera = *source;
    } else if (argument == "--input" || argument == "--output" || argument == "--text") {
      Result<std::string> v = value(argument);
      if (!v) return v.error();
      (argument == "--input" ? line.voiceInputWav : argument == "--output" ? line.voiceOutputWav : line.voiceText) = *v;
    } else if (argument == "--screen") {
      Result<std::string> name = value(argument);
      if (!name) return name.error();
      line.screen = *name;
    } else if (argument == "--model") {
      Result<std::string> mode = value(argument);
      if (!mode) return mode.error();
      std::string lower = *mode;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      if (lower != "auto" && lower != "fast" && lower != "expert" && lower != "brontal") {
        return usageError("--model takes auto, fast, expert or brontal, not " + *mode);
      }
      line.model = *mode;
    } else if (argument == "--attach") {
      Result<std::string> path = value(argument);
      if (!path) return path.error();
      line.attach = *path;
    } else if (argument == "--dark") {
      line.dark = true;
    } else if (argument == "--keep-running") {
      line.keepRunning = true;
    } else if (argument == "--size") {
      Result<std::string> size = value(argument);
      if (!size) return size.error();
      // Both numbers whole, nothing after them.
      auto number = [](std::string_view text, double& out) {
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
      };
      const std::string_view text = *size;
      const auto x = text.find('x');
      double w = 0, h = 0;
      if (x == std::string_view::npos || !number(text.substr(0, x), w) || !number(text.substr(x + 1), h)) {
        w = h = 0;
      }
      if (!(w >= 1 && h >= 1 && w <= 10000 && h <= 10000)) {
        return usageError("--size takes WIDTHxHEIGHT in points, each from 1 to 10000, not " + *size);
      }
      line.size = std::pair{w, h};
    } else if (argument == "--backend") {
      Result<std::string> url = value(argument);
      if (!url) return url.error();
      Result<BackendOrigin> origin = parseBackendOrigin(*url);
      if (!origin) return origin.error();
      line.backend = *origin;
    } else if (argument == "--sign-in") {
      if (auto e = chooseJob(CommandLine::Job::signIn)) return *e;
    } else if (argument == "--skip") {
      line.skip = true;
    } else if (argument == "--sign-in-email") {
      Result<std::string> address = value(argument);
      if (!address) return address.error();
      if (address->find('@') == std::string::npos) return usageError("--sign-in-email takes an e-mail address, not " + *address);
      line.signInEmail = *address;
    } else if (argument == "--sign-in-google") {
      line.signInWithGoogle = true;
    } else if (argument == "--sidebar") {
      if (auto e = chooseJob(CommandLine::Job::sidebar)) return *e;
    } else if (argument == "--search") {
      Result<std::string> text = value(argument);
      if (!text) return text.error();
      if (!foundation::isValidUtf8(*text)) return usageError("--search takes text in UTF-8");
      line.sidebarSearch = *text;
    } else if (argument == "--page") {
      Result<std::string> name = value(argument);
      if (!name) return name.error();
      if (*name != "sidebar" && *name != "ask" && *name != "lumora" && *name != "companions") {
        return usageError("--page takes sidebar, ask, lumora or companions, not " + *name);
      }
      line.page = *name;
    } else if (argument == "--panel") {
      line.panel = true;
    } else if (argument == "--conversation") {
      Result<std::string> id = value(argument);
      if (!id) return id.error();
      if (id->empty() || !foundation::isValidUtf8(*id)) return usageError("--conversation takes a conversation's id");
      line.conversationId = *id;
    } else if (argument == "--json") {
      line.json = true;
    } else if (argument == "--verbose") {
      line.verbose = true;
    } else if (argument == "--seed-conversations") {
      Result<std::string> count = value(argument);
      if (!count) return count.error();
      int n = -1;
      auto [ptr, ec] = std::from_chars(count->data(), count->data() + count->size(), n);
      if (ec != std::errc() || ptr != count->data() + count->size() || n < 0 || n > 100000) {
        return usageError("--seed-conversations takes a count from 0 to 100000, not " + *count);
      }
      line.seedConversations = n;
    } else if (argument == "--long") {
      Result<std::string> count = value(argument);
      if (!count) return count.error();
      int n = -1;
      auto [ptr, ec] = std::from_chars(count->data(), count->data() + count->size(), n);
      if (ec != std::errc() || ptr != count->data() + count->size() || n < 1 || n > 5000) {
        return usageError("--long takes a count of turns from 1 to 5000, not " + *count);
      }
      line.longTurns = n;
    } else if (argument == "--intent") {
      Result<std::string> name = value(argument);
      if (!name) return name.error();
      if (*name != "ask" && *name != "open" && *name != "open-nolu" && *name != "mute" && *name != "deafen" &&
          *name != "close") {
        return usageError("--intent takes ask, open, open-nolu, mute, deafen or close, not " + *name);
      }
      if (line.intent) return usageError("--intent is given once");
      line.intent = *name;
    } else if (argument == "--open-url" || argument == "--universal-link" || argument == "--notification") {
      Result<std::string> v = value(argument);
      if (!v) return v.error();
      auto& slot = argument == "--open-url" ? line.openURL
                   : argument == "--universal-link" ? line.universalLink
                                                    : line.notificationFile;
      if (slot) return usageError(std::string(argument) + " is given once");
      if (argument != "--notification" && !foundation::isValidUtf8(*v)) {
        return usageError(std::string(argument) + " takes a link in UTF-8");
      }
      slot = *v;
    } else {
      return usageError("unknown option " + std::string(argument));
    }
  }
  // A way into the app runs the app's start-up; with --png the window is
  // drawn after.
  if (line.openURL || line.universalLink || line.notificationFile || line.intent) {
    if (job && *job != CommandLine::Job::png) {
      return usageError(std::string(jobOption(CommandLine::Job::open)) + " cannot go with " + jobOption(*job));
    }
    if (line.screen) return usageError("--screen cannot go with " + std::string(jobOption(CommandLine::Job::open)));
    if (line.prompt) return usageError(std::string("a prompt cannot go with ") + jobOption(CommandLine::Job::open));
    job = CommandLine::Job::open;
  }
  // The companion clip: --companion-clip OUT.mp4 [--audio FILE] [--png FILE].
  // The captioned clip and the companion screens stand alone.
  if ((line.clipUserAudio || line.clipTrim || line.clipUncaptioned) && !line.clipSharePath) {
    return usageError("--user-audio, --trim and --uncaptioned go with --clip-share");
  }
  if (line.clipSharePath || line.companionScreensDir) {
    if (job || line.prompt || line.screen || line.dark || line.size || line.attach || line.backend || line.page ||
        line.companionClipPath || line.companionId || line.pngPath ||
        (line.clipSharePath && line.companionScreensDir) || (line.companionScreensDir && line.companionClipAudio)) {
      return usageError(line.clipSharePath ? "--clip-share takes only --audio, --user-audio, --trim and --uncaptioned"
                                           : "--companion-screens takes nothing else");
    }
    return line;
  }
  if (line.companionClipAudio && !line.companionClipPath) return usageError("--audio goes with --companion-clip");
  if (line.companionClipPath) {
    if (job && *job != CommandLine::Job::png) {
      return usageError(std::string("--companion-clip cannot go with ") + jobOption(*job));
    }
    if (line.prompt || line.screen || line.dark || line.size || line.attach || line.backend || line.page) {
      return usageError("--companion-clip takes only --audio and --png");
    }
  }
  // The companion call: --companion ID [--say TEXT ...].
  if (!line.companionSay.empty() && !line.companionId) return usageError("--say goes with --companion");
  if (line.companionSilence && !line.companionId) return usageError("--silence goes with --companion");
  // --png FILE [--dark] [--size WxH] with --companion: the companion screen as the call ends.
  if (line.companionId && job == CommandLine::Job::png) {
    if (line.screen || line.attach || line.longTurns || line.page) {
      return usageError("--companion takes only --say, --silence and --png");
    }
    job.reset();
  }
  if (line.companionId) {
    if (job || line.prompt || line.backend || line.companionClipPath) {
      return usageError("--companion takes only --say, --silence and --png");
    }
  }
  if (line.companionId && line.pngPath) return line;
  line.job = job.value_or(CommandLine::Job::chat);
  if (line.keepRunning && line.job != CommandLine::Job::open) {
    return usageError(std::string("--keep-running goes with ") + jobOption(CommandLine::Job::open));
  }
  // The sidebar drawn: --png FILE --page sidebar; the main screen's other
  // pages: the main scene's screens, the full bar for a signed-in account
  // (--sign-in-google), the anonymous one otherwise.
  if (line.panel && !line.page) return usageError("--panel goes with --page ask");
  if (line.page) {
    if (line.job != CommandLine::Job::png) return usageError("--page goes with --png");
    if (line.screen) return usageError("--page cannot go with --screen");
    if (*line.page == "sidebar") {
      if (line.panel) return usageError("--panel goes with --page ask");
      line.job = CommandLine::Job::sidebar;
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
    if (line.job != CommandLine::Job::png) return usageError("--long goes with --png");
    if (line.backend) return usageError("--long cannot go with --backend");
    if (!line.screen) line.screen = "conversation-long-paged";
    if (!line.screen->starts_with("conversation-long-")) {
      return usageError("--long goes with the conversation-long-* screens, not " + *line.screen);
    }
  }
  // A prompt drawn without a screen named: the chat page once the reply
  // has finished.
  if (line.job == CommandLine::Job::png && !line.screen && line.prompt) line.screen = "conversation-finished";
  if (line.sidebarSearch && line.job != CommandLine::Job::sidebar) return usageError("--search goes with --sidebar");
  if (line.seedConversations && line.job != CommandLine::Job::sidebar && line.job != CommandLine::Job::session) {
    return usageError("--seed-conversations goes with --sidebar or --session");
  }
  if (line.seedConversations && line.backend) return usageError("--seed-conversations cannot go with --backend");
  // Checked before anything is sent: the prompt must be encodable.
  if (line.prompt && !foundation::isValidUtf8(*line.prompt)) return usageError("the prompt is not valid UTF-8");
  if (line.reportText && !foundation::isValidUtf8(*line.reportText)) return usageError("the report is not valid UTF-8");
  if (line.prompt && line.job != CommandLine::Job::chat && line.job != CommandLine::Job::png &&
      line.job != CommandLine::Job::cardsPng && line.job != CommandLine::Job::reportIssue) {
    return usageError(std::string("a prompt cannot go with ") + jobOption(line.job));
  }
  if ((line.voiceInputWav || line.voiceText || line.voiceOutputWav || line.voiceUrl) && line.job != CommandLine::Job::voice) {
    return usageError("--input, --text, --output and --voice-url go with --voice");
  }
  if (line.voiceCamera && line.job != CommandLine::Job::voice) return usageError("--camera goes with --voice");
  if (line.job == CommandLine::Job::voice) {
    if (static_cast<bool>(line.voiceInputWav) == static_cast<bool>(line.voiceText)) {
      return usageError("--voice takes one of --input WAV and --text TEXT");
    }
    if (!line.voiceOutputWav) return usageError("--voice needs --output WAV");
    if (line.voiceUrl && !line.backend) return usageError("--voice-url goes with --backend");
    if (line.voiceText && !foundation::isValidUtf8(*line.voiceText)) return usageError("the text is not valid UTF-8");
  }
  if ((line.skip || line.signInEmail) && line.job != CommandLine::Job::signIn) {
    return usageError(std::string(line.skip ? "--skip" : "--sign-in-email") + " goes with --sign-in");
  }
  if (line.skip && line.signInEmail) return usageError("--skip cannot go with --sign-in-email");
  if (line.signInWithGoogle && line.job != CommandLine::Job::session && line.job != CommandLine::Job::sidebar) {
    return usageError("--sign-in-google goes with --session");
  }
  const bool drawn = line.job == CommandLine::Job::png || (line.job == CommandLine::Job::open && line.pngPath) ||
                     (line.job == CommandLine::Job::sidebar && line.pngPath);
  if ((line.screen || line.dark || line.size) && !drawn) {
    return usageError(std::string(line.screen ? "--screen" : line.dark ? "--dark" : "--size") + " goes with --png");
  }
  if (line.attach && line.job != CommandLine::Job::png) return usageError("--attach goes with --png");
  if (line.galleryPart && line.job != CommandLine::Job::pngGallery) return usageError("--gallery-part goes with --png-gallery");
  if (line.model && line.job != CommandLine::Job::chat) return usageError("--model goes with the chat job");
  if ((line.conversationId || line.json) && line.job != CommandLine::Job::chat) {
    return usageError(std::string(line.json ? "--json" : "--conversation") + " goes with the chat job");
  }
  if (line.readAloudWav && line.job != CommandLine::Job::chat) {
    return usageError(std::string("--read-aloud cannot go with ") + jobOption(line.job));
  }
  if (line.backend && line.job != CommandLine::Job::chat && line.job != CommandLine::Job::session &&
      line.job != CommandLine::Job::png && line.job != CommandLine::Job::pngGallery &&
      line.job != CommandLine::Job::pngToolbar && line.job != CommandLine::Job::voice &&
      line.job != CommandLine::Job::open && line.job != CommandLine::Job::cardsPng && line.job != CommandLine::Job::sidebar &&
      line.job != CommandLine::Job::reportIssue) {
    return usageError(std::string("--backend cannot go with ") + jobOption(line.job));
  }
  return line;
}

}  // namespace zorb::tools
