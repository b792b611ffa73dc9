#include "tools/devbackend/call_router.h"

#include <grpcpp/generic/async_generic_service.h>

#include <mutex>

namespace zorb::devbackend {

namespace {

grpc::ByteBuffer toBuffer(const std::string& s) {
  grpc::Slice slice(s);
  return grpc::ByteBuffer(&slice, 1);
}

std::string fromBuffer(const grpc::ByteBuffer& b) {
  std::vector<grpc::Slice> slices;
  std::string out;
  if (!b.Dump(&slices).ok()) return out;
  for (const auto& s : slices) out.append(reinterpret_cast<const char*>(s.begin()), s.size());
  return out;
}

// Carries out the plan of one call.
class PlannedCall : public grpc::ServerGenericBidiReactor {
 public:
  PlannedCall(grpc::GenericCallbackServerContext* ctx, const CallRouter& router, Pacer& pacer)
      : ctx_(ctx), router_(router), pacer_(pacer) {
    StartRead(&request_);
  }

  // Under the lock, as every reaction: OnCancel runs beside the others. A
  // call cancelled before its request was read is finished already, and its
  // request is not planned (a planned turn would never end).
  void OnReadDone(bool ok) override {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    if (!ok) {
      finishLocked(grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "no request message"), false);
      return;
    }
    CallInfo info;
    info.method = ctx_->method();
    for (const auto& [k, v] : ctx_->client_metadata()) {
      info.headers[rpc::lowerCaseHeaderName(std::string_view(k.data(), k.size()))].emplace_back(
          v.data(), v.size());
    }
    plan_ = router_.plan(fromBuffer(request_), info);
    if (plan_.fault && plan_.fault->kind == Fault::Kind::trailersOnly) {
      finishLocked(grpc::Status(plan_.fault->code, plan_.fault->message), false);
      return;
    }
    for (const auto& [k, v] : plan_.headers) ctx_->AddInitialMetadata(k, v);
    for (const auto& [k, v] : plan_.trailers) ctx_->AddTrailingMetadata(k, v);
    if (plan_.fault) applyFault(*plan_.fault);
    next();
  }

  void OnWriteDone(bool ok) override {
    std::lock_guard lock(mutex_);
    writing_ = false;
    if (!ok) {
      finishLocked(grpc::Status(grpc::StatusCode::CANCELLED, "write failed"), false);
      return;
    }
    ++sent_;
    next();
  }

  void OnCancel() override {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (waiting_) {
      // A paced write that has not started is dropped here; one that has
      // started sees the cancellation and finishes the call itself.
      if (pacer_.cancel(pacedWrite_)) {
        waiting_ = false;
        finishLocked(grpc::Status::CANCELLED, false);
      }
    } else if (!writing_) {
      finishLocked(grpc::Status::CANCELLED, false);
    }
  }

  void OnDone() override { delete this; }

 private:
  void applyFault(const Fault& fault) {
    const std::size_t keep = std::min(fault.after, plan_.messages.size());
    switch (fault.kind) {
      case Fault::Kind::status:
      case Fault::Kind::drop:
        plan_.messages.resize(keep);
        plan_.status = grpc::Status(fault.code, fault.message);
        break;
      case Fault::Kind::stall:
        plan_.messages.resize(keep);
        stall_ = true;
        break;
      case Fault::Kind::garbage:
        plan_.messages.insert(plan_.messages.begin() + static_cast<std::ptrdiff_t>(keep),
                              undecodableBytes());
        break;
      case Fault::Kind::empty:
        plan_.messages.assign(keep, std::string());
        plan_.status = grpc::Status::OK;
        break;
      case Fault::Kind::trailersOnly:
        break;
    }
  }

  // Sends the next message, after the plan's interval, or ends the call.
  void next() {
    if (finished_) return;
    if (cancelled_) {
      finishLocked(grpc::Status::CANCELLED, false);
      return;
    }
    if (plan_.shouldStop && plan_.shouldStop()) {
      finishLocked(grpc::Status::OK, false);
      return;
    }
    if (sent_ == plan_.messages.size()) {
      if (stall_) {
        // Nothing more is sent; OnCancel ends the call when the caller gives up.
        if (sent_ == 0) StartSendInitialMetadata();
        return;
      }
      finishLocked(plan_.status, true);
      return;
    }
    if (sent_ == 0 && plan_.held && plan_.held()) {
      waiting_ = true;
      pacedWrite_ = pacer_.schedule(std::chrono::milliseconds(10), [this] {
        std::lock_guard lock(mutex_);
        waiting_ = false;
        next();
      });
      return;
    }
    if (sent_ > 0 && plan_.interval.count() > 0) {
      waiting_ = true;
      pacedWrite_ = pacer_.schedule(plan_.interval, [this] {
        std::lock_guard lock(mutex_);
        waiting_ = false;
        if (cancelled_) {
          finishLocked(grpc::Status::CANCELLED, false);
          return;
        }
        write();
      });
      return;
    }
    write();
  }

