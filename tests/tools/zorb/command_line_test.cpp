#include "tools/zorb/command_line.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <variant>
#include <vector>

namespace zorb::tools {
namespace {

Result<CommandLine> parse(std::vector<const char*> arguments) { return parseCommandLine(arguments); }

// The command's options as parsed, of the command `Job`.
template <class Job>
const Job& as(const Result<CommandLine>& line) {
  return std::get<Job>(line->command);
}

// Which command the line names: its struct's place among the commands.
template <class Job, std::size_t at = 0>
constexpr std::size_t job() {
  if constexpr (std::is_same_v<std::variant_alternative_t<at, Command>, Job>) {
    return at;
  } else {
    return job<Job, at + 1>();
  }
}

// The prompt of a command that takes one.
std::optional<std::string> promptOf(const Command& command) {
  return std::visit(
      [](const auto& c) -> std::optional<std::string> {
        if constexpr (requires { c.prompt; }) {
          if constexpr (std::is_same_v<std::decay_t<decltype(c.prompt)>, std::optional<std::string>>) return c.prompt;
        }
        return std::nullopt;
      },
      command);
}

TEST(CommandLineTest, JobsAndTheirOptions) {
  static const struct {
    std::vector<const char*> arguments;
    std::size_t job;
    const char* prompt;  // none when null
  } cases[] = {
      {{}, job<ChatCommand>(), nullptr},
      {{"What is a fox?"}, job<ChatCommand>(), "What is a fox?"},
      {{"--backend", "http://127.0.0.1:8080", "hi"}, job<ChatCommand>(), "hi"},
      {{"--", "--not-an-option"}, job<ChatCommand>(), "--not-an-option"},
      {{"--", "-"}, job<ChatCommand>(), "-"},
      // A word that names no command, or any after "--", is the prompt.
      {{"poem"}, job<ChatCommand>(), "poem"},
      {{"--", "sidebr"}, job<ChatCommand>(), "sidebr"},
      {{"help"}, job<HelpCommand>(), nullptr},
      {{"help", "sidebar"}, job<HelpCommand>(), nullptr},
      {{"session", "--sign-in-google"}, job<SessionCommand>(), nullptr},
      {{"sign-out"}, job<SignOutCommand>(), nullptr},
      {{"screens", "--png", "out.png"}, job<ScreenCommand>(), nullptr},
      {{"screens", "--screen", "symbols", "--png", "out.png", "--dark", "--size", "820x1180"}, job<ScreenCommand>(), nullptr},
      {{"gallery", "renders"}, job<GalleryCommand>(), nullptr},
      {{"gallery", "renders", "--gallery-part", "3/8"}, job<GalleryCommand>(), nullptr},
      {{"toolbar", "toolbar", "--backend", "http://127.0.0.1:8080"}, job<ToolbarCommand>(), nullptr},
      {{"cards", "cards", "weathercard"}, job<CardsCommand>(), "weathercard"},
      {{"report", "Too long", "--backend", "http://127.0.0.1:8080", "hi"}, job<ReportCommand>(), "hi"},
      {{"screens", "--png", "bar.png", "--screen", "composer-typed", "What is a fox?"}, job<ScreenCommand>(), "What is a fox?"},
      {{"dictate", "speech.wav"}, job<DictateCommand>(), nullptr},
      {{"voice", "--input", "q.wav", "--output", "r.wav"}, job<VoiceCommand>(), nullptr},
      {{"voice", "--text", "hi", "--output", "r.wav"}, job<VoiceCommand>(), nullptr},
      {{"--help", "--bogus"}, job<HelpCommand>(), nullptr},
      {{"sign-in", "--skip"}, job<SignInCommand>(), nullptr},
      {{"sign-in", "--sign-in-email", "ann@example.com"}, job<SignInCommand>(), nullptr},
      {{"open", "--open-url", "orda-zorb://voice-mode"}, job<OpenCommand>(), nullptr},
      {{"open", "--intent", "ask"}, job<OpenCommand>(), nullptr},
      {{"open", "--universal-link", "https://zorb.example/c/1", "--png", "w.png", "--dark"}, job<OpenCommand>(), nullptr},
      {{"open", "--notification", "tap.json", "--backend", "http://127.0.0.1:9"}, job<OpenCommand>(), nullptr},
  };
  for (const auto& c : cases) {
    auto line = parse(c.arguments);
    ASSERT_TRUE(line) << line.error().message();
    EXPECT_EQ(line->command.index(), c.job);
    EXPECT_EQ(promptOf(line->command), c.prompt ? std::optional<std::string>(c.prompt) : std::nullopt);
  }
  EXPECT_TRUE(as<SessionCommand>(parse({"session", "--sign-in-google"})).signInWithGoogle);
  EXPECT_EQ(as<ScreenCommand>(parse({"screens", "--png", "out.png"})).pngPath, "out.png");
  EXPECT_EQ(as<DictateCommand>(parse({"dictate", "speech.wav"})).wav, "speech.wav");
  EXPECT_FALSE(parse({"dictate"}));
  auto voice = parse({"voice", "--input", "q.wav", "--output", "r.wav"});
  EXPECT_EQ(as<VoiceCommand>(voice).inputWav, "q.wav");
  EXPECT_EQ(as<VoiceCommand>(voice).outputWav, "r.wav");
  EXPECT_FALSE(parse({"voice", "--output", "r.wav"}));                                 // nothing to say
  EXPECT_FALSE(parse({"voice", "--input", "q.wav", "--text", "hi", "--output", "r.wav"}));  // both
  EXPECT_FALSE(parse({"voice", "--input", "q.wav"}));                                  // nowhere to play
  EXPECT_FALSE(parse({"--input", "q.wav", "--output", "r.wav"}));                        // without --voice
  EXPECT_EQ(as<VoiceCommand>(parse({"voice", "--text", "hi", "--output", "r.wav", "--backend", "http://127.0.0.1:8080", "--voice-url", "ws://127.0.0.1:9/realtime"})).voiceUrl,
            "ws://127.0.0.1:9/realtime");
  EXPECT_FALSE(parse({"voice", "--text", "hi", "--output", "r.wav", "--voice-url", "ws://127.0.0.1:9/realtime"}));
  EXPECT_FALSE(parse({"voice", "--text", "hi", "--output", "r.wav", "--backend", "http://127.0.0.1:8080", "--voice-url", "http://127.0.0.1:9/realtime"}));
  EXPECT_EQ(as<VoiceCommand>(parse({"voice", "--text", "hi", "--output", "r.wav", "--camera", "pattern"})).camera, "pattern");
  EXPECT_FALSE(parse({"--camera", "pattern"}));                                           // without --voice
  EXPECT_FALSE(parse({"voice", "--text", "hi", "--output", "r.wav", "--camera"}));     // no source
  EXPECT_EQ(as<ChatCommand>(parse({"--read-aloud", "reply.wav", "hi"})).readAloudWav, "reply.wav");
  EXPECT_FALSE(parse({"screens", "--read-aloud", "reply.wav", "--png", "b.png"}));
  EXPECT_FALSE(parse({"--read-aloud"}));
  EXPECT_EQ(as<ChatCommand>(parse({"--model", "Fast", "hi"})).model, "Fast");
  EXPECT_FALSE(parse({"dictate", "a.wav", "--png", "b.png"}));
  auto clip = parse({"companion-clip", "clip.mp4", "--png", "puppet.png", "--audio", "reply.wav"});
  EXPECT_EQ(as<CompanionClipCommand>(clip).out, "clip.mp4");
  EXPECT_EQ(as<CompanionClipCommand>(clip).audio, "reply.wav");
  EXPECT_EQ(as<CompanionClipCommand>(clip).pngPath, "puppet.png");
  EXPECT_EQ(as<CompanionClipCommand>(parse({"companion-clip", "clip.mp4"})).audio, std::nullopt);
  for (std::vector<const char*> refused : {std::vector<const char*>{"--audio", "reply.wav"},
                                           {"companion-clip"},
                                           {"companion-clip", "clip.mp4", "--dictate", "a.wav"},
                                           {"companion-clip", "clip.mp4", "--png", "p.png", "--dark"},
                                           {"companion-clip", "clip.mp4", "hello"}}) {
    EXPECT_FALSE(parse(refused)) << refused[0];
  }
  auto share = parse({"clip-share", "share.mp4", "--audio", "reply.wav"});
  EXPECT_EQ(as<ClipShareCommand>(share).out, "share.mp4");
  EXPECT_EQ(as<ClipShareCommand>(share).audio, "reply.wav");
  auto trimmed = parse({"clip-share", "share.mp4", "--user-audio", "me.wav", "--trim", "1.5:4", "--uncaptioned", "p.mp4"});
  EXPECT_EQ(as<ClipShareCommand>(trimmed).userAudio, "me.wav");
  EXPECT_EQ(as<ClipShareCommand>(trimmed).uncaptioned, "p.mp4");
  EXPECT_EQ(as<ClipShareCommand>(trimmed).trim, (std::pair<double, double>{1.5, 4}));
  EXPECT_EQ(as<ClipShareCommand>(parse({"clip-share", "a.mp4", "--trim", "-6.5:-3"})).trim, (std::pair<double, double>{-6.5, -3}));
  // Around the end of the review's last words.
  EXPECT_EQ(as<ClipShareCommand>(parse({"clip-share", "a.mp4", "--trim", "-1:2"})).trim, (std::pair<double, double>{-1, 2}));
  EXPECT_EQ(as<CompanionScreensCommand>(parse({"companion-screens", "dir"})).directory, "dir");
  for (std::vector<const char*> refused : {std::vector<const char*>{"clip-share"},
                                           {"clip-share", "a.mp4", "--trim", "4:1.5"},
                                           {"clip-share", "a.mp4", "--trim", "-1:-2"},
                                           {"clip-share", "a.mp4", "--trim", "1:2:3"},
                                           {"clip-share", "a.mp4", "--trim", "1:nan"},
                                           {"clip-share", "a.mp4", "--trim", "1"},
                                           {"companion-clip", "a.mp4", "--trim", "1:2"},
                                           {"--user-audio", "me.wav"},
                                           {"--uncaptioned", "p.mp4"},
                                           {"companion-clip", "a.mp4", "--uncaptioned", "p.mp4"},
                                           {"clip-share", "a.mp4", "--png", "p.png"},
                                           {"clip-share", "a.mp4", "--companion-screens", "dir"},
                                           {"companion-screens", "dir", "--audio", "a.wav"},
                                           {"companion-screens", "dir", "--dark"},
                                           {"companion-screens", "dir", "hello"}}) {
    EXPECT_FALSE(parse(refused)) << refused[0] << " " << refused.size();
  }
  auto screen = parse({"screens", "--png", "out.png", "--screen", "symbols", "--dark", "--size", "820x1180.5"});
  EXPECT_EQ(as<ScreenCommand>(screen).screen, "symbols");
  EXPECT_TRUE(as<ScreenCommand>(screen).look.dark);
  EXPECT_EQ(as<ScreenCommand>(screen).look.size, (std::pair<double, double>{820, 1180.5}));
  EXPECT_FALSE(as<ScreenCommand>(parse({"screens", "--png", "out.png"})).look.dark);
  EXPECT_EQ(as<ScreenCommand>(parse({"screens", "--png", "b.png", "--screen", "composer-attached", "--attach", "notes.pdf"})).attach, "notes.pdf");
  EXPECT_EQ(as<GalleryCommand>(parse({"gallery", "renders"})).directory, "renders");
  EXPECT_EQ(as<GalleryCommand>(parse({"gallery", "renders", "--backend", "http://127.0.0.1:8080"})).backend->port, 8080);
  EXPECT_FALSE(parse({"gallery", "renders", "a prompt"}));
  EXPECT_EQ(as<ToolbarCommand>(parse({"toolbar", "toolbar"})).directory, "toolbar");
  EXPECT_FALSE(parse({"toolbar", "toolbar", "a prompt"}));
  EXPECT_FALSE(parse({"toolbar", "toolbar", "--model", "fast"}));
  EXPECT_EQ(as<CardsCommand>(parse({"cards", "cards", "--backend", "http://127.0.0.1:8080"})).directory, "cards");
  EXPECT_FALSE(parse({"cards"}));
  EXPECT_EQ(as<ReportCommand>(parse({"report", "Too long"})).text, "Too long");
  EXPECT_FALSE(parse({"report"}));
  EXPECT_FALSE(parse({"report", "x", "--png", "out.png"}));
  EXPECT_FALSE(parse({"report", "\xff"}));
  EXPECT_FALSE(parse({"--bogus", "--help"}));  // the first problem wins
  auto signIn = parse({"sign-in", "--sign-in-email", "ann+mfa@example.com"});
  EXPECT_EQ(as<SignInCommand>(signIn).email, "ann+mfa@example.com");
  EXPECT_FALSE(as<SignInCommand>(signIn).skip);
  EXPECT_TRUE(as<SignInCommand>(parse({"sign-in", "--skip"})).skip);
}

TEST(CommandLineTest, UsageErrorsSayWhatIsWrong) {
  static const struct {
    std::vector<const char*> arguments;
    const char* says;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"open", "--open-url", "a", "--open-url", "b"}, "--open-url is given once"},
      {{"session", "--open-url", "a"}, "unknown option --open-url"},
      {{"open", "--notification", "f.json", "hi"}, "open takes no argument like hi"},
      {{"open", "--intent", "dance"}, "--intent takes ask, open, open-nolu, mute, deafen or close, not dance"},
      {{"open", "--keep-running"}, "open needs --open-url, --universal-link, --notification or --intent"},
      {{"open", "--notification"}, "--notification needs a value"},
      {{"-x"}, "unknown option -x"},
      {{"--backend"}, "--backend needs a value"},
      {{"screens", "--png"}, "--png needs a value"},
      {{"toolbar"}, "toolbar needs DIR"},
      {{"one", "two"}, "one prompt only"},
      {{"session", "hi"}, "session takes no argument like hi"},
      {{"session", "sign-out"}, "session takes no argument like sign-out"},
      {{"--sign-in-google"}, "unknown option --sign-in-google"},
      {{"sign-out", "--backend", "http://h:1"}, "unknown option --backend"},
      {{"\xff\xfe"}, "not valid UTF-8"},
      {{"--backend", "ftp://h:1"}, "only http and https"},
      {{"gallery"}, "gallery needs DIR"},
      {{"gallery", "d", "--png", "a.png"}, "unknown option --png"},
      {{"gallery", "d", "--dark"}, "unknown option --dark"},
      {{"sidebar", "--dark"}, "--dark goes with --png"},
      {{"screens", "--png", "a.png", "--attach"}, "--attach needs a value"},
      {{"gallery", "d", "--gallery-part", "2/2"}, "--gallery-part takes K/N with 0 <= K < N <= 64, not 2/2"},
      {{"gallery", "d", "--gallery-part", "1"}, "--gallery-part takes K/N with 0 <= K < N <= 64, not 1"},
      {{"gallery", "d", "--gallery-part", "-1/4"}, "--gallery-part takes K/N with 0 <= K < N <= 64, not -1/4"},
      {{"gallery", "d", "--gallery-part", "1/4x"}, "--gallery-part takes K/N with 0 <= K < N <= 64, not 1/4x"},
      {{"screens", "--png", "a.png", "--size", "820"}, "--size takes WIDTHxHEIGHT"},
      {{"screens", "--png", "a.png", "--size", "0x100"}, "--size takes WIDTHxHEIGHT"},
      {{"screens", "--png", "a.png", "--size", "10x10px"}, "--size takes WIDTHxHEIGHT"},
      {{"screens", "--png", "a.png", "--sign-in-google"}, "--sign-in-google goes with --page"},
      {{"session", "--sign-in-email", "a@b.c"}, "unknown option --sign-in-email"},
      {{"sign-in", "--sign-in-email", "nobody"}, "takes an e-mail address"},
      {{"sign-in", "--sign-in-email"}, "--sign-in-email needs a value"},
      {{"sign-in", "--skip", "--sign-in-email", "a@b.c"}, "--skip cannot go with --sign-in-email"},
      {{"voice", "--output", "r.wav"}, "voice takes one of --input WAV and --text TEXT"},
      {{"voice", "--text", "hi"}, "voice needs --output WAV"},
      {{"--model", "turbo", "hi"}, "--model takes auto, fast, expert or brontal, not turbo"},
      {{"--model"}, "--model needs a value"},
      {{"screens", "--png", "a.png", "--model", "fast"}, "unknown option --model"},
      // A command's name mistyped is named; "help" is the help.
      {{"sidebr"}, "no command called sidebr; did you mean sidebar? ('zorb -- sidebr' sends it as a prompt)"},
      {{"sign-ot", "--json"}, "did you mean sign-out?"},
      {{"sign-i"}, "did you mean sign-in?"},
      {{"--backend", "http://h:1", "gallry"}, "did you mean gallery?"},
  };
  for (const auto& c : cases) {
    auto line = parse(c.arguments);
    ASSERT_FALSE(line) << c.says;
    EXPECT_NE(line.error().message().find(c.says), std::string::npos) << line.error().message();
  }
}

