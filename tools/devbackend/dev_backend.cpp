/*
 * Wires the stores, the gRPC server and the state keeper into one backend, whose state lives in
 * Impl. The constructor registers the routes, start() opens the port and stop() ends the calls
 * before it stops the keeper. Test controls queue faults, efforts and markers for later calls,
 * while the received and stored accessors return copies of what arrived. The web handlers and
 * socket peers find their user through the same accounts as the RPCs, so one sign-in works for all
 * of them.
 */
#include "tools/devbackend/history_seeding.h"
#include "tools/devbackend/long_conversation.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_backend_impl.h"
#include "tools/devbackend/call_plan.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

#include <google/protobuf/util/time_util.h>
#include <grpcpp/grpcpp.h>

#include "anon_user/anon_user.pb.h"
#include "auth_frontend/auth_frontend.pb.h"
#include "echo/echo.pb.h"
#include "prod_auth/user.pb.h"
#include "tools/devbackend/account_routes.h"
#include "tools/devbackend/assistant_tool_routes.h"
#include "tools/devbackend/model_list_routes.h"
#include "tools/devbackend/steering_script.h"
#include "tools/devbackend/history_routes.h"
#include "tools/devbackend/conversation_batch_routes.h"
#include "tools/devbackend/issue_report_routes.h"
#include "tools/devbackend/media_routes.h"
#include "tools/devbackend/settings_routes.h"
#include "tools/devbackend/read_response_routes.h"
#include "tools/devbackend/sharing_routes.h"
#include "tools/devbackend/task_routes.h"
#include "tools/devbackend/anon_user_registry.h"
#include "tools/devbackend/call_router.h"
#include "tools/devbackend/chat_store.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/file_store.h"
#include "tools/devbackend/generation_turns.h"
#include "tools/devbackend/scripted_assistant.h"
#include "tools/devbackend/reply_media.h"
#include "tools/devbackend/self_signed_certificate.h"
#include "zorb_api/chat.pb.h"