  void write() {
    current_ = toBuffer(plan_.messages[sent_]);
    writing_ = true;
    StartWrite(&current_);
  }

  void finishLocked(grpc::Status status, bool completed) {
    if (finished_) return;
    finished_ = true;
    // Before the status goes out, so a caller that has seen the end of the
    // call also sees what it stored.
    if (plan_.onEnd) plan_.onEnd(sent_, completed);
    Finish(std::move(status));
  }

  grpc::GenericCallbackServerContext* ctx_;
  const CallRouter& router_;
  grpc::ByteBuffer request_;
  grpc::ByteBuffer current_;
  CallPlan plan_;
  Pacer& pacer_;
  std::uint64_t pacedWrite_ = 0;
  std::mutex mutex_;
  std::size_t sent_ = 0;
  bool stall_ = false;
  bool writing_ = false;
  bool waiting_ = false;
  bool cancelled_ = false;
  bool finished_ = false;
};

}  // namespace

// Serves every path through the router: each call gets a reactor that
// carries out its plan.
class CallRouter::Service final : public grpc::CallbackGenericService {
 public:
  explicit Service(CallRouter& router) : router_(router) {}

  grpc::ServerGenericBidiReactor* CreateReactor(grpc::GenericCallbackServerContext* ctx) override {
    return new PlannedCall(ctx, router_, router_.pacer_);
  }

 private:
  CallRouter& router_;
};

CallRouter::CallRouter() : service_(std::make_unique<Service>(*this)) {}

CallRouter::~CallRouter() = default;

grpc::CallbackGenericService& CallRouter::service() { return *service_; }

CallPlan CallRouter::plan(const std::string& request, const CallInfo& info) const {
  std::optional<Fault> fault;
  {
    std::lock_guard lock(pathsMutex_);
    paths_.push_back(info.method);
    if (paths_.size() > 1000) paths_.pop_front();
  }
  {
    std::lock_guard lock(pathsMutex_);
    auto failure = failures_.find(info.method);
    if (failure != failures_.end() && failure->second.remaining > 0 && failure->second.fault) {
      fault = failure->second.fault;
      if (--failure->second.remaining == 0) failures_.erase(failure);
    } else if (failure != failures_.end() && failure->second.remaining > 0) {
      CallPlan planned = CallPlan::failure(failure->second.code, failure->second.message);
      if (failure->second.stall) {
        planned = CallPlan{};
        planned.fault = Fault{.kind = Fault::Kind::stall, .after = 0};
      }
      if (--failure->second.remaining == 0) failures_.erase(failure);
      return planned;
    }
  }
  auto it = routes_.find(info.method);
  CallPlan plan = it == routes_.end()
                      ? CallPlan::failure(grpc::StatusCode::UNIMPLEMENTED,
                                          "no such procedure: " + info.method)
                      : it->second(request, info);
  if (const std::string* text = rpc::firstHeaderValue(info.headers, "x-devbackend-fault")) {
    if (auto headerFault = parseFault(*text)) plan.fault = std::move(headerFault);
  }
  if (fault) plan.fault = std::move(fault);
  return plan;
}

void CallRouter::failNextCalls(std::string path, int count, grpc::StatusCode code, std::string message) {
  planNextCalls(std::move(path), count, PlannedFailure{count, code, std::move(message), false, std::nullopt});
}

void CallRouter::stallNextCalls(std::string path, int count) {
  planNextCalls(std::move(path), count, PlannedFailure{count, grpc::StatusCode::OK, {}, true, std::nullopt});
}

void CallRouter::faultNextCalls(std::string path, int count, Fault fault) {
  planNextCalls(std::move(path), count, PlannedFailure{count, grpc::StatusCode::OK, {}, false, std::move(fault)});
}

void CallRouter::planNextCalls(std::string path, int count, PlannedFailure planned) {
  // A bare procedure name stands for every service's procedure of that name.
  std::vector<std::string> paths;
  if (!path.empty() && path.front() == '/') {
    paths.push_back(path);
  } else {
    const std::string suffix = "/" + path;
    for (const auto& [route, handler] : routes_) {
      if (route.size() > suffix.size() && route.compare(route.size() - suffix.size(), suffix.size(), suffix) == 0) {
        paths.push_back(route);
      }
    }
  }
  std::lock_guard lock(pathsMutex_);
  for (const auto& p : paths) {
    if (count <= 0) {
      failures_.erase(p);
    } else {
      failures_[p] = planned;
    }
  }
}

std::vector<std::string> CallRouter::receivedPaths() const {
  std::lock_guard lock(pathsMutex_);
  return {paths_.begin(), paths_.end()};
}

}  // namespace zorb::devbackend