TEST(CommandLineTest, TheBackendIsAnHttpOrHttpsOrigin) {
  static const struct {
    const char* url;
    const char* base;  // null when refused
    int port;
  } cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1", 8080},
      {"https://api.example.com", "https://api.example.com", 443},
      {"HTTP://localhost/", "http://localhost", 80},
      {"http://[::1]:9000", "http://[::1]", 9000},
      {"ftp://127.0.0.1:21", nullptr, 0},
      {"file:///etc/passwd", nullptr, 0},
      {"127.0.0.1:8080", nullptr, 0},
      {"http://user:secret@127.0.0.1:8080", nullptr, 0},
      {"http://127.0.0.1:8080/v1", nullptr, 0},
      {"http://127.0.0.1:8080?next=x", nullptr, 0},
      {"http://127.0.0.1:8080#top", nullptr, 0},
      {"http://127.0.0.1:0", nullptr, 0},
      {"http://127.0.0.1:70000", nullptr, 0},
      {"http://", nullptr, 0},
      {"http://127.0.0.1%00.evil.example:8080", nullptr, 0},
      {"http://127.0.0.1%2eevil.example", nullptr, 0},
      {"http://%6cocalhost:8080", nullptr, 0},
      {"http://127.0.0.1\x01:8080", nullptr, 0},
      {"http://local\thost:8080", nullptr, 0},
      {"http://localhost\x7f:8080", nullptr, 0},
  };
  for (const auto& c : cases) {
    auto origin = parseBackendOrigin(c.url);
    ASSERT_EQ(origin.ok(), c.base != nullptr) << c.url;
    if (!origin) continue;
    EXPECT_EQ(origin->base(), c.base) << c.url;
    EXPECT_EQ(origin->port, c.port) << c.url;
  }
}

}  // namespace
}  // namespace zorb::tools

