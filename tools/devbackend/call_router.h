// The development backend's gRPC service: every call is looked up by its path
// in a table of handlers that work on typed messages and return a `CallPlan`,
// which a reactor then carries out: response headers, paced messages, status
// and trailers, and any fault the caller asked for.
//
// Serving raw bytes through gRPC C++'s generic service (rather than generated
// stubs) lets the backend answer with bytes that do not decode and with
// trailers-only responses.
//
// Threading: routes are added before the server starts; handlers run on gRPC's
// callback threads, several at once, and must guard shared state themselves.
//
//   router.route<echo::EchoRequest>("/echo.Echo/Echo", [](const auto& req, const CallInfo&) {
//     echo::EchoResponse r; r.set_message(req.message()); return CallPlan::reply(r);
//   });
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/rpc/headers.h"
#include "tools/devbackend/call_plan.h"
#include "tools/devbackend/pacer.h"

namespace grpc {
class CallbackGenericService;
}

namespace zorb::devbackend {

struct CallInfo {
  std::string method;
  rpc::Headers headers;  // the request headers, lower-case names
};

class CallRouter {
 public:
  using Handler = std::function<CallPlan(const std::string& request, const CallInfo&)>;

  CallRouter();
  ~CallRouter();
  CallRouter(const CallRouter&) = delete;
  CallRouter& operator=(const CallRouter&) = delete;

  void addRoute(std::string path, Handler handler) { routes_[std::move(path)] = std::move(handler); }

  template <class Request>
  void route(std::string path, std::function<CallPlan(const Request&, const CallInfo&)> fn) {
    addRoute(std::move(path), [fn = std::move(fn)](const std::string& bytes, const CallInfo& info) {
      Request request;
      if (!request.ParseFromString(bytes)) {
        return CallPlan::failure(grpc::StatusCode::INVALID_ARGUMENT, "request does not decode");
      }
      return fn(request, info);
    });
  }

  // The generic gRPC service that carries out this router's plans, for the
  // server to register; it lives as long as the router.
  grpc::CallbackGenericService& service();

  // Runs the handler of `info.method` (unimplemented when there is none) and
  // applies the fault named in the "x-devbackend-fault" header.
  CallPlan plan(const std::string& request, const CallInfo& info) const;

  // The paths of the calls planned so far, oldest first (the newest 1,000).
  std::vector<std::string> receivedPaths() const;

  // The next `count` calls of `path` (or of every procedure of that name,
  // for a name without a leading "/") fail with `code` and `message`
  // without running their handler (the app's requests carry no fault
  // header). Later calls run again; a new request for a path replaces the
  // old; a count of 0 cancels it.
  void failNextCalls(std::string path, int count, grpc::StatusCode code, std::string message);
  // ... are never answered instead (a stall: headers, then nothing until
  // the caller gives up or the server stops).
  void stallNextCalls(std::string path, int count);
  // ... run their handler and go wrong as `fault` says (as a fault header
  // would make them).
  void faultNextCalls(std::string path, int count, Fault fault);

 private:
  struct PlannedFailure;
  void planNextCalls(std::string path, int count, PlannedFailure planned);
  class Service;
  struct PlannedFailure {
    int remaining = 0;
    grpc::StatusCode code = grpc::StatusCode::UNAVAILABLE;
    std::string message;
    bool stall = false;
    // Set: the handler runs, and its plan takes this fault.
    std::optional<Fault> fault;
  };
  mutable std::map<std::string, PlannedFailure> failures_;
  std::map<std::string, Handler> routes_;
  mutable std::mutex pathsMutex_;
  mutable std::deque<std::string> paths_;
  // Paces streamed messages; a pause not yet over is dropped synchronously
  // when its call is cancelled.
  Pacer pacer_;
  std::unique_ptr<Service> service_;
};

}  // namespace zorb::devbackend
