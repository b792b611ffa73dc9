// A gRPC server on loopback that answers every call with an empty message
// and ok: a backend that says nothing, for the program's tests.
//
// Threading: make and destroy on one thread; calls run on gRPC's threads.
//
//   EmptyServer server;
//   run({"--backend", server.address(), "hello"});
#pragma once

#include <memory>
#include <string>

namespace grpc {
class Server;
}

namespace zorb::tools::testing {

class EmptyServer {
 public:
  EmptyServer();
  ~EmptyServer();
  EmptyServer(const EmptyServer&) = delete;
  EmptyServer& operator=(const EmptyServer&) = delete;

  // "http://127.0.0.1:<port>".
  std::string address() const;

 private:
  class Service;
  std::unique_ptr<Service> service_;
  std::unique_ptr<grpc::Server> server_;
  int port_ = 0;
};

}  // namespace zorb::tools::testing