namespace zorb::tools {
namespace {

TEST(CommandLineTest, TheSidebarJobPrintsOrDrawsTheHistory) {
  auto printed = parseCommandLine(std::vector<const char*>{"sidebar", "--search", "trip", "--sign-in-google", "--seed-conversations", "200"});
  ASSERT_TRUE(printed.ok());
  ASSERT_TRUE(std::holds_alternative<SidebarCommand>(printed->command));
  EXPECT_EQ(as<SidebarCommand>(printed).search, "trip");
  EXPECT_EQ(as<SidebarCommand>(printed).seedConversations, 200);
  EXPECT_TRUE(as<SidebarCommand>(printed).signInWithGoogle);
  auto drawn = parseCommandLine(std::vector<const char*>{"screens", "--png", "s.png", "--page", "sidebar", "--dark"});
  ASSERT_TRUE(drawn.ok());
  ASSERT_TRUE(std::holds_alternative<SidebarCommand>(drawn->command));
  EXPECT_EQ(as<SidebarCommand>(drawn).pngPath, "s.png");
  // The main screen's other pages are the main scene's screens.
  static const struct {
    std::vector<const char*> arguments;
    const char* screen;
  } pages[] = {
      {{"screens", "--png", "m.png", "--page", "lumora", "--sign-in-google"}, "main-lumora"},
      {{"screens", "--png", "m.png", "--page", "ask", "--sign-in-google", "--panel"}, "main-panel"},
      {{"screens", "--png", "m.png", "--page", "ask", "--sign-in-google", "Hello"}, "main-chat"},
      {{"screens", "--png", "m.png", "--page", "companions"}, "main-anonymous"},
  };
  for (const auto& c : pages) {
    auto line = parseCommandLine(c.arguments);
    ASSERT_TRUE(line.ok()) << line.error().message();
    ASSERT_TRUE(std::holds_alternative<ScreenCommand>(line->command));
    EXPECT_EQ(as<ScreenCommand>(line).screen, c.screen);
  }
  static const struct {
    std::vector<const char*> arguments;
    const char* says;
  } refused[] = {
      {{"screens", "--png", "s.png", "--search", "x"}, "--search goes with --page sidebar"},
      {{"sidebar", "--page", "sidebar"}, "unknown option --page"},
      {{"screens", "--png", "s.png", "--page", "settings"}, "--page takes sidebar, ask, lumora or companions, not settings"},
      {{"screens", "--png", "s.png", "--panel"}, "--panel goes with --page ask"},
      {{"screens", "--png", "s.png", "--page", "lumora", "--panel", "--sign-in-google"}, "--panel goes with --page ask"},
      {{"screens", "--png", "s.png", "--page", "ask", "--panel"}, "--panel needs --sign-in-google"},
      {{"sidebar", "--seed-conversations", "-1"}, "--seed-conversations takes a count from 0 to 100000, not -1"},
      {{"sidebar", "--seed-conversations", "12x"}, "--seed-conversations takes a count from 0 to 100000, not 12x"},
      {{"screens", "--png", "s.png", "--seed-conversations", "5"}, "--seed-conversations goes with --page sidebar"},
      {{"sidebar", "--dark"}, "--dark goes with --png"},
  };
  for (const auto& c : refused) {
    auto line = parseCommandLine(c.arguments);
    ASSERT_FALSE(line.ok()) << c.says;
    EXPECT_EQ(line.error().message(), c.says);
  }
}

TEST(CommandLineTest, AScreenDrawnWithoutANameIsTheAppsChatPage) {
  auto prompt = parseCommandLine(std::vector<const char*>{"screens", "--png", "chat.png", "What is a fox?"});
  ASSERT_TRUE(prompt.ok());
  EXPECT_EQ(as<ScreenCommand>(prompt).screen, "conversation-finished");
  auto streaming = parseCommandLine(
      std::vector<const char*>{"screens", "--png", "chat.png", "--screen", "conversation-streaming", "What is a fox?", "--dark"});
  ASSERT_TRUE(streaming.ok());
  EXPECT_EQ(as<ScreenCommand>(streaming).screen, "conversation-streaming");
  EXPECT_EQ(as<ScreenCommand>(parseCommandLine(std::vector<const char*>{"screens", "--png", "start.png"})).screen, "main-anonymous")
      << "no prompt: the chat page the app opens on";
}

TEST(CommandLineTest, TheLongConversationGoesWithItsScreens) {
  auto paged = parseCommandLine(std::vector<const char*>{"screens", "--png", "l.png", "--long", "1000"});
  ASSERT_TRUE(paged.ok());
  ASSERT_TRUE(std::holds_alternative<ScreenCommand>(paged->command));
  EXPECT_EQ(as<ScreenCommand>(paged).longTurns, 1000);
  EXPECT_EQ(as<ScreenCommand>(paged).screen, "conversation-long-paged");
  auto bottom = parseCommandLine(
      std::vector<const char*>{"screens", "--png", "l.png", "--long", "5", "--screen", "conversation-long-bottom", "--dark"});
  ASSERT_TRUE(bottom.ok());
  EXPECT_EQ(as<ScreenCommand>(bottom).screen, "conversation-long-bottom");
  static const struct {
    std::vector<const char*> arguments;
    const char* says;
  } refused[] = {
      {{"screens", "--png", "l.png", "--long", "0"}, "--long takes a count of turns from 1 to 5000, not 0"},
      {{"screens", "--png", "l.png", "--long", "9x"}, "--long takes a count of turns from 1 to 5000, not 9x"},
      {{"screens", "--long", "10"}, "screens needs --png FILE (or --list)"},
      {{"screens", "--png", "l.png", "--long", "10", "--screen", "start"}, "--long goes with the conversation-long-* screens, not start"},
      {{"screens", "--png", "l.png", "--long", "10", "--backend", "http://127.0.0.1:9"}, "--long cannot go with --backend"},
  };
  for (const auto& c : refused) {
    auto line = parseCommandLine(c.arguments);
    ASSERT_FALSE(line.ok()) << c.says;
    EXPECT_EQ(line.error().message(), c.says);
  }
}

TEST(CommandLineTest, TheCompanionCallTakesItsTurnsInOrder) {
  auto line = parse({"companion", "mirel", "--say", "spin", "--say", "beach"});
  ASSERT_TRUE(line);
  EXPECT_EQ(as<CompanionCommand>(line).id, "mirel");
  EXPECT_EQ(as<CompanionCommand>(line).say, (std::vector<std::string>{"spin", "beach"}));
  EXPECT_FALSE(as<CompanionCommand>(line).silence);
  EXPECT_TRUE(as<CompanionCommand>(parse({"companion", "mirel", "--say", "hi", "--silence"})).silence);
  auto drawn = parse({"companion", "mirel", "--png", "c.png", "--dark", "--size", "1024x1366"});
  ASSERT_TRUE(drawn) << drawn.error().message();
  EXPECT_EQ(as<CompanionCommand>(drawn).pngPath, "c.png");
  EXPECT_TRUE(as<CompanionCommand>(drawn).look.dark);
  EXPECT_EQ(as<CompanionCommand>(drawn).look.size, std::make_pair(1024.0, 1366.0));
  static const struct {
    std::vector<const char*> arguments;
    const char* says;
  } cases[] = {
      {{"--say", "hi"}, "unknown option --say"},
      {{"companion-clip", "c.mp4", "--silence"}, "unknown option --silence"},
      {{"companion", "mirel", "hello"}, "companion takes no further argument like hello"},
      {{"companion", "mirel", "--session"}, "unknown option --session"},
      {{"companion"}, "companion needs ID"},
      {{"companion", "mirel", "--png", "c.png", "--screen", "start"}, "unknown option --screen"},
  };
  for (const auto& c : cases) {
    auto refused = parse(c.arguments);
    ASSERT_FALSE(refused) << c.says;
    EXPECT_EQ(refused.error().message(), c.says);
  }
}

}  // namespace
}  // namespace zorb::tools

