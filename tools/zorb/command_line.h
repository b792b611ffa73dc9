// The app program's command line: which job runs and with what.
//
//   zorb [--backend URL] [--read-aloud FILE] [--] [PROMPT]     the chat job (the default)
//   zorb --session [--sign-in-google] [--backend URL]
//   zorb --sign-out
//   zorb --sign-in [--skip | --sign-in-email ADDRESS]
//   zorb --png FILE [--screen NAME] [--dark] [--size WxH] [--backend URL] [--attach PATH] [PROMPT]
//   zorb --png-gallery DIR [--backend URL]
//   zorb --png-toolbar DIR [--backend URL]
//   zorb --cards-png DIR [--backend URL] [PROMPT]
//   zorb --report-issue TEXT [--backend URL] [PROMPT]
//   zorb --dictate WAV
//   zorb --voice (--input WAV | --text TEXT) --output WAV [--backend URL [--voice-url WSURL]]
//   zorb --companion ID [--say TEXT ...] [--silence]
//        [--camera pattern|DIR]
//   zorb --help
//
// `--model MODE` goes with the chat job.
// `--screen`, `--dark`, `--size` (points, both at least 1) and `--attach`
// go with `--png` only; the gallery draws every screen in both looks and both sizes.
// `--` ends the options: what follows is the prompt even when it starts
// with "-". `--backend` takes an http or https origin only (scheme, host and
// an optional port; no user, path, query or fragment). `--sign-in-google`
// takes no value: the ID token is read from $ZORB_GOOGLE_ID_TOKEN, else from
// the first line of standard input, so it never shows in the process list.
// Anything else (an unknown option, a missing value, a second prompt,
// options of two jobs) is a usage error: the program prints what is wrong
// and the usage text and exits with 2.
//
// Pure functions; any thread.
//
//   Result<CommandLine> line = parseCommandLine({argv + 1, argv + argc});
//   if (!line) { usage(line.error()); return 2; }
#pragma once

#include <optional>
#include <utility>
#include <vector>
#include <span>
#include <string>
#include <string_view>

#include "platform/runtime/result.h"

