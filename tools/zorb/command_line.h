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
// Pure functions; any thread.
//
//   Result<CommandLine> line = parseCommandLine({argv + 1, argv + argc});
//   if (!line) { print(line.error().message(), usagePointer(arguments)); return 2; }
#pragma once

#include <optional>
#include <utility>
#include <vector>
#include <span>
#include <string>
#include <string_view>

#include "platform/runtime/result.h"
#include "tools/zorb/backend_origin.h"
#include "tools/zorb/imagine_options.h"

namespace zorb::tools {

struct CommandLine {
  enum class Job {
    chat, session, signOut, signIn, png, pngGallery, pngToolbar, dictate, voice, open, help, cardsPng, sidebar,
    reportIssue, version, imagine, voiceScreens, window
  };
  Job job = Job::chat;
  // The command named ("chat", "screens", ...); empty for the chat job
  // without one.
  std::string command;
  // Job::help: the help of the command (or of the program), for standard
  // output. Job::version: the line to print.
  std::string helpText;
  // The chat job: the stored conversation to continue, one JSON object per
  // event on standard output, and the app's log on standard error.
  std::optional<std::string> conversationId;
  bool json = false;
  bool verbose = false;
  // `zorb screens --list`: print every screen's name.
  bool listScreens = false;
  // `zorb imagine ...`: the image job's options.
  ImagineJobOptions imagine;
  // `zorb voice --png DIR`: where the voice-mode screens are drawn.
  std::optional<std::string> voiceScreensDir;
  std::optional<std::string> prompt;
  std::optional<BackendOrigin> backend;
  std::optional<std::string> pngPath;
  // --png: which screen, in which look, at which size (points).
  std::optional<std::string> screen;
  bool dark = false;
  std::optional<std::pair<double, double>> size;
  // `zorb window --light`: the light look whatever the desktop's setting.
  bool light = false;
  // --png: the file the composer screens attach.
  std::optional<std::string> attach;
  // --png --long N: the turns of the long conversation screens.
  std::optional<int> longTurns;
  std::optional<std::string> galleryDirectory;
  // gallery DIR --gallery-part K/N: the share one of its worker
  // processes draws (K from 0).
  std::optional<std::pair<int, int>> galleryPart;
  // cards DIR: where the card pictures go.
  std::optional<std::string> cardsDirectory;
  // report TEXT: the report sent on the reply.
  std::optional<std::string> reportText;
  // The chat job: where the reply read aloud is written.
  std::optional<std::string> readAloudWav;
  // --model: the answering mode to pick before the turn ("auto", "fast",
  // "expert" or "brontal", any letter case).
  std::optional<std::string> model;
  // companion-clip OUT: where the clip goes, and the speech it is made of
  // (the development backend's reply when none); --png draws the character.
  std::optional<std::string> companionClipPath;
  std::optional<std::string> companionClipAudio;
  // clip-share OUT: the captioned clip's path (with --audio as above), the
  // user's voice heard before the reply, and the trim in seconds of the review
  // (FROM negative: both from the end of its last words).
  std::optional<std::string> clipSharePath;
  std::optional<std::string> clipUserAudio;
  std::optional<std::pair<double, double>> clipTrim;
  std::optional<std::string> clipUncaptioned;
  // companion-screens DIR: the folder the companion screens are drawn into.
  std::optional<std::string> companionScreensDir;
  // companion ID: the companion called, and what is typed to it (--say, in order).
  std::optional<std::string> companionId;
  std::vector<std::string> companionSay;
  // --silence: after the turns, wait for the companion's follow-up.
  bool companionSilence = false;
  // dictate WAV: the sound file the microphone hears.
  std::optional<std::string> dictationWav;
  // voice: what the microphone hears or the typed text, and where the
  // played reply goes.
  std::optional<std::string> voiceInputWav;
  std::optional<std::string> voiceText;
  std::optional<std::string> voiceOutputWav;
  std::optional<std::string> voiceUrl;
  // --camera: "pattern" or a folder of images the camera films.
  std::optional<std::string> voiceCamera;
  // Ways into the app at launch: a URL the scene opens, a universal link,
  // a notification's user info (a JSON file) the app was launched with.
  std::optional<std::string> openURL;
  std::optional<std::string> universalLink;
  std::optional<std::string> notificationFile;
  // --intent: one of the app's intents ("ask", "open", "open-nolu", "mute",
  // "deafen", "close").
  std::optional<std::string> intent;
  // --keep-running: the app stays up for links and intents handed to it
  // through its channel until it is interrupted.
  bool keepRunning = false;
  bool signInWithGoogle = false;
  // sidebar (with --png FILE, drawn): the search to run, and the
  // generated history of the development backend's new accounts.
  std::optional<std::string> sidebarSearch;
  int seedConversations = 0;
  // --page: the main screen's page to draw (sidebar, ask, lumora,
  // companions); --panel: with the top bar's drop-down panel open.
  std::optional<std::string> page;
  bool panel = false;
  // --sign-in: anonymous start, or the e-mail address to sign in with.
  bool skip = false;
  std::optional<std::string> signInEmail;
};

// The arguments after the program's name; a usage error says what is wrong.
Result<CommandLine> parseCommandLine(std::span<const char* const> arguments);

// The one line printed after a usage error in `arguments`: the command's
// form and where its help is ("usage: zorb chat [OPTIONS] [PROMPT]; run
// 'zorb chat --help' for more.").
std::string usagePointer(std::span<const char* const> arguments);

}  // namespace zorb::tools