namespace zorb::tools {
namespace {

// Each command reads as the older form it replaces.
TEST(CommandLineTest, EachJobIsACommandAndNotAnOptionOfItsOwn) {
  static const struct {
    std::vector<const char*> command;
    std::vector<const char*> older;
  } cases[] = {
      {{"session", "--sign-in-google", "--seed-conversations", "3"}, {"--session", "--sign-in-google", "--seed-conversations", "3"}},
      {{"sign-out"}, {"--sign-out"}},
      {{"sign-in", "--sign-in-email", "ann@example.com"}, {"--sign-in", "--sign-in-email", "ann@example.com"}},
      {{"sidebar", "--search", "trip", "--png", "s.png", "--dark"}, {"--png", "s.png", "--page", "sidebar", "--search", "trip", "--dark"}},
      {{"report", "Too long", "hi"}, {"--report-issue", "Too long", "hi"}},
      {{"cards", "dir", "weathercard"}, {"--cards-png", "dir", "weathercard"}},
      {{"screens", "--png", "a.png", "--screen", "symbols", "--size", "820x1180"},
       {"--png", "a.png", "--screen", "symbols", "--size", "820x1180"}},
      {{"screens", "--png", "l.png", "--long", "10"}, {"--png", "l.png", "--long", "10"}},
      {{"screens", "--png", "m.png", "--page", "ask", "--sign-in-google", "--panel"},
       {"--png", "m.png", "--page", "ask", "--sign-in-google", "--panel"}},
      {{"gallery", "dir", "--gallery-part", "1/4"}, {"--png-gallery", "dir", "--gallery-part", "1/4"}},
      {{"toolbar", "dir"}, {"--png-toolbar", "dir"}},
      {{"dictate", "a.wav"}, {"--dictate", "a.wav"}},
      {{"voice", "--text", "hi", "--output", "r.wav", "--camera", "pattern"},
       {"--voice", "--text", "hi", "--output", "r.wav", "--camera", "pattern"}},
      {{"companion", "mirel", "--say", "a", "--say", "b", "--png", "c.png"},
       {"--companion", "mirel", "--say", "a", "--say", "b", "--png", "c.png"}},
      {{"companion-clip", "c.mp4", "--audio", "r.wav", "--png", "p.png"},
       {"--companion-clip", "c.mp4", "--audio", "r.wav", "--png", "p.png"}},
      {{"clip-share", "c.mp4", "--trim", "-6.5:-3"}, {"--clip-share", "c.mp4", "--trim", "-6.5:-3"}},
      {{"companion-screens", "dir"}, {"--companion-screens", "dir"}},
      {{"open", "--universal-link", "https://zorb.example/c/1", "--png", "w.png"},
       {"--universal-link", "https://zorb.example/c/1", "--png", "w.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command[0]);
    auto command = parse(c.command);
    ASSERT_TRUE(command) << command.error().message();
    EXPECT_EQ(command->name, c.command[0]);
    auto older = parse(c.older);
    ASSERT_FALSE(older);
    EXPECT_EQ(older.error().message(), std::string("unknown option ") + c.older[0]);
  }
}

TEST(CommandLineTest, TheCommandsOwnJobsAndOptions) {
  auto chat = parse({"chat", "--conversation", "conv-7", "--json", "--verbose", "hi"});
  ASSERT_TRUE(chat) << chat.error().message();
  EXPECT_EQ(as<ChatCommand>(chat).conversationId, "conv-7");
  EXPECT_TRUE(as<ChatCommand>(chat).json);
  EXPECT_TRUE(chat->verbose);
  auto older = parse({"--conversation", "conv-7", "--json", "hi"});
  ASSERT_TRUE(older) << older.error().message();
  EXPECT_EQ(as<ChatCommand>(older).conversationId, "conv-7");
  auto listed = parse({"screens", "--list"});
  ASSERT_TRUE(listed) << listed.error().message();
  EXPECT_TRUE(std::holds_alternative<ScreenListCommand>(listed->command));
  auto drawn = parse({"voice", "--png", "dir"});
  ASSERT_TRUE(drawn) << drawn.error().message();
  ASSERT_TRUE(std::holds_alternative<VoiceScreensCommand>(drawn->command));
  EXPECT_EQ(as<VoiceScreensCommand>(drawn).directory, "dir");
  // --help ends the command line, and is the help of the command before it.
  for (std::vector<const char*> asked : {std::vector<const char*>{"gallery", "--help"},
                                         {"gallery", "-h", "--bogus"},
                                         {"voice", "--text", "hi", "--help"}}) {
    auto help = parse(asked);
    ASSERT_TRUE(help) << asked[0] << ": " << help.error().message();
    ASSERT_TRUE(std::holds_alternative<HelpCommand>(help->command));
    EXPECT_NE(as<HelpCommand>(help).text.find(std::string("Usage: zorb ") + asked[0]), std::string::npos)
        << as<HelpCommand>(help).text;
  }
  const std::string help = as<HelpCommand>(parse({"--help"})).text;
  EXPECT_TRUE(help.starts_with("Runs the Zorb app")) << help;
  EXPECT_NE(help.find("\nUsage: zorb [COMMAND] [OPTIONS] [PROMPT]\n"), std::string::npos) << help;
  EXPECT_EQ(help.find("deprecated"), std::string::npos) << help;
  EXPECT_TRUE(as<HelpCommand>(parse({"--version"})).text.starts_with("zorb "));

  static const struct {
    std::vector<const char*> arguments;
    const char* says;
  } refused[] = {
      {{"chat", "--png", "a.png"}, "unknown option --png"},
      {{"chat", "one", "two"}, "one prompt only; quote a prompt of several words"},
      {{"session", "hi"}, "session takes no argument like hi"},
      {{"gallery"}, "gallery needs DIR"},
      {{"gallery", "a", "b"}, "gallery takes no further argument like b"},
      {{"screens"}, "screens needs --png FILE (or --list)"},
      {{"screens", "--list", "--dark"}, "screens --list takes nothing else"},
      {{"voice", "--png", "d", "--text", "hi"}, "voice --png DIR takes nothing else"},
      {{"voice", "--text", "hi"}, "voice needs --output WAV"},
      {{"open"}, "open needs --open-url, --universal-link, --notification or --intent"},
      {{"screens", "--png"}, "--png needs a value"},
      {{"screens", "--png", "a.png", "--json"}, "unknown option --json"},
      {{"--json", "session"}, "--json goes with the chat job"},
  };
  for (const auto& c : refused) {
    auto line = parse(c.arguments);
    ASSERT_FALSE(line) << c.says;
    EXPECT_EQ(line.error().message(), c.says);
  }
}

TEST(CommandLineTest, TheWindowCommandTakesItsLookSizeAndBackend) {
  auto phone = parse({"window"});
  ASSERT_TRUE(phone) << phone.error().message();
  ASSERT_TRUE(std::holds_alternative<WindowCommand>(phone->command));
  const WindowCommand& window = as<WindowCommand>(phone);
  EXPECT_FALSE(window.look.dark || window.light || window.look.size || window.backend);

  auto tablet = parse({"window", "--size", "1024x1366", "--dark", "--backend", "http://127.0.0.1:9000"});
  ASSERT_TRUE(tablet) << tablet.error().message();
  EXPECT_EQ(as<WindowCommand>(tablet).look.size, (std::pair<double, double>{1024, 1366}));
  EXPECT_TRUE(as<WindowCommand>(tablet).look.dark);
  ASSERT_TRUE(as<WindowCommand>(tablet).backend);
  EXPECT_EQ(as<WindowCommand>(tablet).backend->port, 9000);
  EXPECT_TRUE(as<WindowCommand>(parse({"window", "--light"})).light);

  static const struct {
    std::vector<const char*> arguments;
    const char* says;
  } refused[] = {
      {{"window", "--dark", "--light"}, "--dark cannot go with --light"},
      {{"window", "--size", "0x5"}, "--size takes WIDTHxHEIGHT in points, each from 1 to 10000, not 0x5"},
      {{"window", "hello"}, "window takes no argument like hello"},
      {{"session", "--light"}, "unknown option --light"},
  };
  for (const auto& c : refused) {
    auto line = parse(c.arguments);
    ASSERT_FALSE(line) << c.says;
    EXPECT_EQ(line.error().message(), c.says);
  }
}

TEST(CommandLineTest, TheImageCommandReadsEachOfItsOptions) {
  auto all = parse({"imagine", "--out", "dir", "a fox", "--more", "--save", "--video", "--speech", "hi there",
                    "--edit", "make it snow", "--png-feed", "feed", "--png-input", "bar", "--pick", "a.png", "b.png",
                    "--camera", "c.png", "--photos", "lib", "--png-library", "tiles", "--share", "tiktok", "--open",
                    "2", "--png-viewer", "viewer", "--save-to-photos", "--backend", "http://127.0.0.1:9000",
                    "--feed-url", "ws://127.0.0.1:9001/feed", "--verbose"});
  ASSERT_TRUE(all) << all.error().message();
  ASSERT_TRUE(std::holds_alternative<ImagineJobOptions>(all->command));
  EXPECT_TRUE(all->verbose);
  const ImagineJobOptions& o = as<ImagineJobOptions>(all);
  EXPECT_EQ(o.prompt, "a fox");
  EXPECT_EQ(o.outDirectory, "dir");
  EXPECT_TRUE(o.more && o.save && o.video);
  EXPECT_EQ(o.speech, "hi there");
  EXPECT_EQ(o.edit, "make it snow");
  EXPECT_EQ(o.speak, std::nullopt);
  EXPECT_EQ(o.tab.pngFeed, "feed");
  EXPECT_EQ(o.tab.pngInput, "bar");
  EXPECT_EQ(o.tab.pick, (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_EQ(o.tab.camera, "c.png");
  EXPECT_EQ(o.tab.photos, "lib");
  EXPECT_EQ(o.library.pngDirectory, "tiles");
  EXPECT_EQ(o.library.shareDestination, "tiktok");
  EXPECT_EQ(o.viewer.open, 2);
  EXPECT_EQ(o.viewer.pngDirectory, "viewer");
  EXPECT_TRUE(o.viewer.saveToPhotos);
  ASSERT_TRUE(o.backend);
  EXPECT_EQ(o.backend->port, 9000);
  EXPECT_EQ(o.feedURL, "ws://127.0.0.1:9001/feed");
  // A spoken prompt in place of a typed one; nothing else asked for.
  auto spoken = parse({"imagine", "--speak", "a purple octopus", "--out", "dir"});
  ASSERT_TRUE(spoken) << spoken.error().message();
  const ImagineJobOptions& said = as<ImagineJobOptions>(spoken);
  EXPECT_EQ(said.speak, "a purple octopus");
  EXPECT_EQ(said.prompt, "");
  EXPECT_FALSE(said.tab.any() || said.library.any() || said.viewer.any());
  EXPECT_FALSE(spoken->verbose);

  static const struct {
    std::vector<const char*> arguments;
    const char* says;
  } refused[] = {
      {{"imagine", "a fox"}, "imagine needs --out DIR"},
      {{"imagine", "--out", "dir"}, "imagine needs a prompt"},
      {{"imagine", "a fox", "two", "--out", "dir"}, "one prompt only; quote a prompt of several words"},
      {{"imagine", "a fox", "--speak", "a fox", "--out", "dir"}, "imagine takes a prompt or --speak, not both"},
      {{"imagine", "a fox", "--out", "dir", "--bogus"}, "unknown option --bogus"},
      {{"imagine", "a fox", "--out"}, "--out needs a value"},
      {{"imagine", "a fox", "--out", "dir", "--png-feed", "--save"}, "--png-feed needs a folder"},
      {{"imagine", "a fox", "--out", "dir", "--pick", "--save"}, "--pick needs at least one picture"},
      {{"imagine", "a fox", "--out", "dir", "--edit", ""}, "--edit needs a text"},
      {{"imagine", "a fox", "--out", "dir", "--speech", "hi"}, "--speech goes with --video"},
      {{"imagine", "a fox", "--out", "dir", "--share", "nowhere"}, "--share takes vane, instagram, tiktok, copy or more"},
      {{"imagine", "a fox", "--out", "dir", "--open", "0", "--png-viewer", "v"}, "--open needs a picture number from 1"},
      {{"imagine", "a fox", "--out", "dir", "--open", "1"}, "--open and --png-viewer go together"},
      {{"imagine", "a fox", "--out", "dir", "--save-to-photos"}, "--save-to-photos goes with --open"},
      {{"imagine", "a fox", "--out", "dir", "--feed-url", "ws://h/f"}, "--feed-url goes with --backend"},
      {{"imagine", "a fox", "--out", "dir", "--backend", "http://h", "--feed-url", "http://h/f"},
       "--feed-url needs a ws:// or wss:// URL"},
      {{"imagine", "a fox", "--out", "dir", "--backend", "ftp://h"}, "--backend ftp://h: only http and https are served"},
      {{"imagine", "\xff", "--out", "dir"}, "the prompt is not valid UTF-8"},
      {{"--json", "imagine", "a fox", "--out", "dir"}, "--json cannot go with imagine"},
  };
  for (const auto& c : refused) {
    auto line = parse(c.arguments);
    ASSERT_FALSE(line) << c.says;
    EXPECT_EQ(line.error().message(), c.says);
  }
  // Every option is in the command's help.
  const std::string help = as<HelpCommand>(parse({"imagine", "--help"})).text;
  for (const char* option : {"--speak", "--out", "--more", "--save", "--video", "--speech", "--edit", "--png-feed",
                             "--png-input", "--png-library", "--pick", "--camera", "--photos", "--share", "--open",
                             "--png-viewer", "--save-to-photos", "--backend", "--feed-url", "--verbose"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

// The program's own options before a command: the prompt and --backend go
// to a command that takes them, --verbose to any; the chat job's others are
// refused, as is anything else with the image command.
TEST(CommandLineTest, TheProgramsOptionsGoToTheCommandThatTakesThem) {
  auto gallery = parse({"--backend", "http://127.0.0.1:9000", "--verbose", "gallery", "d"});
  ASSERT_TRUE(gallery) << gallery.error().message();
  ASSERT_TRUE(as<GalleryCommand>(gallery).backend);
  EXPECT_EQ(as<GalleryCommand>(gallery).backend->port, 9000);
  EXPECT_TRUE(gallery->verbose);
  auto cards = parse({"weathercard", "cards", "d"});
  ASSERT_TRUE(cards) << cards.error().message();
  EXPECT_EQ(as<CardsCommand>(cards).prompt, "weathercard");
  auto chat = parse({"--json", "--conversation", "conv-7", "chat", "hi"});
  ASSERT_TRUE(chat) << chat.error().message();
  EXPECT_TRUE(as<ChatCommand>(chat).json);
  EXPECT_EQ(as<ChatCommand>(chat).conversationId, "conv-7");
  EXPECT_EQ(as<ChatCommand>(chat).prompt, "hi");

  static const struct {
    std::vector<const char*> arguments;
    const char* says;
  } refused[] = {
      {{"weathercard", "cards", "d", "citations"}, "one prompt only; quote a prompt of several words"},
      {{"hi", "chat", "there"}, "one prompt only; quote a prompt of several words"},
      {{"hi", "session"}, "a prompt cannot go with session"},
      {{"hi", "companion-screens", "d"}, "companion-screens takes nothing else"},
      {{"--backend", "http://h:1", "sign-out"}, "--backend cannot go with sign-out"},
      {{"--backend", "http://h:1", "session", "--seed-conversations", "3"}, "--seed-conversations cannot go with --backend"},
      {{"--model", "fast", "session"}, "--model goes with the chat job"},
      {{"--read-aloud", "r.wav", "session"}, "--read-aloud cannot go with session"},
      {{"hi", "imagine", "--out", "d"}, "PROMPT cannot go with imagine"},
      // What is wrong with the words is said before what is wrong with a
      // value, and an image command's missing prompt before its folder.
      {{"gallery", "d", "--gallery-part", "9", "--bogus"}, "unknown option --bogus"},
      {{"gallery", "--gallery-part", "9"}, "gallery needs DIR"},
      {{"imagine"}, "imagine needs a prompt"},
  };
  for (const auto& c : refused) {
    auto line = parse(c.arguments);
    ASSERT_FALSE(line) << c.says;
    EXPECT_EQ(line.error().message(), c.says);
  }
}

TEST(CommandLineTest, TheUsageLinePointsAtTheCommandsHelp) {
  static const struct {
    std::vector<const char*> arguments;
    const char* line;
  } cases[] = {
      {{"--bogus"}, "usage: zorb [COMMAND] [OPTIONS] [PROMPT]; run 'zorb --help' for more."},
      {{"gallery"}, "usage: zorb gallery DIR [--gallery-part K/N] [--backend URL]; run 'zorb gallery --help' for more."},
      {{"--backend", "x", "dictate", "--bogus"}, "usage: zorb dictate WAV; run 'zorb dictate --help' for more."},
      {{"--", "gallery"}, "usage: zorb [COMMAND] [OPTIONS] [PROMPT]; run 'zorb --help' for more."},
      {{"What is a fox?"}, "usage: zorb [COMMAND] [OPTIONS] [PROMPT]; run 'zorb --help' for more."},
  };
  for (const auto& c : cases) EXPECT_EQ(usagePointer(c.arguments), c.line) << c.arguments[0];
}

}  // namespace
}  // namespace zorb::tools
