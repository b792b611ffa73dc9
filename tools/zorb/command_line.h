// The app program's command line: which job runs and with what.
//
// Each job is a command with options of its own and its own --help:
//   zorb chat [--backend URL] [--model MODE] [--read-aloud FILE] [--conversation ID] [--json] [--verbose] [PROMPT]
//   zorb session | sign-out | sign-in | sidebar | report TEXT [PROMPT] | cards DIR [PROMPT]
//   zorb screens (--png FILE [--screen NAME] ... | --list) | gallery DIR | toolbar DIR
//   zorb dictate WAV | voice ... | imagine ... | companion ID ... | companion-clip OUT.mp4 ...
//   zorb clip-share OUT.mp4 ... | companion-screens DIR | open ...
//   zorb window [--size WxH] [--dark | --light] [--backend URL]
//   zorb --help | --version
// Every command takes --verbose: the app's log stays on standard error even
// when that is a terminal.
// Without a command the chat job runs: `zorb [COMMAND] [OPTIONS] [PROMPT]`.
// A job is a command, never an option of its own. A single word where the
// command goes (before any `--`) that is within two edits of a command's
// name is a usage error naming that command; `zorb help` is `zorb --help`
// (`zorb help COMMAND` the command's); any other word is the prompt.
//
// `--` ends the options: what follows is the prompt even when it starts
// with "-" (or is a command's name). `--help` ends the command line: what
// follows it is not read. `--backend` takes an http or https origin only
// (scheme, host and an optional port; no user, path, query or fragment).
// `--sign-in-google` takes no value: the ID token is read from
// $ZORB_GOOGLE_ID_TOKEN, else from the first line of standard input, so it
// never shows in the process list. Anything else (an unknown option, a
// missing value, a second prompt, options of two jobs) is a usage error
// saying what is wrong; usagePointer() is the one line the program prints
// after it.
//
// The parse answers one options struct per command, already checked: a job
// reads its own struct and nothing else.
//
// Pure functions; any thread.
//
//   Result<CommandLine> line = parseCommandLine({argv + 1, argv + argc});
//   if (!line) { print(line.error().message(), usagePointer(arguments)); return 2; }
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/runtime/result.h"
#include "tools/zorb/backend_origin.h"
#include "tools/zorb/imagine_options.h"

