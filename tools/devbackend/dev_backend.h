// The development backend: a gRPC server on 127.0.0.1 that serves the chat,
// sign-in and echo procedures the app needs, from memory, with replies from the
// scripted assistant, so the client can run end to end on one machine.
//
// Listens on loopback only, plaintext or with a self-signed certificate made at
// start. Chat and account procedures need credentials: an anonymous user's
// signed challenge ("x-anonuserid", "x-challenge", "x-signature") or a
// signed-in session's cookie (account_routes.h). Echo needs
// none and sends every request header back as a response header named
// "echo-" + name.
//
// Threading: start and stop from one thread; procedures run on gRPC's threads.
// Ownership: stopping (or destroying) ends every call in flight.
//
//   devbackend::DevBackend backend({.tls = true});
//   if (!backend.start()) fail();
//   connect("https://127.0.0.1", backend.port(), backend.certificatePem());
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rpc/code.h"
#include "tools/devbackend/feed_routes.h"
#include "tools/devbackend/realtime_voice_peer.h"
#include "tools/devbackend/received_issue_report.h"
#include "tools/devbackend/seeded_media_post.h"
#include "tools/devbackend/speech_to_text_peer.h"
#include "tools/devbackend/upload_faults.h"

// The server's effort decision of a reply (UiLayout.Effort of the wire
// schema), declared without the generated messages: this header is included
// by many tests that never touch them, and they are slow to parse. Callers
// pass zorb_api::UiLayout::LOW or HIGH, which need the messages' header.
namespace zorb_api {
enum UiLayout_Effort : int;
}  // namespace zorb_api

namespace zorb::devbackend {

class AccountRegistry;
class DevWebServer;
class GenerationTurns;

class DevBackend {
 public:
  struct Options {
    int port = 0;  // 0 picks a free port
    bool tls = false;
    // Pause between two streamed chunks of an answer.
    std::chrono::milliseconds tokenInterval{20};
    // Each account's history starts with this many generated conversations
    // (history_seeding.h), made when it is first listed.
    int seedConversations = 0;
    // Each new account also gets one conversation of this many finished
    // turns (long_conversation.h); 0: none.
    int longConversationTurns = 0;
    // Where the accounts, anonymous users, conversations, scheduled tasks and
    // saved prompts are kept across runs (state_keeper.h); none: in memory
    // only.
    std::optional<std::filesystem::path> dataDirectory;
  };

  explicit DevBackend(Options options);
  ~DevBackend();

  // Starts listening; false when the port cannot be bound or TLS set-up fails.
  bool start();
  void stop();

  int port() const;
  // When Options::dataDirectory is given but its state is not kept (another
  // backend keeps it, or it cannot be made or locked): why, and whether it
  // is another backend's. None otherwise.
  struct StateProblem {
    std::string why;
    bool heldByAnother = false;
  };
  std::optional<StateProblem> stateProblem() const;
  // What the keeper of Options::dataDirectory has done so far
  // (StateKeeper::activity): the rounds it ran and the states it built, so
  // tests can see a backend at rest build none. Zeros when no folder is
  // kept.
  struct StateKeeping {
    std::uint64_t rounds = 0;
    std::uint64_t snapshots = 0;
  };
  StateKeeping stateKeeping() const;
  // The base address for clients: "http://127.0.0.1" or "https://127.0.0.1".
  std::string address() const;
  // The certificate clients must trust (empty in plaintext).
  const std::string& certificatePem() const;

