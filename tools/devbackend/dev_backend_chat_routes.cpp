// The development backend's chat service: conversations, their responses
// and uploads, each acting for the verified caller only, and the streamed
// turns.
#include <google/protobuf/empty.pb.h>
#include <google/protobuf/util/time_util.h>
#include <grpcpp/support/status.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tools/devbackend/dev_backend_impl.h"
#include "tools/devbackend/steering_script.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_management.pb.h"

namespace zorb::devbackend {

using google::protobuf::Empty;
using google::protobuf::util::TimeUtil;
using grpc::StatusCode;

void DevBackend::Impl::addChatRoutes() {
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
          title = titleFromPrompt(r.message());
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
        CallPlan answer = CallPlan::reply(m);
        answer.held = uploadFaults.takeHold();
        return answer;
      }));

  auto same = [](const zorb_api::AddResponseResponse& c) { return c; };
  router.route<zorb_api::AddResponseRequest>(
      chat + "AddResponse",
      withCaller([this, notFound, same](const zorb_api::AddResponseRequest& req, const std::string& who) {
        {
          std::lock_guard lock(turnRequestsMutex);
          turnRequests.push_back(req.SerializeAsString());
          if (turnRequests.size() > 100) turnRequests.pop_front();
        }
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
        planMarkers(*turn);
        if (!req.message().empty()) {
          std::lock_guard lock(plannedEffortsMutex);
          if (!plannedEfforts.empty()) {
            turn->effort = effortDecision(plannedEfforts.front());
            plannedEfforts.pop_front();
          }
        }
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
        if (turn) {
          turn->mediaBaseURL = mediaBase();
          planMarkers(*turn);
        }
        using Chunk = zorb_api::CreateConversationAndRespondResponseChunk;
        Chunk first;
        *first.mutable_conversation() = conversation;
        Chunk title;
        title.mutable_title()->set_new_title(titleFromPrompt(req.message()));
        store.update(who, conversation.conversation_id(), title.title().new_title(), std::nullopt);
        return streamTurn<Chunk>(*turn, {first}, {title}, [](const zorb_api::AddResponseResponse& c) {
          Chunk wrapped;
          *wrapped.mutable_response() = c;
          return wrapped;
        });
      }));
}

}  // namespace zorb::devbackend