namespace zorb::tools {

// --dark and --size WxH (points) of a job that draws.
struct LookOptions {
  bool dark = false;
  std::optional<std::pair<double, double>> size;
};

// `zorb --help`, `zorb COMMAND --help` and `zorb --version`: the text for
// standard output.
struct HelpCommand {
  std::string text;
};

// `zorb [chat]`: the prompt (standard input's when "-"), the stored
// conversation to continue, one JSON object per event on standard output,
// the answering mode to pick first ("auto", "fast", "expert" or "brontal",
// any letter case) and where the reply read aloud is written.
struct ChatCommand {
  std::optional<std::string> prompt;
  std::optional<BackendOrigin> backend;
  std::optional<std::string> model;
  std::optional<std::string> readAloudWav;
  std::optional<std::string> conversationId;
  bool json = false;
};

// `zorb session`, and a new account's generated history on the development
// backend.
struct SessionCommand {
  bool signInWithGoogle = false;
  int seedConversations = 0;
  std::optional<BackendOrigin> backend;
};

struct SignOutCommand {};

// `zorb sign-in`: anonymous start, or the e-mail address to sign in with.
struct SignInCommand {
  bool skip = false;
  std::optional<std::string> email;
};

// `zorb sidebar` (also `zorb screens --page sidebar`): the search to run,
// and with pngPath the window drawn instead of the rows printed.
struct SidebarCommand {
  std::optional<std::string> search;
  bool signInWithGoogle = false;
  int seedConversations = 0;
  std::optional<BackendOrigin> backend;
  std::optional<std::string> pngPath;
  LookOptions look;
};

// `zorb report TEXT [PROMPT]`.
struct ReportCommand {
  std::string text;
  std::optional<std::string> prompt;
  std::optional<BackendOrigin> backend;
};

// `zorb cards DIR [PROMPT]`.
struct CardsCommand {
  std::string directory;
  std::optional<std::string> prompt;
  std::optional<BackendOrigin> backend;
};

// `zorb screens --png FILE`: the screen named (the main screen's pages
// already turned into their screens), the file the composer screens attach
// and the turns of the long conversation screens (0: none).
struct ScreenCommand {
  std::string pngPath;
  std::string screen;
  LookOptions look;
  std::optional<std::string> attach;
  int longTurns = 0;
  std::optional<std::string> prompt;
  std::optional<BackendOrigin> backend;
};

// `zorb screens --list`.
struct ScreenListCommand {};

// `zorb gallery DIR`: with part (K from 0, of N), the share one of its
// worker processes draws.
struct GalleryCommand {
  std::string directory;
  std::optional<std::pair<int, int>> part;
  std::optional<BackendOrigin> backend;
};

// `zorb toolbar DIR`.
struct ToolbarCommand {
  std::string directory;
  std::optional<BackendOrigin> backend;
};

// `zorb dictate WAV`: the sound file the microphone hears.
struct DictateCommand {
  std::string wav;
};

// `zorb voice`: what the microphone hears (inputWav) or the text typed, where
// the played reply goes, the camera's source ("pattern" or a folder of
// images) and the realtime socket.
struct VoiceCommand {
  std::optional<std::string> inputWav;
  std::optional<std::string> text;
  std::string outputWav;
  std::optional<std::string> camera;
  std::optional<BackendOrigin> backend;
  std::optional<std::string> voiceUrl;
};

// `zorb voice --png DIR`: where the voice-mode screens are drawn.
struct VoiceScreensCommand {
  std::string directory;
};

// `zorb companion ID`: what is typed to it (--say, in order), whether to wait
// for its follow-up after them, and the call's screen drawn as it ends.
struct CompanionCommand {
  std::string id;
  std::vector<std::string> say;
  bool silence = false;
  std::optional<std::string> pngPath;
  LookOptions look;
};

// `zorb companion-clip OUT`: the speech it is made of (the development
// backend's reply when none); pngPath draws the character.
struct CompanionClipCommand {
  std::string out;
  std::optional<std::string> audio;
  std::optional<std::string> pngPath;
};

// `zorb clip-share OUT`: the reply's speech, the user's voice heard before
// it, the trim in seconds of the review (FROM negative: both from the end of
// its last words) and the clip without captions.
struct ClipShareCommand {
  std::string out;
  std::optional<std::string> audio;
  std::optional<std::string> userAudio;
  std::optional<std::pair<double, double>> trim;
  std::optional<std::string> uncaptioned;
};

// `zorb companion-screens DIR`.
struct CompanionScreensCommand {
  std::string directory;
};

// `zorb open`: the ways into the app at launch (a URL the scene opens, a
// universal link, a notification's user info as a JSON file, one of the
// app's intents: "ask", "open", "open-nolu", "mute", "deafen", "close"),
// whether it stays up for links and intents handed to it until interrupted,
// and the window drawn after.
struct OpenCommand {
  std::optional<std::string> openURL;
  std::optional<std::string> universalLink;
  std::optional<std::string> notificationFile;
  std::optional<std::string> intent;
  bool keepRunning = false;
  std::optional<BackendOrigin> backend;
  std::optional<std::string> pngPath;
  LookOptions look;
};

// `zorb window`: --light, the light look whatever the desktop's setting.
struct WindowCommand {
  LookOptions look;
  bool light = false;
  std::optional<BackendOrigin> backend;
};

using Command = std::variant<HelpCommand, ChatCommand, SessionCommand, SignOutCommand, SignInCommand, SidebarCommand,
                             ReportCommand, CardsCommand, ScreenCommand, ScreenListCommand, GalleryCommand,
                             ToolbarCommand, DictateCommand, VoiceCommand, VoiceScreensCommand, ImagineJobOptions,
                             CompanionCommand, CompanionClipCommand, ClipShareCommand, CompanionScreensCommand,
                             OpenCommand, WindowCommand>;

struct CommandLine {
  // The command named ("chat", "screens", ...); empty for the chat job
  // without one.
  std::string name;
  // --verbose: the app's log on standard error even on a terminal.
  bool verbose = false;
  Command command;
};

// The arguments after the program's name; a usage error says what is wrong.
Result<CommandLine> parseCommandLine(std::span<const char* const> arguments);

// The one line printed after a usage error in `arguments`: the command's
// form and where its help is ("usage: zorb chat [OPTIONS] [PROMPT]; run
// 'zorb chat --help' for more.").
std::string usagePointer(std::span<const char* const> arguments);

}  // namespace zorb::tools