  // Serves the uploaded files on `web` under "/files/<id>" (the file URI an
  // upload answers with is "files/<id>"), to their uploader only: 403 for
  // other or missing credentials, 404 for an unknown id, 500 when the file's
  // name holds "[fault:status:...]". `web` must not outlive this backend.
  void serveFiles(DevWebServer& web);
  // Serves the pictures replies name (reply_media.h) on `web`, which must
  // have started: later replies name them by its address. Generated
  // pictures go to the reply's owner only (403 otherwise).
  void serveReplyMedia(DevWebServer& web);
  // The next CreateConversation call is never answered.
  void stallNextConversationCreation();
  // Public media posts every caller lists (the image feed's initial pages),
  // older than any post made later.
  void seedPublicMediaPosts(const std::vector<SeededMediaPost>& posts);
  // The next `count` calls of a procedure ("CloneConversation", or a full
  // path "/zorb_api.Chat/CloneConversation") fail with `code` ("unavailable"
  // by default) and a message naming the planned failure.
  void failNextCalls(const std::string& procedure, int count, rpc::Code code = rpc::Code::unavailable);
  // ... with `message` as the failure's text: an account fault the client
  // reads from it ("account:unconfirmed-email" with permission denied
  // answers GetAuthStatus as the accounts of such an address are answered).
  void failNextCalls(const std::string& procedure, int count, rpc::Code code, std::string message);
  // The next `count` calls of a procedure (named as above) are never
  // answered: they end only when the caller gives up or this backend stops.
  void stallNextCalls(const std::string& procedure, int count);
  // The next `count` calls of a procedure (named as above) go wrong as the
  // fault text `fault` says (call_plan.h: "stall@0", "status:13:no voice@3"),
  // as the fault header would make them; false, planning nothing, for a text
  // that names no fault.
  bool faultNextCalls(const std::string& procedure, int count, std::string_view fault);
  // The replies to the next `count` prompts (turns with a text) bring the
  // server's effort decision `effort` (LOW or HIGH, steering_script.h), as
  // a marker in the prompt would, without the marker in the user's text and
  // without the reply's closing line on what arrived.
  void decideEffortOfNextTurns(zorb_api::UiLayout_Effort effort, int count = 1);
  // The reply to the next prompt (a turn with a text) reads `markers` (such
  // as "drawimages") as if its prompt held them, without them in the user's
  // text; each call plans one more turn.
  void markNextTurn(std::string markers);
  // The video, sound and picture-edit turns (generation_turns.h), served by
  // `serveReplyMedia`.
  const GenerationTurns& generationTurns() const;
  // The accounts of the signed-in users (the accounts site signs in here).
  AccountRegistry& accounts();
  // Refusals, stalls and holds of the next file uploads (upload_faults.h).
  UploadFaults& uploadFaults();

  // A realtime voice peer that stores conversations in this backend for the
  // accounts whose session cookie a connection carries. Serve it on a web
  // server with `serveOn`; this backend must outlive that server's serving.
  std::unique_ptr<RealtimeVoicePeer> makeRealtimeVoicePeer(RealtimeVoicePeer::Options options);
  // The own speech-to-text socket, for the accounts whose session cookie a
  // connection carries. Serve it with `serveOn`, as the voice peer.
  std::unique_ptr<SpeechToTextPeer> makeSpeechToTextPeer();
  // The image feed's websocket peer, taking this backend's session cookies.
  // Serve it with `serveOn`, as the voice peer.
  std::unique_ptr<LumoraFeedPeer> makeLumoraFeedPeer(LumoraFeedPeer::Options options = {});

  // One telemetry export as it arrived at the collector procedures
  // ("traces" or "metrics"): the serialized OTLP request and its headers.
  struct ReceivedExport {
    std::string signal;
    std::string request;
    std::map<std::string, std::vector<std::string>> headers;
  };
  // The exports received so far, oldest first (the newest 1,000 are kept).
  std::vector<ReceivedExport> receivedExports() const;
  // What the history holds for each caller that has a listed conversation:
  // the conversations as ListConversations lists them (newest change first),
  // each with its stored responses (every branch, in the order stored).
  struct StoredResponse {
    std::string id;
    std::string parentID;  // empty: the first turn
    bool human = false;
    std::string message;
  };
  struct StoredConversation {
    std::string id;
    std::vector<StoredResponse> responses;
  };
  std::map<std::string, std::vector<StoredConversation>> storedConversations() const;
  // The paths of the calls received so far, oldest first (the newest 1,000
  // are kept), for example "/zorb_api.Chat/GetConversation".
  std::vector<std::string> receivedPaths() const;
  // The issue reports received so far, oldest first: each one's text and
  // metadata JSON (issue_report_routes.h).
  std::vector<ReceivedIssueReport> receivedIssueReports() const;
  // The AddResponse requests received so far, serialized, oldest first (the
  // newest 100 are kept): what a client sent for each turn.
  std::vector<std::string> receivedAddResponseRequests() const;
  // Of those, the turns that named a video source in their model map
  // ("modelConfigOverride.modelMap.videoGenSource"), oldest first: each
  // one's conversation, that source and the picture the turn names
  // (GenerationTurns::videoPictureOf).
  struct ReceivedVideoTurn {
    std::string conversationID;
    std::string source;
    std::string picture;
  };
  std::vector<ReceivedVideoTurn> receivedVideoTurns() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorb::devbackend
