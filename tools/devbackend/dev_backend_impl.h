// The development backend's state: its call router, the registries of users
// and accounts, the chat store, the uploaded files and what was received,
// and the plans of streamed turns. Shared by dev_backend.cpp and the chat
// service's procedures (dev_backend_chat_routes.cpp).
#pragma once

#include <grpcpp/support/status.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/account_routes.h"
#include "tools/devbackend/anon_user_registry.h"
#include "tools/devbackend/call_plan.h"
#include "tools/devbackend/call_router.h"
#include "tools/devbackend/caller.h"
#include "tools/devbackend/chat_store.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/file_store.h"
#include "tools/devbackend/generation_turns.h"
#include "tools/devbackend/history_seeding.h"
#include "tools/devbackend/issue_report_routes.h"
#include "tools/devbackend/long_conversation.h"
#include "tools/devbackend/scripted_assistant.h"
#include "tools/devbackend/state_keeper.h"
#include "tools/devbackend/task_store.h"

namespace grpc {
class Server;
}  // namespace grpc

namespace zorb::devbackend {

struct DevBackend::Impl {
  Options options;
  CallRouter router;
  AnonUserRegistry users;
  AccountRegistry accounts;
  ChatStore store;
  TaskStore tasks;
  std::unique_ptr<HistorySeeder> seeder = std::make_unique<HistorySeeder>(0);
  std::unique_ptr<LongConversationSeeder> longSeeder = std::make_unique<LongConversationSeeder>(0);
  FileStore files;
  UploadFaults uploadFaults;
  std::function<void(const std::vector<SeededMediaPost>&)> seedMediaPosts;
  std::unique_ptr<grpc::Server> server;
  std::unique_ptr<StateKeeper> keeper;
  int port = 0;
  std::string certificatePem;
  mutable std::mutex exportsMutex;
  std::deque<ReceivedExport> exports;
  std::shared_ptr<IssueReportLog> issueReports = std::make_shared<IssueReportLog>();
  // The AddResponse requests received, serialized (the newest 100).
  mutable std::mutex turnRequestsMutex;
  std::deque<std::string> turnRequests;
  // Video, sound and picture-edit turns and the media they make.
  std::shared_ptr<GenerationTurns> generation = std::make_shared<GenerationTurns>();
  // The next CreateConversation call never answers (a slow creation).
  std::atomic<bool> stallNextCreation{false};
  // Effort decisions for the next prompts (decideEffortOfNextTurns), first first.
  std::mutex plannedEffortsMutex;
  std::deque<zorb_api::UiLayout::Effort> plannedEfforts;
  // Markers for the next prompts (markNextTurns), first first; guarded by
  // plannedEffortsMutex.
  std::deque<std::string> plannedMarkers;
  // Hands the next planned markers to a turn with a text of its own.
  void planMarkers(Turn& turn) {
    std::lock_guard lock(plannedEffortsMutex);
    if (turn.prompt.empty() || turn.regenerated || plannedMarkers.empty()) return;
    turn.markers = std::move(plannedMarkers.front());
    plannedMarkers.pop_front();
  }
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
    if (auto text = turn.regenerated ? std::nullopt : faultTextInPrompt(turn.prompt)) plan.fault = parseFault(*text);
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
    if (auto text = turn.regenerated ? std::nullopt : faultTextInPrompt(turn.prompt)) plan.fault = parseFault(*text);
    ChatStore* s = &store;
    const bool dropped = plan.fault && plan.fault->kind == Fault::Kind::drop;
    plan.onEnd = [s, turn, dropped](std::size_t, bool completed) {
      if (!dropped) s->endTurn(turn, completed);
    };
    plan.shouldStop = [s, id = turn.modelResponseId] { return s->isStopped(id); };
    return plan;
  }

  void addRoutes();
  // The chat service's procedures (dev_backend_chat_routes.cpp).
  void addChatRoutes();
};

}  // namespace zorb::devbackend