namespace zorb::devbackend {

using google::protobuf::util::TimeUtil;
using grpc::StatusCode;

// Runs once, from the constructor. Many handlers capture this Impl or pointers into it, so it must
// stay at its address and outlive the server.
void DevBackend::Impl::addRoutes() {
  // The OTLP collector: every export is recorded as it arrived (the request
  // is kept serialized) and acknowledged with an empty response.
  for (const auto& [signal, path] : {std::pair{"traces", "/opentelemetry.proto.collector.trace.v1.TraceService/Export"},
                                     std::pair{"metrics", "/opentelemetry.proto.collector.metrics.v1.MetricsService/Export"}}) {
    // The handler runs long after the loop has ended, so it owns its copy of the signal name.
    router.addRoute(path, [this, signal = std::string(signal)](const std::string& request, const CallInfo& info) {
      std::lock_guard lock(exportsMutex);
      exports.push_back({signal, request, info.headers});
      // Export 1001 pushes out the oldest, which bounds the memory of a long run.
      if (exports.size() > 1000) exports.pop_front();
      CallPlan plan;
      // One empty message is a complete reply, because a protobuf message with no fields set
      // serializes to zero bytes.
      plan.messages.emplace_back();
      return plan;
    });
  }

  router.route<echo::EchoRequest>("/echo.Echo/Echo", [](const echo::EchoRequest& req,
                                                        const CallInfo& info) {
    echo::EchoResponse r;
    r.set_message(req.message());
    CallPlan plan = CallPlan::reply(r);
    for (const auto& [name, values] : info.headers) {
      // Headers that belong to the transport are not echoed. The others keep each of their values:
      // x-test sent with a and b comes back as two echo-x-test headers.
      if (name.starts_with("grpc-") || name == "user-agent" || name == "te" ||
          name == "content-type") {
        continue;
      }
      for (const auto& v : values) plan.headers.emplace_back("echo-" + name, v);
    }
    return plan;
  });

  // Sign-in.
  const std::string auth = "/auth_frontend.AuthFrontend/";
  addAccountRoutes(router, accounts, users);
  // Turns a call's credentials into a user id, or into the failure plan to answer with. The route
  // groups below share it, so they accept the same credentials.
  const CallerResolver who = [this](const CallInfo& info) { return caller(info); };
  addSettingsRoutes(router, who);
  addIssueReportRoutes(router, who, issueReports);
  addSharingRoutes(router, store, files, who);
  addReadResponseRoutes(router, store, who);
  addHistoryRoutes(router, store, who);
  addConversationBatchRoutes(router, store, who);
  addTaskRoutes(router, tasks, who);
  // The returned function is kept because seedPublicMediaPosts calls it later to add posts to what
  // these routes list.
  seedMediaPosts = addMediaRoutes(router, who);
  addAssistantToolRoutes(router, who);
  addModelListRoutes(router, who);
  router.route<auth_frontend::CreateAnonUserRequest>(
      auth + "CreateAnonUser", [this](const auth_frontend::CreateAnonUserRequest& req, const CallInfo&) {
        auto id = users.createUser(req.user_public_key());
        // No id means the key was refused, which is the client's mistake, so the call fails
        // instead of answering with an empty id.
        if (!id) {
          return CallPlan::failure(StatusCode::INVALID_ARGUMENT,
                                   "user_public_key is not a compressed secp256k1 public key");
        }
        anon_user::CreateAnonUserResponse r;
        r.set_anon_user_id(*id);
        return CallPlan::reply(r);
      });
  router.route<anon_user::CreateChallengeRequest>(
      auth + "CreateAnonUserChallenge",
      [this](const anon_user::CreateChallengeRequest& req, const CallInfo&) {
        auto challenge = users.issueChallenge(req.anon_user_id());
        if (!challenge) return CallPlan::failure(StatusCode::NOT_FOUND, "unknown anonymous user");
        anon_user::CreateChallengeResponse r;
        // The expiry below passes through time_t, so the client sees it in whole seconds.
        r.set_challenge(challenge->bytes);
        *r.mutable_challenge_expiration_time() = TimeUtil::TimeTToTimestamp(
            std::chrono::system_clock::to_time_t(challenge->expires));
        return CallPlan::reply(r);
      });

  addChatRoutes();
}

DevBackend::DevBackend(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
  // Both seeders are made here because start() hands their raw pointers to the state keeper.
  impl_->seeder = std::make_unique<HistorySeeder>(options.seedConversations);
  impl_->longSeeder = std::make_unique<LongConversationSeeder>(options.longConversationTurns);
  impl_->addRoutes();
}

// Stops the server before impl_ is released, because running handlers still use its stores. After
// an earlier stop() this does nothing more.
DevBackend::~DevBackend() { stop(); }

// Prepares credentials, then the state keeper, then the server. The keeper starts before
// BuildAndStart, so no call can reach the stores until its start has returned.
bool DevBackend::start() {
  std::shared_ptr<grpc::ServerCredentials> credentials = grpc::InsecureServerCredentials();
  if (impl_->options.tls) {
    auto cert = makeSelfSignedCertificate();
    if (!cert) return false;
    // Kept for certificatePem(), since clients can trust a self-signed certificate only if they
    // are given it. With TLS on, each start makes a new one.
    impl_->certificatePem = cert->certificatePem;
    grpc::SslServerCredentialsOptions ssl;
    ssl.pem_key_cert_pairs.push_back({cert->privateKeyPem, cert->certificatePem});
    credentials = grpc::SslServerCredentials(ssl);
  }
  grpc::ServerBuilder builder;
  // gRPC writes the bound port through the pointer during BuildAndStart. With port 0 in the
  // options, this is how the free port it picked becomes known.
  builder.AddListeningPort("127.0.0.1:" + std::to_string(impl_->options.port), credentials,
                           &impl_->port);
  // One generic service receives the calls for all procedures, and the router picks the handler by
  // path, so no generated service classes are registered.
  builder.RegisterCallbackGenericService(&impl_->router.service());
  if (impl_->options.dataDirectory && !impl_->keeper) {
    // The keeper gets pointers to the live stores, not copies. Its log line is a string_view,
    // which need not end in a null byte, so the length is passed to fprintf.
    impl_->keeper = std::make_unique<StateKeeper>(
        *impl_->options.dataDirectory,
        StateKeeper::Stores{&impl_->users, &impl_->accounts, &impl_->store, &impl_->tasks, impl_->seeder.get(),
                            impl_->longSeeder.get()},
        [](std::string_view line) { std::fprintf(stderr, "devbackend: %.*s\n", static_cast<int>(line.size()), line.data()); });
    impl_->keeper->start();
  }
  impl_->server = builder.BuildAndStart();
  return impl_->server != nullptr && impl_->port != 0;
}

void DevBackend::stop() {
  if (!impl_->server) return;
  // Calls still running after one second are cancelled. Without a deadline, a call stalled on
  // purpose would keep the shutdown waiting until its client gave up.
  impl_->server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(1));
  impl_->server->Wait();
  // An empty server pointer marks the backend as stopped, so a second stop() returns at once.
  impl_->server.reset();
  // Stopped last, when no gRPC call can change the stores any more. The object itself stays, so
  // stateProblem() and stateKeeping() still answer afterwards.
  if (impl_->keeper) impl_->keeper->stop();
}

