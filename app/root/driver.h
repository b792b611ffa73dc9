// The app's door for a program that drives it (the app program, a test):
// what such a driver may do beside creating the app (ZorbApp) and tapping
// and typing in its windows. It names the process-wide setup the app needs
// and the facts of a device the app keeps, so a driver never registers
// process-wide hooks or writes the app's settings store itself.
//
// Everything here runs on the program's main thread, the one the app's main
// loop runs on; `prepareProcess` once, before the first app or screen is
// made.
//
//   runtime::MainLoop loop;
//   root::prepareProcess(loop, {.pagesNotDrawn = [](const Error& e) { say(e); }});
//   root::recordEarlierOpenings(*defaults, 3);  // as a device that opened it thrice
//   auto app = root::ZorbApp::create({.loop = &loop, .home = &home, .defaults = defaults.get(), ...});
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/models/message.h"
#include "app/root/process_heap.h"
#include "app/root/sample_screens.h"
#include "app/root/zorb_app.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/testing/sample_screen.h"
#include "platform/ui/views/web_view.h"

namespace zorb::photos {
class PhotoLibrary;
}
namespace zorb::shortvideo {
class ShortVideoShareSdk;
}
namespace zorb::ui {
class ImagePickerController;
class View;
}  // namespace zorb::ui

namespace zorb::root {

struct ProcessOptions {
  // Hears, once, why web pages cannot be drawn (no display for the web
  // engine); web views then record what they would load instead.
  std::function<void(const Error&)> pagesNotDrawn;
};

// The process-wide registrations of the app: the allocator's heap set up
// (prepareProcessHeap, process_heap.h; before the process's other threads
// start, so call it first, or prepareProcessHeap before them), scripts run in the JavaScript engine's interpreter (set
// here, before any script or page runs), web
// views get their pages from WebKit, started on `loop` when the first web
// view is made (so a run that shows no page never starts it), and the
// companions' pictures come from the build's bundle (or the folder
// ZORB_COMPANION_BUNDLE names). A second call replaces the first's engine
// with one on its own loop.
void prepareProcess(runtime::MainLoop& loop, ProcessOptions options = {});

// Web views made from now on get their pages from `engine` (a program's
// own, as a desktop window's pages drawn as its widgets); none: they record
// what they would load. Pages already made keep theirs.
void usePagesEngine(ui::WebViewEngineFactory engine);

// The companions' pictures alone, for a driver that draws screens before
// any main loop runs (prepareProcess does this too). Calling it again
// changes nothing.
void useBundledCompanionPictures();

// Stores in `settings` (the app's settings store, before the app is made
// over it) that the app was opened `count` times before, as on a device it
// ran on earlier; the app counts its next opening on from there.
void recordEarlierOpenings(foundation::UserDefaults& settings, int count);

// What the chat page shows, as the facts a program prints and waits on: the
// screen draws them, but not in a form a program reads back (a reply's text
// is laid out markdown; a conversation's id is in its link). Main loop.

// The messages of the conversation the chat page shows, oldest first, as its
// transcript lists them; empty until the chat is made.
std::vector<models::Message> shownMessages(const ZorbApp& app);

// The id of the conversation the chat page shows; none for a new one not yet
// stored, and until the chat is made.
std::optional<std::string> shownConversationID(const ZorbApp& app);

// Whether the reply in the shown conversation is still coming: its composer
// offers Stop for it.
bool replyInProgress(const ZorbApp& app);

// Screens, scenes, pictures and cards.
//
// What the system does to the app beside the taps in its windows, and the
// facts a program waits on that its screens show but do not let it read
// back. The review samples a program draws by name are in
// sample_screens.h, part of this door. All on the main loop.

// The person leaves the app and comes back to it: the scene resigns and
// becomes active again, as the system tells it; the app checks its session
// then.
void leaveAndComeBack(ZorbApp& app);

// Opens `url` in the app as the system hands it a tapped link
// ("https://zorb.example/chat/abc", "orda-zorb://..."); what the app makes
// of it shows on its screens (or in an alert).
void openLink(ZorbApp& app, const std::string& url);

// The person taps the app's notification whose payload is `userInfo`, as
// the system hands the response to the app.
void tapNotification(ZorbApp& app, const foundation::Json& userInfo);

// The device's photo library the app saves pictures to and picks them from:
// what a desktop's photo picker offers, and where a program puts a picture a
// person has on the phone.
photos::PhotoLibrary& devicePhotoLibrary(ZorbApp& app);

// The session as the first screens show it: which screen it puts up and
// whose credentials the app holds (a signed-in account's, an anonymous
// one's, or none: signed out).
struct ShownSession {
  // The session's screen is the sign-in screen.
  bool signInScreen = false;
  // The session's screen is the main one (an anonymous or a signed-in
  // session's; its credentials may still be coming).
  bool mainScreen = false;
  // The credentials are a signed-in account's, and how it signed in
  // ("google"; empty when unknown).
  bool signedIn = false;
  std::string signInMethod;
  // The anonymous account's id when the credentials are one's; else empty.
  std::string anonymousAccount;
  // How many tries to set up an anonymous account the app has begun (a tap
  // on Skip begins one), and the last that failed: its number (1 for the
  // first) and why; none before a failure and once a later try succeeds.
  // A driver notes the count before it starts a try, and reads only a
  // failure numbered above it as that try's.
  struct SetupFailure {
    int attempt = 0;
    std::string reason;
  };
  int setupTries = 0;
  std::optional<SetupFailure> setupFailure;
  // The state that picks the first screen: "authed", "authless" or "login";
  // none until the app has picked one.
  std::optional<std::string> state;
  // What the signed-in account must do before it is let in: "needMFA",
  // "unconfirmedEmail", "deletedUser" or "disconnected"; none when nothing.
  std::optional<std::string> recovery;

