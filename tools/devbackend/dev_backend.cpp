#include "tools/devbackend/history_seeding.h"
#include "tools/devbackend/long_conversation.h"
#include "tools/devbackend/dev_backend.h"

#include <atomic>
#include <deque>
#include <mutex>

#include <google/protobuf/empty.pb.h>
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
#include "zorb_api/chat_management.pb.h"

namespace zorb::devbackend {

using google::protobuf::Empty;
using google::protobuf::util::TimeUtil;
using grpc::StatusCode;

struct DevBackend::Impl {
  Options options;
  CallRouter router;
  AnonUserRegistry users;
  AccountRegistry accounts;
  ChatStore store;
  std::unique_ptr<HistorySeeder> seeder = std::make_unique<HistorySeeder>(0);
  std::unique_ptr<LongConversationSeeder> longSeeder = std::make_unique<LongConversationSeeder>(0);
  FileStore files;
  UploadFaults uploadFaults;
  std::function<void(const std::vector<SeededMediaPost>&)> seedMediaPosts;
  std::unique_ptr<grpc::Server> server;
  int port = 0;
  std::string certificatePem;
  mutable std::mutex exportsMutex;
  std::deque<ReceivedExport> exports;
  std::shared_ptr<IssueReportLog> issueReports = std::make_shared<IssueReportLog>();
  // Video, sound and picture-edit turns and the media they make.
  std::shared_ptr<GenerationTurns> generation = std::make_shared<GenerationTurns>();
  // The next CreateConversation call never answers (a slow creation).
  std::atomic<bool> stallNextCreation{false};
  // Where replies' pictures are served (serveReplyMedia); set from another thread.
  mutable std::mutex mediaMutex;
  std::string mediaBaseURL;
  std::string mediaBase() const {
    std::lock_guard lock(mediaMutex);
    return mediaBaseURL;
  }

  // The caller's user id, or the failure to answer with.
  std::variant<std::string, CallPlan> caller(const CallInfo& info) const {
    return resolveCaller(accounts, users, info);
  }

  // A plan that streams a turn's chunks, each wrapped by `wrap`, and stores
  // the model response when the stream ends.
  template <class Chunk, class Wrap>
  CallPlan streamTurn(const Turn& turn, std::vector<Chunk> prefix, std::vector<Chunk> suffix,
                      Wrap wrap) {
    CallPlan plan;
    plan.interval = options.tokenInterval;
    for (auto& c : prefix) plan.messages.push_back(c.SerializeAsString());
    for (auto& c : scriptReply(turn)) plan.messages.push_back(wrap(c).SerializeAsString());
    for (auto& c : suffix) plan.messages.push_back(c.SerializeAsString());
    if (auto text = faultTextInPrompt(turn.prompt)) plan.fault = parseFault(*text);
    ChatStore* s = &store;
    // A dropped connection leaves the answer in flight: a reconnect ends it.
    const bool dropped = plan.fault && plan.fault->kind == Fault::Kind::drop;
    plan.onEnd = [s, turn, dropped](std::size_t, bool completed) {
      if (!dropped) s->endTurn(turn, completed);
    };
    plan.shouldStop = [s, id = turn.modelResponseId] { return s->isStopped(id); };
    return plan;
  }

  // A plan that streams a media turn's prepared chunks and stores the model
  // response when the stream ends, as `streamTurn` does.
  CallPlan streamChunks(const Turn& turn, const std::vector<GenerationTurns::Chunk>& chunks) {
    CallPlan plan;
    plan.interval = options.tokenInterval;
    for (auto& c : chunks) plan.messages.push_back(c.SerializeAsString());
    if (auto text = faultTextInPrompt(turn.prompt)) plan.fault = parseFault(*text);
    ChatStore* s = &store;
    const bool dropped = plan.fault && plan.fault->kind == Fault::Kind::drop;
    plan.onEnd = [s, turn, dropped](std::size_t, bool completed) {
      if (!dropped) s->endTurn(turn, completed);
    };
    plan.shouldStop = [s, id = turn.modelResponseId] { return s->isStopped(id); };
    return plan;
  }