namespace zorb::tools {

inline constexpr const char* kUsage =
    "usage: zorb [--backend URL] [--read-aloud FILE] [--] [PROMPT]\n"
    "       zorb --session [--sign-in-google] [--backend URL]\n"
    "       zorb --sign-out\n"
    "       zorb --sign-in [--skip | --sign-in-email ADDRESS]\n"
    "       zorb --png FILE [--screen NAME] [--dark] [--size WxH] [--backend URL] [--attach PATH] [PROMPT]\n"
    "       zorb --png FILE --long N [--screen conversation-long-bottom|conversation-long-paged] [--dark] [--size WxH]\n"
    "       zorb --png-gallery DIR [--backend URL]\n"
    "       zorb --png-toolbar DIR [--backend URL]\n"
    "       zorb --cards-png DIR [--backend URL] [PROMPT]\n"
    "       zorb --report-issue TEXT [--backend URL] [PROMPT]\n"
    "       zorb --dictate WAV\n"
    "       zorb imagine PROMPT --out DIR [--more] [--save] [--backend URL [--feed-url WSURL]]\n"
    "       zorb --companion-clip OUT.mp4 [--audio FILE] [--png FILE]\n"
    "       zorb --clip-share OUT.mp4 [--audio FILE] [--user-audio FILE] [--trim FROM:TO] [--uncaptioned FILE]\n"
    "       zorb --companion-screens DIR\n"
    "       zorb --voice (--input WAV | --text TEXT) --output WAV [--backend URL [--voice-url WSURL]]\n"
    "       zorb voice --png DIR\n"
    "       zorb --companion ID [--say TEXT ...] [--silence] [--png FILE [--dark] [--size WxH]]\n"
    "       zorb (--open-url URL | --universal-link URL | --notification FILE | --intent NAME)...\n"
    "            [--backend URL]\n"
    "            [--png FILE [--dark] [--size WxH]] [--keep-running]\n"
    "       zorb --sidebar [--search TEXT] [--sign-in-google] [--seed-conversations N] [--backend URL]\n"
    "       zorb --png FILE --page sidebar [--dark] [--size WxH] [--search TEXT] [--sign-in-google]\n"
    "       zorb --png FILE --page ask|lumora|companions [--panel] [--sign-in-google] [--dark] [--size WxH] [PROMPT]\n"
    "            [--seed-conversations N]\n"
    "       zorb --help\n"
    "Runs the app headless. Without a job option it signs in (stored credentials,\n"
    "else an anonymous account), sends PROMPT and prints the reply. --session signs\n"
    "in and prints the account; --sign-in-google signs in with Google, reading the ID\n"
    "token from $ZORB_GOOGLE_ID_TOKEN or the first line of standard input.\n"
    "--png draws one screen (the start screen unless --screen names another) to a\n"
    "PNG file, light or --dark, at the phone's size unless --size gives one. Some\n"
    "screens run part of the app against a development backend started in the\n"
    "program (or --backend): the composer-* screens type PROMPT and send it, with\n"
    "the file --attach names (else a small text file) attached and uploaded.\n"
    "--cards-png sends PROMPT (by default one asking for every kind of card) with the\n"
    "answer cards turned on, prints each card's id and type or why it was dropped,\n"
    "and draws each card the app can draw into DIR, light and dark, phone and tablet.\n"
    "--report-issue sends PROMPT, then reports TEXT on the reply through the issue\n"
    "report sheet and prints whether the report was sent.\n"
    "--png-gallery draws every screen, light and dark, phone and tablet, into DIR\n"
    "with an index.html listing them, in worker processes side by side (one per\n"
    "processor, at most eight; --gallery-part K/N is the part a worker draws).\n"
    "--sign-out forgets the signed-in session.\n"
    "--png-toolbar runs a turn against the backend and draws the toolbar's rows and\n"
    "panels (presets, typeaheads, follow-ups with the steering chip, the model menu\n"
    "and popover, the supplementary panel, the read-aloud bar's states) the same way.\n"
    "--read-aloud reads the reply aloud after it and writes what played to FILE (WAV).\n"
    "--model MODE (auto, fast, expert or brontal) picks the backend's model of that\n"
    "mode before the prompt is sent; the chat job takes it.\n"
    "imagine sends PROMPT to the image feed, prints its events and writes each\n"
    "finished picture into DIR; --more asks for more, --save saves the first.\n"
    "--dictate plays WAV into the (virtual) microphone of a dictation, recognised on\n"
    "the device (English), and prints the dictated text.\n"
    "--companion-clip calls a companion on the development backend, which answers\n"
    "speaking FILE (a sound file; by default its own reply) over the realtime socket,\n"
    "reviews the call and exports it to OUT.mp4; --png draws the character after it.\n"
    "--clip-share does the same as the clip share sheet does: the user's voice\n"
    "(--user-audio) answered by the reply, the review trimmed to FROM:TO seconds (both\n"
    "negative: counted back from the review's end), the speech\n"
    "recognised and burned in as captions (speech recognition as ZORB_PERMISSION_SPEECH\n"
    "allows, in the language of LANG); it prints the clip's length and its captions.\n"
    "--uncaptioned also writes the same clip saved before captions were switched on.\n"
    "--companion-screens draws every companion screen and state, light and dark,\n"
    "phone and tablet, into DIR.\n"
    "--voice talks to the realtime voice server: WAV plays into the (virtual)\n"
    "microphone (or TEXT is typed), and the heard text, the reply and the conversation\n"
    "are printed once the reply has played; what played is written to --output.\n"
    "With --backend, --voice-url names its realtime socket (ws:// or wss://).\n"
    "voice --png draws the voice-mode screen, its bar and settings sheet through a real\n"
    "voice conversation with the development backend's voice peer (connecting, ready,\n"
    "a reply, follow-ups, camera, boxes, busy, rate-limited, ...) into DIR.\n"
    "--camera pattern|DIR turns the camera on while the reply comes: it films a test\n"
    "pattern or the images of DIR, sent to the server as the camera's frames.\n"
    "--sign-in drives the onboarding screen against the development backend: --skip\n"
    "continues anonymously, --sign-in-email signs in through the accounts site (and\n"
    "through the recovery its address asks for); the sign-in-* screens show it.\n"
    "--open-url, --universal-link and --notification start the app as the system\n"
    "would with that link or the notification whose user info FILE holds (JSON),\n"
    "print what was routed and what it opened, and with --png draw the window after.\n"
    "A link or the open and open-nolu intents go to the app already running with the\n"
    "same home when there is one (\"forwarded: ...\"); otherwise the app starts, and\n"
    "while it runs it takes the links and intents handed to it the same way.\n"
    "--keep-running keeps it running for them until it is interrupted.\n"
    "--intent runs one of the app's intents: ask (Ask Zorb: each line of standard\n"
    "input answers one spoken question, until it ends), open, open-nolu, or the\n"
    "voice activity's mute, deafen and close (acting on the running voice mode).\n"
    "--backend takes an http or https origin (http://127.0.0.1:8080); without it a\n"
    "development backend runs in the program. The app keeps its files under\n"
    "$ZORB_HOME (default: $XDG_DATA_HOME/zorb, else ~/.local/share/zorb).\n";

// A backend's origin: "http" or "https", a host and a port (80 or 443 when
// the URL names none).
struct BackendOrigin {
  std::string scheme;
  std::string host;
  int port = 0;