int DevBackend::port() const { return impl_->port; }

std::optional<DevBackend::StateProblem> DevBackend::stateProblem() const {
  if (!impl_->keeper || impl_->keeper->problem().empty()) return std::nullopt;
  return StateProblem{impl_->keeper->problem(), impl_->keeper->heldByAnother()};
}

DevBackend::StateKeeping DevBackend::stateKeeping() const {
  if (!impl_->keeper) return {};
  // Read once, so both numbers come from the same reading.
  const auto activity = impl_->keeper->activity();
  return {activity.rounds, activity.snapshots};
}

void DevBackend::stallNextConversationCreation() { impl_->stallNextCreation.store(true); }

bool DevBackend::faultNextCalls(const std::string& procedure, int count, std::string_view fault) {
  // Parsed before anything is queued, so a text that names no fault leaves the router's plans as
  // they were.
  auto parsed = parseFault(fault);
  if (!parsed) return false;
  impl_->router.faultNextCalls(procedure, count, std::move(*parsed));
  return true;
}

// Adds one entry per turn behind those already planned: LOW twice and then HIGH once queues LOW,
// LOW, HIGH. A count of 0 or less adds nothing.
void DevBackend::decideEffortOfNextTurns(zorb_api::UiLayout::Effort effort, int count) {
  std::lock_guard lock(impl_->plannedEffortsMutex);
  for (int i = 0; i < count; ++i) impl_->plannedEfforts.push_back(effort);
}

void DevBackend::markNextTurn(std::string markers) {
  // The same mutex guards planned efforts and planned markers, so code that touches either queue
  // must hold it.
  std::lock_guard lock(impl_->plannedEffortsMutex);
  impl_->plannedMarkers.push_back(std::move(markers));
}

void DevBackend::seedPublicMediaPosts(const std::vector<SeededMediaPost>& posts) { impl_->seedMediaPosts(posts); }
// Supplies the default text, for example "planned failure of CloneConversation", and leaves the
// rest to the overload below.
void DevBackend::failNextCalls(const std::string& procedure, int count, rpc::Code code) {
  failNextCalls(procedure, count, code, "planned failure of " + procedure);
}

void DevBackend::failNextCalls(const std::string& procedure, int count, rpc::Code code, std::string message) {
  // The codes are numbered alike on the wire.
  impl_->router.failNextCalls(procedure, count, static_cast<StatusCode>(rpc::codeNumber(code)), std::move(message));
}

void DevBackend::stallNextCalls(const std::string& procedure, int count) {
  impl_->router.stallNextCalls(procedure, count);
}

const GenerationTurns& DevBackend::generationTurns() const { return *impl_->generation; }