  void addRoutes();
};

void DevBackend::Impl::addRoutes() {
  // The OTLP collector: every export is recorded as it arrived (the request
  // is kept serialized) and acknowledged with an empty response.
  for (const auto& [signal, path] : {std::pair{"traces", "/opentelemetry.proto.collector.trace.v1.TraceService/Export"},
                                     std::pair{"metrics", "/opentelemetry.proto.collector.metrics.v1.MetricsService/Export"}}) {
    router.addRoute(path, [this, signal = std::string(signal)](const std::string& request, const CallInfo& info) {
      std::lock_guard lock(exportsMutex);
      exports.push_back({signal, request, info.headers});
      if (exports.size() > 1000) exports.pop_front();
      CallPlan plan;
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
  const CallerResolver who = [this](const CallInfo& info) { return caller(info); };
  addSettingsRoutes(router, who);
  addIssueReportRoutes(router, who, issueReports);
  addSharingRoutes(router, store, who);
  addReadResponseRoutes(router, store, who);
  addHistoryRoutes(router, store, who);
  addConversationBatchRoutes(router, store, who);
  addTaskRoutes(router, who);
  seedMediaPosts = addMediaRoutes(router, who);
  addAssistantToolRoutes(router, who);
  addModelListRoutes(router, who);
  router.route<auth_frontend::CreateAnonUserRequest>(
      auth + "CreateAnonUser", [this](const auth_frontend::CreateAnonUserRequest& req, const CallInfo&) {
        auto id = users.createUser(req.user_public_key());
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
        r.set_challenge(challenge->bytes);
        *r.mutable_challenge_expiration_time() = TimeUtil::TimeTToTimestamp(
            std::chrono::system_clock::to_time_t(challenge->expires));
        return CallPlan::reply(r);
      });

  // Chat. Every procedure acts for the verified caller only.
  const std::string chat = "/zorb_api.Chat/";
  auto withCaller = [this](auto fn) {
    return [this, fn](const auto& req, const CallInfo& info) -> CallPlan {
      auto who = caller(info);
      if (auto* failed = std::get_if<CallPlan>(&who)) return std::move(*failed);
      return fn(req, std::get<std::string>(who));
    };
  };
  auto notFound = [] { return CallPlan::failure(StatusCode::NOT_FOUND, "conversation not found"); };

  router.route<zorb_api::CreateConversationRequest>(
      chat + "CreateConversation",
      withCaller([this](const zorb_api::CreateConversationRequest& req, const std::string& who) {
        if (stallNextCreation.exchange(false)) {
          CallPlan stalled;
          stalled.fault = Fault{.kind = Fault::Kind::stall, .after = 0};
          return stalled;
        }
        return CallPlan::reply(store.createConversation(who, req.temporary()));
      }));
  router.route<zorb_api::GetConversationRequest>(
      chat + "GetConversation",
      withCaller([this, notFound](const zorb_api::GetConversationRequest& req, const std::string& who) {
        auto c = store.conversation(who, req.conversation_id());
        return c ? CallPlan::reply(*c) : notFound();
      }));
  router.route<zorb_api::ListConversationsRequest>(
      chat + "ListConversations",
      withCaller([this](const zorb_api::ListConversationsRequest& req, const std::string& who) {
        seeder->seedOnce(store, who);
        longSeeder->seedOnce(store, who);
        auto all = store.conversations(who, req.search_query(),
                                       req.has_filter_is_starred()
                                           ? std::optional<bool>(req.filter_is_starred())
                                           : std::nullopt);
        std::size_t start = 0;
        if (req.has_page_token()) start = std::strtoul(req.page_token().c_str(), nullptr, 10);
        const std::size_t size = req.page_size() > 0 ? static_cast<std::size_t>(req.page_size()) : 20;
        zorb_api::ListConversationsResponse r;
        for (std::size_t i = start; i < all.size() && i < start + size; ++i) *r.add_conversations() = all[i];
        if (start + size < all.size()) r.set_next_page_token(std::to_string(start + size));
        return CallPlan::reply(r);
      }));
  router.route<zorb_api::UpdateConversationRequest>(
      chat + "UpdateConversation",
      withCaller([this, notFound](const zorb_api::UpdateConversationRequest& req, const std::string& who) {
        auto c = store.update(who, req.conversation_id(),
                              req.has_title() ? std::optional<std::string>(req.title()) : std::nullopt,
                              req.has_starred() ? std::optional<bool>(req.starred()) : std::nullopt);
        return c ? CallPlan::reply(*c) : notFound();
      }));
  router.route<zorb_api::DeleteConversationRequest>(
      chat + "DeleteConversation",
      withCaller([this, notFound](const zorb_api::DeleteConversationRequest& req, const std::string& who) {
        return store.remove(who, req.conversation_id()) ? CallPlan::reply(Empty()) : notFound();
      }));
  router.route<zorb_api::GenerateTitleRequest>(
      chat + "GenerateTitle",
      withCaller([this, notFound](const zorb_api::GenerateTitleRequest& req, const std::string& who) {
        auto responses = store.responses(who, req.conversation_id());
        if (!store.conversation(who, req.conversation_id())) return notFound();
        std::string title = "New conversation";
        for (const auto& r : responses) {
          if (r.sender() != "human") continue;
          title = r.message().substr(0, 40);
          break;
        }
        store.update(who, req.conversation_id(), title, std::nullopt);
        zorb_api::GenerateTitleResponse t;
        t.set_new_title(title);
        return CallPlan::reply(t);
      }));
  router.route<zorb_api::ListResponsesRequest>(
      chat + "ListResponses",
      withCaller([this, notFound](const zorb_api::ListResponsesRequest& req, const std::string& who) {
        if (!store.conversation(who, req.conversation_id())) return notFound();
        zorb_api::ListResponsesResponse r;
        for (auto& x : store.responses(who, req.conversation_id())) *r.add_responses() = x;
        for (auto& x : store.inflight(req.conversation_id())) *r.add_inflight_responses() = x;
        return CallPlan::reply(r);
      }));
  router.route<zorb_api::LoadResponsesRequest>(
      chat + "LoadResponses",
      withCaller([this, notFound](const zorb_api::LoadResponsesRequest& req, const std::string& who) {
        if (!store.conversation(who, req.conversation_id())) return notFound();
        zorb_api::LoadResponsesResponse r;
        for (auto& x : store.responses(who, req.conversation_id())) {
          for (const auto& id : req.response_ids()) {
            if (x.response_id() == id) *r.add_responses() = x;
          }
        }
        return CallPlan::reply(r);
      }));
  router.route<zorb_api::StopConversationInflightResponsesRequest>(
      chat + "StopConversationInflightResponses",
      withCaller([this, notFound](const zorb_api::StopConversationInflightResponsesRequest& req,
                                  const std::string& who) {
        if (!store.conversation(who, req.conversation_id())) return notFound();
        store.stopInflight(req.conversation_id());
        return CallPlan::reply(Empty());
      }));
  // Uploads keep their bytes for the web server's "/files/" route. A name
  // is optional (images come without one); "[fault:status:<code>:<text>]"
  // in it makes the upload fail with that status.
  router.route<zorb_api::UploadFileRequest>(
      chat + "UploadFile",
      withCaller([this](const zorb_api::UploadFileRequest& req, const std::string& who) {
        if (auto planned = uploadFaults.take()) return std::move(*planned);
        // Markers in the file name refuse the upload the way the service
        // refuses moderated content and full storage.
        if (req.file_name().find("[upload:moderated]") != std::string::npos) {
          return CallPlan::failure(grpc::StatusCode::INVALID_ARGUMENT, "The content was moderated");
        }
        if (req.file_name().find("[upload:storage]") != std::string::npos) {
          return CallPlan::failure(grpc::StatusCode::RESOURCE_EXHAUSTED, "User exceeds their storage allowance");
        }
        if (auto text = faultTextInPrompt(req.file_name())) {
          if (auto fault = parseFault(*text); fault && fault->kind == Fault::Kind::status) {
            return CallPlan::failure(fault->code, fault->message);
          }
        }
        const FileStore::File stored = files.add(who, req.file_name(), req.file_mime_type(), req.content());
        zorb_api::FileMetadata m;
        m.set_file_metadata_id(stored.id);
        m.set_file_name(stored.name);
        m.set_file_mime_type(req.file_mime_type());
        m.set_file_uri(FileStore::keyOf(stored.id));
        *m.mutable_create_time() = TimeUtil::NanosecondsToTimestamp(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
        m.set_file_source(req.file_source());
        return CallPlan::reply(m);
      }));

  auto same = [](const zorb_api::AddResponseResponse& c) { return c; };
  router.route<zorb_api::AddResponseRequest>(
      chat + "AddResponse",
      withCaller([this, notFound, same](const zorb_api::AddResponseRequest& req, const std::string& who) {
        // The caller's attached files, as stored; ids of no file of theirs are
        // not echoed.
        std::vector<zorb_api::FileMetadata> attached;
        for (const std::string& id : req.file_attachments()) {
          auto f = files.file(id);
          if (!f || f->owner != who) continue;
          zorb_api::FileMetadata m;
          m.set_file_metadata_id(f->id);
          m.set_file_name(f->name);
          m.set_file_mime_type(f->mimeType);
          m.set_file_uri(FileStore::keyOf(f->id));
          attached.push_back(std::move(m));
        }
        auto turn = store.beginTurn(who, req.conversation_id(), req.message(),
                                    req.parent_response_id(), req.model_name(), std::move(attached));
        if (!turn) return notFound();
        turn->requestNote = requestNote(req);
        turn->mediaBaseURL = mediaBase();
        if (auto kind = GenerationTurns::kindOf(req)) {
          auto fileBytes = [this, who](const std::string& id) -> std::optional<std::string> {
            auto f = files.file(id);
            if (!f || f->owner != who) return std::nullopt;
            return f->content;
          };
          return streamChunks(*turn, generation->chunks(*kind, *turn, req, fileBytes));
        }
        return streamTurn<zorb_api::AddResponseResponse>(*turn, {}, {}, same);
      }));
  router.route<zorb_api::ReconnectResponseRequest>(
      chat + "ReconnectResponse",
      withCaller([this, same](const zorb_api::ReconnectResponseRequest& req, const std::string&) {
        auto turn = store.inflightTurn(req.response_id());
        if (!turn) return CallPlan::failure(StatusCode::NOT_FOUND, "no response in flight");
        // The reply is streamed again from its start; the first stream stores it.
        CallPlan plan;
        plan.interval = options.tokenInterval;
        // First the reply as the server holds it (in flight, nothing written
        // yet), which the client continues, then the reply from its start.
        zorb_api::AddResponseResponse snapshot;
        snapshot.set_response_id(turn->modelResponseId);
        *snapshot.mutable_model_response() = modelResponseOf(*turn, true);
        snapshot.mutable_model_response()->clear_message();
        plan.messages.push_back(snapshot.SerializeAsString());
        // A media turn plays its own chunks again.
        const auto replayed = generation->replay(turn->modelResponseId);
        for (auto& c : replayed ? *replayed : scriptReply(*turn)) plan.messages.push_back(same(c).SerializeAsString());
        // An answer whose first stream was dropped ends with this one.
        ChatStore* s = &store;
        plan.onEnd = [s, turn = *turn](std::size_t, bool completed) { s->endTurn(turn, completed); };
        plan.shouldStop = [s, id = turn->modelResponseId] { return s->isStopped(id); };
        return plan;
      }));
  router.route<zorb_api::CreateConversationAndRespondRequest>(
      chat + "CreateConversationAndRespond",
      withCaller([this](const zorb_api::CreateConversationAndRespondRequest& req, const std::string& who) {
        auto conversation = store.createConversation(who, req.temporary());
        auto turn = store.beginTurn(who, conversation.conversation_id(), req.message(), "",
                                    req.model_name());
        if (turn) turn->mediaBaseURL = mediaBase();
        using Chunk = zorb_api::CreateConversationAndRespondResponseChunk;
        Chunk first;
        *first.mutable_conversation() = conversation;
        Chunk title;
        title.mutable_title()->set_new_title(req.message().substr(0, 40));
        store.update(who, conversation.conversation_id(), title.title().new_title(), std::nullopt);
        return streamTurn<Chunk>(*turn, {first}, {title}, [](const zorb_api::AddResponseResponse& c) {
          Chunk wrapped;
          *wrapped.mutable_response() = c;
          return wrapped;
        });
      }));
}

DevBackend::DevBackend(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
  impl_->seeder = std::make_unique<HistorySeeder>(options.seedConversations);
  impl_->longSeeder = std::make_unique<LongConversationSeeder>(options.longConversationTurns);
  impl_->addRoutes();
}

DevBackend::~DevBackend() { stop(); }

bool DevBackend::start() {
  std::shared_ptr<grpc::ServerCredentials> credentials = grpc::InsecureServerCredentials();
  if (impl_->options.tls) {
    auto cert = makeSelfSignedCertificate();
    if (!cert) return false;
    impl_->certificatePem = cert->certificatePem;
    grpc::SslServerCredentialsOptions ssl;
    ssl.pem_key_cert_pairs.push_back({cert->privateKeyPem, cert->certificatePem});
    credentials = grpc::SslServerCredentials(ssl);
  }
  grpc::ServerBuilder builder;
  builder.AddListeningPort("127.0.0.1:" + std::to_string(impl_->options.port), credentials,
                           &impl_->port);
  builder.RegisterCallbackGenericService(&impl_->router.service());
  impl_->server = builder.BuildAndStart();
  return impl_->server != nullptr && impl_->port != 0;
}

void DevBackend::stop() {
  if (!impl_->server) return;
  impl_->server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(1));
  impl_->server->Wait();
  impl_->server.reset();
}

int DevBackend::port() const { return impl_->port; }

void DevBackend::stallNextConversationCreation() { impl_->stallNextCreation.store(true); }

void DevBackend::seedPublicMediaPosts(const std::vector<SeededMediaPost>& posts) { impl_->seedMediaPosts(posts); }
void DevBackend::failNextCalls(const std::string& procedure, int count, rpc::Code code) {
  // The codes are numbered alike on the wire.
  impl_->router.failNextCalls(procedure, count, static_cast<StatusCode>(rpc::codeNumber(code)),
                              "planned failure of " + procedure);
}

const GenerationTurns& DevBackend::generationTurns() const { return *impl_->generation; }

std::vector<DevBackend::ReceivedExport> DevBackend::receivedExports() const {
  std::lock_guard lock(impl_->exportsMutex);
  return {impl_->exports.begin(), impl_->exports.end()};
}

std::vector<std::string> DevBackend::receivedPaths() const { return impl_->router.receivedPaths(); }

std::vector<ReceivedIssueReport> DevBackend::receivedIssueReports() const { return impl_->issueReports->all(); }

std::string DevBackend::address() const {
  return impl_->options.tls ? "https://127.0.0.1" : "http://127.0.0.1";
}

const std::string& DevBackend::certificatePem() const { return impl_->certificatePem; }

namespace {

// The user whose valid session cookie the headers (lower-case names) carry.
std::function<std::optional<std::string>(const std::map<std::string, std::string>&)> sessionUserLookup(
    AccountRegistry* accounts) {
  return [accounts](const std::map<std::string, std::string>& headers) -> std::optional<std::string> {
    rpc::Headers h;
    for (const auto& [name, value] : headers) h[name].push_back(value);
    const std::optional<std::string> cookie = sessionCookieOf(h);
    if (!cookie) return std::nullopt;
    const auto state = accounts->session(*cookie);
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

void DevBackend::serveReplyMedia(DevWebServer& web) {
  Impl* impl = impl_.get();
  // Generated pictures go to the reply's owner only, as uploaded files do.
  devbackend::serveReplyMedia(web, [impl](const DevWebServer::Request& request, const std::string& responseId) {
    CallInfo info;
    info.method = request.path;
    for (const auto& [name, value] : request.headers) info.headers[name].push_back(value);
    auto who = impl->caller(info);
    if (std::holds_alternative<CallPlan>(who)) return false;
    return impl->store.ownerOfResponse(responseId) == std::get<std::string>(who);
  });
  impl->generation->serveOn(web);
  std::lock_guard lock(impl_->mediaMutex);
  impl_->mediaBaseURL = web.baseURL();
}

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
      if (auto fault = parseFault(*text); fault && fault->kind == Fault::Kind::status) {
        return {500, "text/plain", fault->message};
      }
    }
    return {200, file->mimeType.empty() ? "application/octet-stream" : file->mimeType, file->content};
  });
}

}  // namespace zorb::devbackend