  // "<scheme>://<host>", the host bracketed when it is an IPv6 address.
  std::string base() const;
};

// The origin of `url`, or a usage error saying why it is not one.
Result<BackendOrigin> parseBackendOrigin(std::string_view url);

struct CommandLine {
  enum class Job { chat, session, signOut, signIn, png, pngGallery, pngToolbar, dictate, voice, open, help, cardsPng, sidebar, reportIssue };
  Job job = Job::chat;
  std::optional<std::string> prompt;
  std::optional<BackendOrigin> backend;
  std::optional<std::string> pngPath;
  // --png: which screen, in which look, at which size (points).
  std::optional<std::string> screen;
  bool dark = false;
  std::optional<std::pair<double, double>> size;
  // --png: the file the composer screens attach.
  std::optional<std::string> attach;
  // --png --long N: the turns of the long conversation screens.
  std::optional<int> longTurns;
  std::optional<std::string> galleryDirectory;
  // --png-gallery DIR --gallery-part K/N: the share one of its worker
  // processes draws (K from 0).
  std::optional<std::pair<int, int>> galleryPart;
  // --cards-png: where the card pictures go.
  std::optional<std::string> cardsDirectory;
  // --report-issue: the report sent on the reply.
  std::optional<std::string> reportText;
  // The chat job: where the reply read aloud is written.
  std::optional<std::string> readAloudWav;
  // --model: the answering mode to pick before the turn ("auto", "fast",
  // "expert" or "brontal", any letter case).
  std::optional<std::string> model;
  // --companion-clip: where the clip goes, and the speech it is made of
  // (the development backend's reply when none); --png draws the character.
  std::optional<std::string> companionClipPath;
  std::optional<std::string> companionClipAudio;
  // --clip-share: the captioned clip's path (with --audio as above), the
  // user's voice heard before the reply, and the trim in seconds of the review
  // (both negative: from its end).
  std::optional<std::string> clipSharePath;
  std::optional<std::string> clipUserAudio;
  std::optional<std::pair<double, double>> clipTrim;
  std::optional<std::string> clipUncaptioned;
  // --companion-screens: the folder the companion screens are drawn into.
  std::optional<std::string> companionScreensDir;
  // --companion ID: the companion called, and what is typed to it (--say, in order).
  std::optional<std::string> companionId;
  std::vector<std::string> companionSay;
  // --silence: after the turns, wait for the companion's follow-up.
  bool companionSilence = false;
  // --dictate: the sound file the microphone hears.
  std::optional<std::string> dictationWav;
  // --voice: what the microphone hears or the typed text, and where the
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
  // --sidebar (or --png FILE --page sidebar): the search to run, and the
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
  // The chat job: the stored conversation to continue, one JSON object per
  // event on standard output, the app's log on a terminal too.
  std::optional<std::string> conversationId;
  bool json = false;
  bool verbose = false;
};

// The arguments after the program's name; a usage error says what is wrong.
Result<CommandLine> parseCommandLine(std::span<const char* const> arguments);

}  // namespace zorb::tools