// The copy is made under the lock, so the caller can go through it while new exports arrive.
std::vector<DevBackend::ReceivedExport> DevBackend::receivedExports() const {
  std::lock_guard lock(impl_->exportsMutex);
  return {impl_->exports.begin(), impl_->exports.end()};
}

// Asks the store for owners, then conversations, then responses, in separate calls. Changes made
// in between can show up in part, so compare results once the backend is at rest.
std::map<std::string, std::vector<DevBackend::StoredConversation>> DevBackend::storedConversations() const {
  std::map<std::string, std::vector<StoredConversation>> out;
  for (const std::string& owner : impl_->store.owners()) {
    for (const zorb_api::Conversation& c : impl_->store.conversations(owner, "")) {
      // The owner's entry is created here, with the first conversation, so an owner without a
      // listed one is absent from the map.
      StoredConversation& stored = out[owner].emplace_back();
      stored.id = c.conversation_id();
      for (const zorb_api::Response& r : impl_->store.responses(owner, c.conversation_id())) {
        stored.responses.push_back({r.response_id(), r.parent_response_id(), r.sender() == "human", r.message()});
      }
    }
  }
  return out;
}

std::vector<std::string> DevBackend::receivedPaths() const { return impl_->router.receivedPaths(); }

std::vector<ReceivedIssueReport> DevBackend::receivedIssueReports() const { return impl_->issueReports->all(); }

std::vector<std::string> DevBackend::receivedAddResponseRequests() const {
  std::lock_guard lock(impl_->turnRequestsMutex);
  return {impl_->turnRequests.begin(), impl_->turnRequests.end()};
}

std::vector<DevBackend::ReceivedVideoTurn> DevBackend::receivedVideoTurns() const {
  std::vector<ReceivedVideoTurn> turns;
  // Works on the copied requests, so parsing doesn't hold up calls that record new turns. Bytes
  // that don't parse and turns without a video source are skipped.
  for (const std::string& bytes : receivedAddResponseRequests()) {
    zorb_api::AddResponseRequest request;
    if (!request.ParseFromString(bytes)) continue;
    auto source = GenerationTurns::videoSourceOf(request);
    if (!source) continue;
    turns.push_back({request.conversation_id(), *source, GenerationTurns::videoPictureOf(request)});
  }
  return turns;
}

// Carries no port; clients take that from port().
std::string DevBackend::address() const {
  return impl_->options.tls ? "https://127.0.0.1" : "http://127.0.0.1";
}

const std::string& DevBackend::certificatePem() const { return impl_->certificatePem; }

namespace {

// The user whose valid session cookie the headers (lower-case names) carry.
std::function<std::optional<std::string>(const std::map<std::string, std::string>&)> sessionUserLookup(
    AccountRegistry* accounts) {
  // Rebuilds the headers in the many-valued form that sessionCookieOf reads. The function keeps a
  // raw pointer to the accounts, so the backend must outlive whatever holds it.
  return [accounts](const std::map<std::string, std::string>& headers) -> std::optional<std::string> {
    rpc::Headers h;
    for (const auto& [name, value] : headers) h[name].push_back(value);
    const std::optional<std::string> cookie = sessionCookieOf(h);
    if (!cookie) return std::nullopt;
    const auto state = accounts->session(*cookie);
    // A deleted account, or a session still waiting for its second factor, counts as not signed
    // in.
    if (!state || state->deleted || state->secondFactorPending) return std::nullopt;
    return state->userId;
  };
}

}  // namespace

std::unique_ptr<RealtimeVoicePeer> DevBackend::makeRealtimeVoicePeer(RealtimeVoicePeer::Options options) {
  auto lookup = sessionUserLookup(&impl_->accounts);
  return std::make_unique<RealtimeVoicePeer>(impl_->store, std::move(lookup), std::move(options));
}

std::unique_ptr<SpeechToTextPeer> DevBackend::makeSpeechToTextPeer() {
  auto lookup = sessionUserLookup(&impl_->accounts);
  return std::make_unique<SpeechToTextPeer>(std::move(lookup));
}