  bool signedOut() const { return !signedIn && anonymousAccount.empty(); }
};
ShownSession shownSession(const ZorbApp& app);

// Ends once the session the app found stored at launch is usable: the
// server has had its say about stored signed-in credentials, or the
// anonymous account is set up again (or the sign-in screen came instead).
// At once when nothing is being checked.
runtime::Task<void> storedSessionChecked(ZorbApp& app);

// Whether the server answers that there is no conversation
// `conversationID` for the session's user; false when it has one or the
// call fails otherwise. For a program telling a mistyped id from one the
// app refuses to open (it says the same for both).
runtime::Task<bool> serverHasNoConversation(ZorbApp& app, std::string conversationID);

// What an intent the app offers to the system said when it ended: its
// spoken dialog and its error, each none when it said none.
struct IntentEnd {
  std::optional<std::string> dialog;
  std::optional<std::string> error;
};

// Whether `name` is one of the voice activity's intents
// ("VoiceModeMuteIntent", "VoiceModeDeafenIntent", "VoiceModeCloseIntent"),
// which the system runs while voice mode is on and which say how they
// ended.
bool isVoiceModeIntent(const std::string& name);

// Runs the intent `name` as the system does (ZorbApp::performIntent), its
// spoken prompts answered by `answer` (none ends it); what it said, or an
// error for a name the app does not offer.
runtime::Task<Result<IntentEnd>> runIntent(
    ZorbApp& app, std::string name, std::function<runtime::Task<std::optional<std::string>>(std::string prompt)> answer = {});

// The app's own id of the conversation the chat page shows (a new one has
// one before it is stored); empty until the chat is made. It changes when
// another conversation shows.
std::string shownConversationLocalID(const ZorbApp& app);

// A file attached in the composer, as its chip shows it.
struct ComposerAttachment {
  std::string name;  // the file's name; the app's id of it when it has none
  bool uploaded = false;
  // Why its upload failed or the app cannot send it; none otherwise.
  std::optional<Error> failure;
};

// The composer's attachments in the order its chips show them; empty until
// the chat is made.
std::vector<ComposerAttachment> composerAttachments(const ZorbApp& app);

// A conversation's row in the sidebar, as it reads.
struct SidebarRow {
  std::string title;
  std::string dateLine;  // when it last changed, relative to now ("Today")
  // The server's id of the conversation; empty for one not stored there.
  std::string conversationID;
  bool selected = false;
  bool hasAudio = false;
  bool pinned = false;
};

// What the conversation sidebar lists, and how far its history has loaded.
struct ShownSidebar {
  // The history's page is still being fetched, or the column has no list
  // yet.
  bool loading = true;
  // Why the history did not load; none while it loads and once it has.
  std::optional<Error> loadFailure;
  // The column lists the same conversations as the app keeps, in its
  // order (the column takes the kept list at most once a second).
  bool listsAllKept = false;
  // The text the shown search results are for; none while no search shows.
  std::optional<std::string> searchedFor;
  std::string searchHeader;
  // The pinned rows (none while a search shows), and the history's rows or
  // the search's results.
  std::vector<SidebarRow> pinned;
  std::vector<SidebarRow> rows;
  // The column offers more of the history below its rows.
  bool morePages = false;
};

// The sidebar of the main screen as it reads at this moment; none until the
// main screen has made it.
std::optional<ShownSidebar> shownSidebar(const ZorbApp& app);

// Makes the main screen's top bar draw as on the device system `version`
// (26.0 shows the glass tabs where their gate allows them); none: as on
// the platform's own. Until the main screen shows, nothing changes.
void useSystemVersion(ZorbApp& app, std::optional<ui::SystemVersion> version);

// The title the model button shows until the server's model configs have
// come: the built-in model an anonymous person starts with.
std::string builtInModelTitle();

// Whether the companion call's character has loaded into its scene, so the
// call's page shows it; false before any call.
bool companionCharacterShown(const ZorbApp& app);

// Whether the image page's feed is connected to its server, so that a
// prompt typed into its input bar is sent; false before the page has
// connected and while it reconnects.
bool imageFeedConnected(ZorbApp& app);

// A Boolean an answer card keeps in the app's settings store (the weather
// card's unit), switched by tapping the card's view `toggle`, whose
// accessibility label reads `onLabel` while the Boolean is true.
struct CardSwitch {
  std::string key;
  // The value the look wants.
  bool value = false;
  std::string toggle;
  std::string onLabel;
};

// One look of an answer card that a person reaches by tapping it, as the
// card's kind lists them: reached by switching `setting` (when set) until
// it holds its value, then tapping the card's views `taps` names in order;
// left by tapping those `back` names. A look with taps and no way back
// stays once reached.
struct CardLook {
  // Added to the card's id in a picture's name; empty for the card as it
  // first shows.
  std::string suffix;
  std::optional<CardSwitch> setting;
  std::vector<std::string> taps;
  std::vector<std::string> back;

  bool lasts() const { return !taps.empty() && back.empty(); }
};

// The looks of `card`, the card as it first shows first; only that one for
// a kind that lists none. Any thread.
std::vector<CardLook> cardLooks(const models::ZorbCard& card);

// Companions, calls, voice and the chat jobs.
//
// What the program's session, chat, dictation, voice and companion jobs
// read of the app beside its screen, as plain facts; main loop, like the
// rest of the door.

// Whether a signed-in session is stored on the device (in the keychain the
// app keeps it in); when one is, first waits until the app has checked it
// with the server and acted on the verdict (signed out, asked for a
// recovery, or let in), as storedSessionChecked.
runtime::Task<bool> storedSignInChecked(ZorbApp& app);

// The replies of the chat as they arrive, for a driver that shows them
// elsewhere than the screen (a terminal) while the transcript draws them.
//
//   auto watch = root::watchNewReplies(app, [&](const models::Message& m) { show(m.message); });
//   ... send, then wait until root::findReply(app, id)->inProgress is false ...

// Calls `changed` with each message of the app's conversations that is not
// the person's and was not stored when the watch began, each time it
// changes (as often as the transcript redraws it); until the handle goes.
// Nothing is called before the chat is made.
runtime::Cancellable watchNewReplies(ZorbApp& app, std::function<void(const models::Message&)> changed);

// A reply in the app's conversations and where it stands.
struct ReplyFacts {
  models::Message message;
  // The server's id of the reply's conversation; empty when it gave none.
  std::string conversationID;
  // Whether the reply in that conversation is still coming.
  bool inProgress = false;
};

// The message of the app's conversations with local id `localID`; none
// when no conversation holds it (and before the chat is made).
std::optional<ReplyFacts> findReply(const ZorbApp& app, const std::string& localID);

// The headline of a finished reply's thinking display as the reply's cell
// shows it ("Thought for 3 seconds", "Thoughts"); none when the reply has
// no thinking. Any thread.
std::optional<std::string> reasoningHeadline(const models::Message& reply);

// The composer's microphone while it dictates: whether it is transcribing;
// none while the composer has no microphone (before the chat is made, or on
// a device without a speech recognizer).
std::optional<bool> dictating(const ZorbApp& app);

// The text the composer's field holds; empty before the chat is made.
std::string composerText(const ZorbApp& app);

// The id of the model of `mode` ("fast", "expert", ... as the model menu
// names the modes) that the model menu lists (the last listed, when it
// lists several); none until the list names one (and before the app has a
// user). An error when `mode` names no mode.
Result<std::optional<std::string>> listedModelOfMode(const ZorbApp& app, const std::string& mode);

// The id of the model the chat sends with, as the toolbar's model button
// names it; empty before the app has a user.
std::string selectedModelID(const ZorbApp& app);

// The toolbar's read-aloud player, as its bar shows it.
struct ReadAloudFacts {
  bool loading = false;
  bool playing = false;
  bool failed = false;
  // Whether the bar shows it.
  bool open = false;
};

// Calls `changed` with the facts of the toolbar's read-aloud player now,
// and each time they change or another player takes its place; none while
// no reply is read aloud. Until the handle goes; nothing before the chat is
// made.
//
//   bool played = false;
//   auto watch = root::watchReadAloud(app, [&](const auto& facts) { played = played || (facts && facts->playing); });
runtime::Cancellable watchReadAloud(ZorbApp& app, std::function<void(const std::optional<ReadAloudFacts>&)> changed);

// The app's two voice sessions: voice mode's, from the composer's voice
// toggle, and a companion call's, from the companions page.
enum class VoiceSession { voiceMode, companionCall };

// A voice session as its screen shows it, and the figures it reports.
struct VoiceFacts {
  // Whether a session runs: from the toggle that starts it until it ends.
  bool active = false;
  bool connected = false;
  bool poorConnection = false;
  // Whether what the assistant said has played out.
  bool playbackDone = false;
  // Why the connection was lost (none while it was not), and whether the
  // server refused for the rate limit or for being at capacity.
  std::optional<std::string> connectionLost;
  bool rateLimited = false;
  bool serversAtCapacity = false;
  // Whether the session's last message is the assistant's.
  bool lastMessageIsReply = false;
  // The server's conversation the session talks in; none until it names one.
  std::optional<std::string> conversationID;
  // The latencies the session reports ("1.2 s"); empty before a reply.
  std::string responseLatency;
  std::string clientLatency;
  // Whether the camera films, and the frames its capture has delivered;
  // whether the camera's objects are highlighted.
  bool cameraOn = false;
  std::uint64_t cameraFrames = 0;
  bool objectHighlighting = false;
  // The voice personality the user chose in voice mode's settings
  // ("calm", ...); none while the default speaks.
  std::optional<std::string> personality;
};

// The facts of voice session `which`; none while the app has no such
// session (no voice mode on this device; no companion call made yet).
std::optional<VoiceFacts> voiceFacts(const ZorbApp& app, VoiceSession which);

// One message of a voice session as it goes: the person's, heard or typed,
// or the assistant's, growing as it speaks.
struct VoiceMessage {
  // The same for every version of one message.
  std::string id;
  std::string text;
  // The person's: typed (not spoken), and still being heard.
  bool typed = false;
  bool inProgress = false;
  // The assistant's: said to its end.
  bool finished = false;
};

// What a watch on a voice session hears; a member left empty is not told.
struct VoiceWatch {
  // Each message of the person's and of the assistant's as it changes.
  std::function<void(const VoiceMessage&)> sent;
  std::function<void(const VoiceMessage&)> received;
  // Whether what the assistant said has played out, now and at each change.
  std::function<void(bool done)> playbackDone;
};

// Tells `watch` what voice session `which` does until the handle goes;
// nothing while the app has no such session.
//
//   auto watch = root::watchVoice(app, root::VoiceSession::voiceMode, {.received = [&](auto& m) { say(m.text); }});
runtime::Cancellable watchVoice(ZorbApp& app, VoiceSession which, VoiceWatch watch);

// A companion call as the companions page shows it, and what its
// character on the engine holds.
struct CompanionCallFacts {
  // Whether the companions' configuration has loaded, whether it has
  // companions to show on the grid, and whether it names the companion
  // asked about.
  bool configured = false;
  bool showsCompanions = false;
  bool named = false;
  // The character's scene on the engine, once one is active; whether the
  // call's voice session is made.
  std::optional<std::int64_t> scene;
  bool voiceMade = false;
  // The folders of the character's resources; empty before they are known.
  std::string assetsFolder;
  std::string modelsFolder;
  // The user's relationship experience with the companions, as the meter
  // shows it; none before the call has a user.
  std::optional<std::int64_t> relationshipExperience;
};

// The companion calls' facts, the configuration asked whether it names
// `companionID`; none until the main screen has made its companion calls.
std::optional<CompanionCallFacts> companionCallFacts(const ZorbApp& app, const std::string& companionID);

// The titles the top bar's companions tab can show: "Companions", then the
// name of the companion last talked to, when there was one.
std::vector<std::string> companionTabTitles(const ZorbApp& app);

// What the character's recording for review holds so far, mono at 24 kHz;
// none while no character's scene is usable. Each call copies it.
std::optional<std::vector<float>> companionRecording(ZorbApp& app);

// The calls the app made on the engine plug-in, one a line, oldest first;
// empty before the call has an engine.
std::string companionEngineCalls(ZorbApp& app);

// A caption recognised in the call's review, in seconds from its start.
struct ReviewCaption {
  std::string text;
  double from = 0;
  double to = 0;
};

// A caption burned into an exported clip, from its first to its last frame
// (30 a second, the engine's rate).
struct ClipCaptionFrames {
  int firstFrame = 0;
  int lastFrame = 0;
  std::string text;
};

// The clip share sheet the call's capture opens, as it shows it.
struct ClipShareFacts {
  // Whether its audio is set up (its switches and trim bar take touches
  // from then on), and whether an export is under way.
  bool audioReady = false;
  bool loading = false;
  // The captions switch, the alert it shows when speech recognition is not
  // allowed, and whether the speech is still being recognised (or the
  // permission asked for).
  bool captionsOn = false;
  bool captionsAlert = false;
  bool recognising = false;
  // Every caption recognised in the review, shown or not, in order.
  std::vector<ReviewCaption> captions;
  // Whether the user's voice goes into the clip (the microphone switch).
  bool microphoneMixed = false;
  // How far the export is (0 to 1); none while none runs.
  std::optional<double> exportProgress;
  // The exported clip's file, once saved, and whether the photo library
  // holds it.
  std::optional<std::string> savedClip;
  bool inLibrary = false;
  // The review's length, and the part of it kept, as fractions of it.
  double reviewSeconds = 0;
  double keptFrom = 0;
  double keptTo = 1;
};

// The clip share sheet's facts; none until the capture has opened it.
std::optional<ClipShareFacts> clipShareFacts(const ZorbApp& app);

// The character's speech the call's review holds, mono at 24 kHz; empty
// before the capture.
std::vector<float> reviewSpeech(const ZorbApp& app);

// The recognised captions as the sheet burns them into a clip of
// `clipSeconds`; empty while none are recognised.
std::vector<ClipCaptionFrames> clipCaptionFrames(const ZorbApp& app, double clipSeconds);

// The clip share sheet's samples of what a running app shows too briefly
// (or not at all here) to draw from its window: the recognised captions
// burned into frames at the middle of the first two
// ("companion-clip-captions", once some are recognised), and, once the
// clip is saved, the export sheet over it while it saves
// ("companion-clip-export-saving") and when the photo library is refused
// ("companion-clip-export-denied", which this device does not refuse).
// Empty before the capture.
std::vector<ui::SampleScreen> clipShareSamples(const ZorbApp& app);

// The outfits of the called character's appearance editor: the one it
// wears (none: its own) and every one the editor offers, in its order.
struct CompanionOutfits {
  std::optional<std::string> worn;
  std::vector<std::string> offered;
};

// The called character's outfits; none until a call's character has its
// appearance editor.
std::optional<CompanionOutfits> companionOutfits(const ZorbApp& app);

// The picture page, its viewer and library.
//
// The image page's tiles, the full-screen viewers it opens over itself and
// the pickers it presents, as the facts a program waits on and the
// controls it taps: a tile shows its picture only as pixels, and the
// viewer's round buttons carry no label a program finds them by. All on
// the main loop.

// A picture as the image page's tiles and viewers show it.
struct ShownPicture {
  // Where the picture is; none while it is being made.
  std::optional<std::string> imageURL;
  // The upload's asset id of an uploaded picture; none for a generated one.
  std::optional<std::string> assetID;
  // How far it is made, from 0 to 100.
  double progress = 0;
  // The prompt it was made of (an uploaded picture's may be empty).
  std::string prompt;
};

// The picture the tile `view` shows; none when `view` is not a picture
// tile or its tile shows no picture yet.
std::optional<ShownPicture> tilePicture(const ui::View& view);

// The heart of the picture tile `view`, which the library's tiles show
// for a saved picture; null when `view` is not a picture tile.
ui::View* tileHeart(const ui::View& view);

// A full-screen viewer of a picture, as it shows at this moment.
struct ShownViewer {
  ShownPicture picture;
  // The picture itself has loaded (before, the viewer shows its preview).
  bool pictureLoaded = false;
  // The picture's video has loaded into the viewer's player, and the
  // viewer's toggle is on its video side.
  bool videoLoaded = false;
  bool showingVideo = false;
  // One of the video's sound tracks is selected; the video has a sound
  // of its own; the speaker plays the sound.
  bool trackSelected = false;
  bool videoHasSound = false;
  bool speakerOn = false;
  // The files of the tracks that have downloaded, in the order of their
  // chips.
  std::vector<std::string> trackFiles;
};

// The viewers the image page shows, bottom first: each further one shows
// over the one before. Empty while none shows.
std::vector<ShownViewer> shownViewers(ZorbApp& app);

// The controls of a viewer's action bar a person taps.
enum class ViewerButton {
  back,        // closes the viewer
  like,        // saves the picture (or its video) as a media post
  save,        // puts the shown media into the device's photo library
  share,       // opens the share sheet of the shown media
  speech,      // opens the video's speech editor
  makeVideo,   // makes a video of the picture
  videoModes,  // opens the make-video button's modes menu
};

// The `button` of the top viewer; null while no viewer shows (or, for
// the make-video controls, while its bar has none).
ui::View* viewerButton(ZorbApp& app, ViewerButton button);

// Closes, without animation, what the top viewer presents over itself;
// nothing when it presents nothing.
void dismissOverViewer(ZorbApp& app);

// The id of the post that the image engine's saved entry of the picture at
// `imageURL` names; none while that picture is not saved.
std::optional<std::string> savedPostID(ZorbApp& app, const std::optional<std::string>& imageURL);

// The short-video app's share kit the media share sheet hands videos and
// pictures to: what a program answers as that app.
shortvideo::ShortVideoShareSdk& shortVideoKit(ZorbApp& app);

// The photo picker the image page presents (the camera popover's "Photo
// Library"): whether it shows; its "Select" button, which lets a person
// pick more than one photo, or null while it has none; and picking the
// photos of the device's library with `localIdentifiers`, as a person does
// in it (false while no picker shows).
bool photoPickerShown(ZorbApp& app);
ui::View* photoPickerSelectButton(ZorbApp& app);
bool pickPhotos(ZorbApp& app, const std::vector<std::string>& localIdentifiers);

// The camera the image page presents (the camera popover's "Camera");
// null while none shows.
ui::ImagePickerController* shownCamera(ZorbApp& app);

// What the image engine tells while it works, each as it happens: its
// toasts, its feed's connection, and each picture of the feed as it is
// made and once it is made. A listener left empty hears nothing.
enum class FeedConnection { disconnected, connecting, connected, reconnecting };

struct PictureToast {
  std::string message;
  // It tells of a failure: anything but a success or a post loading.
  bool failure = false;
};

struct PictureMade {
  ShownPicture picture;
  // The feed's row of the picture and its place in the row.
  std::int64_t row = 0;
  std::int64_t order = 0;
};

struct PictureListeners {
  std::function<void(const PictureToast&)> toast;
  // Hears the connection as it is at once, then each change.
  std::function<void(FeedConnection)> connection;
  std::function<void(const PictureMade&)> picture;
};

// Listens as `listeners` say until the answer is dropped; the answer goes
// before the app.
runtime::CancellableSet followPictures(ZorbApp& app, PictureListeners listeners);

// A video the conversation store streamed of a picture: its address, its
// sound tracks' addresses, and the address of the picture it is of.
struct StreamedVideo {
  std::string videoURL;
  std::vector<std::string> trackURLs;
  std::string pictureURL;
};

// Hears each video the conversation store streams until the answer is
// dropped; nothing before the app has a store (a signed-in session).
runtime::Cancellable followVideos(ZorbApp& app, std::function<void(const StreamedVideo&)> video);

// Hears each spoken prompt the image feed transcribed, with whether the
// feed took it as a prompt, until the answer is dropped.
runtime::CancellableSet followUtterances(ZorbApp& app,
                                         std::function<void(const std::string& heard, bool accepted)> heard);

// A prompt of the image feed: its text and the app's id of it.
struct FeedPrompt {
  std::string text;
  std::string localID;
};

// The prompts the feed sent, by the id of the request that sent each;
// empty before the first.
std::map<std::string, FeedPrompt> feedRequests(ZorbApp& app);

// The prompt the feed last announced (typed or spoken); none before one
// and once the feed forgets it.
std::optional<FeedPrompt> lastFeedPrompt(ZorbApp& app);

// The picture at `url` through the image engine's loader (its cache, the
// credentials of the asset origins); none when it cannot be loaded.
runtime::Task<std::optional<ui::Image>> loadPicture(ZorbApp& app, std::string url);

// How many remote pictures the app asked for have not yet come, failed or
// been given up (a view waiting on one shows its placeholder); 0 before
// the scene connects.
std::size_t picturesLoading(const ZorbApp& app);

// The asset ids of the uploaded pictures that have an edit conversation,
// in the order of their ids.
std::vector<std::string> editedPictures(ZorbApp& app);

// The addresses of the pictures the finished reply of the edit
// conversation of the upload `assetID` made; none while it has no
// conversation or its last message is not a finished reply.
std::optional<std::vector<std::string>> editReplyPictures(ZorbApp& app, const std::string& assetID);

// Where the parts of the top viewer lie in its window, and how far its
// page is scrolled down; none while no viewer shows.
struct ViewerLayout {
  ui::Rect media;
  ui::Rect actionBar;
  // The prompt heading the pictures of its prompt under the media; none
  // while the viewer lists none.
  std::optional<ui::Rect> prompt;
  // The edit conversation of an uploaded picture; none without one.
  std::optional<ui::Rect> editConversation;
  double scrolledDown = 0;
};
std::optional<ViewerLayout> viewerLayout(ZorbApp& app);

// The top viewer's root view, under which its tiles of the prompt's other
// pictures lie; null while no viewer shows.
ui::View* viewerView(ZorbApp& app);

// The zoom of the top viewer's picture and the zoom that fits it whole.
struct ViewerZoom {
  double zoom = 1;
  double fit = 1;
};

// Zooms the top viewer's picture, without animation, to twice the zoom
// that fits it, about the middle of its media, as a double tap zooms a
// large picture (the largest zoom is raised to that where it is less);
// the zoom after, none while no viewer shows. `zoomViewerToFit` goes back.
std::optional<ViewerZoom> zoomViewerIn(ZorbApp& app);
void zoomViewerToFit(ZorbApp& app);

// Makes the top viewer show, held until changed, what a video's
// generation and an upload show on it: the make-video button's progress
// at `percent` (0: none), the overlay with `text` (none: hidden), and
// the upload error box with `message` and a retry that does nothing
// (none: hidden). Nothing while no viewer shows.
void showViewerVideoProgress(ZorbApp& app, double percent);
void showViewerOverlay(ZorbApp& app, const std::optional<std::string>& text);
void showViewerUploadError(ZorbApp& app, const std::optional<std::string>& message);

// Presents over the top viewer the sheet that asks to confirm taking its
// picture out of the favourites, as its heart asks for a saved picture.
// Nothing while no viewer shows.
void presentUnfavoriteSheet(ZorbApp& app);

// Drags away what the top viewer presents as a person drags a sheet
// down; false when it presents nothing or that cannot be dragged away.
bool dragAwayOverViewer(ZorbApp& app);

// Opens over the top viewer another viewer of its picture as the upload
// `assetID`, which lists that upload's edit conversation; false while no
// viewer shows. `editCanvasShown` says when its conversation's canvas has
// its size; `scrollToEditConversation` scrolls the top viewer so that its
// edit conversation starts 200 points below its top (or the page's top).
bool openEditConversation(ZorbApp& app, const std::string& assetID);
bool editCanvasShown(ZorbApp& app);
void scrollToEditConversation(ZorbApp& app);

// Closes the top viewer and what shows over it without animation; nothing
// while no viewer shows.
void closeTopViewer(ZorbApp& app);

}  // namespace zorb::root