std::unique_ptr<LumoraFeedPeer> DevBackend::makeLumoraFeedPeer(LumoraFeedPeer::Options options) {
  // The feed takes the RPC credentials of either kind: a signed-in session
  // or an anonymous account's.
  auto session = sessionUserLookup(&impl_->accounts);
  const AnonUserRegistry* anonymous = &impl_->users;
  auto lookup = [session, anonymous](const std::map<std::string, std::string>& headers) -> std::optional<std::string> {
    // The session is tried first, so a connection that carries both kinds of credentials acts as
    // the signed-in user.
    if (auto user = session(headers)) return user;
    rpc::Headers h;
    for (const auto& [name, value] : headers) h[name].push_back(value);
    auto verified = anonymous->verify(h);
    if (!verified.ok()) return std::nullopt;
    return verified.value();
  };
  auto peer = std::make_unique<LumoraFeedPeer>(std::move(lookup), std::move(options));
  // Videos of the feed's pictures are made from them.
  impl_->generation->setPictureLookup(peer->pictureLookup());
  return peer;
}

AccountRegistry& DevBackend::accounts() { return impl_->accounts; }
UploadFaults& DevBackend::uploadFaults() { return impl_->uploadFaults; }

// The free function of the same name is called with its namespace, because inside this member the
// plain name would find the member itself.
void DevBackend::serveReplyMedia(DevWebServer& web) {
  Impl* impl = impl_.get();
  // Generated pictures go to the reply's owner only, as uploaded files do; a
  // reply copied from a shared conversation shows its source's pictures.
  devbackend::serveReplyMedia(web, [impl](const DevWebServer::Request& request,
                                          const std::string& responseId) -> std::optional<std::string> {
    CallInfo info;
    info.method = request.path;
    for (const auto& [name, value] : request.headers) info.headers[name].push_back(value);
    auto who = impl->caller(info);
    // The failure plan is meant for RPC callers; here it only shows that no user was found, and
    // nullopt refuses the picture.
    if (std::holds_alternative<CallPlan>(who)) return std::nullopt;
    if (impl->store.ownerOfResponse(responseId) != std::get<std::string>(who)) return std::nullopt;
    return impl->store.pictureOrigin(responseId);
  });
  impl->generation->serveOn(web);
  // Calls may already be running on gRPC's threads, so the address is written under its mutex.
  std::lock_guard lock(impl_->mediaMutex);
  impl_->mediaBaseURL = web.baseURL();
}

// The checks run in order: credentials, file id, owner, then a fault in the file's name. A planned
// fault is therefore seen by the uploader alone.
void DevBackend::serveFiles(DevWebServer& web) {
  Impl* impl = impl_.get();
  web.route("/files/", [impl](const DevWebServer::Request& request) -> DevWebServer::Response {
    CallInfo info;
    info.method = request.path;
    for (const auto& [name, value] : request.headers) info.headers[name].push_back(value);
    auto who = impl->caller(info);
    if (std::holds_alternative<CallPlan>(who)) return {403, "text/plain", "forbidden"};
    const auto id = FileStore::idFromPath(request.path);
    const auto file = id ? impl->files.file(*id) : std::nullopt;
    if (!file) return {404, "text/plain", "not found"};
    if (file->owner != std::get<std::string>(who)) return {403, "text/plain", "forbidden"};
    if (auto text = faultTextInPrompt(file->name)) {
      // Just faults of the status kind apply here; with another kind in its name, the file is
      // served as usual. The HTTP status is 500 whatever code the fault names, and its message
      // becomes the body.
      if (auto fault = parseFault(*text); fault && fault->kind == Fault::Kind::status) {
        return {500, "text/plain", fault->message};
      }
    }
    // An upload without a type is sent as plain bytes, so the response still has a content type.
    return {200, file->mimeType.empty() ? "application/octet-stream" : file->mimeType, file->content};
  });
}

}  // namespace zorb::devbackend
