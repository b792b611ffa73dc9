/*
 * Hands every incoming call, whatever its method, to a new reactor that reads once, replies and
 * deletes itself.
 */
#include "empty_server.h"

#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/grpcpp.h>

#include <chrono>

namespace zorb::tools::testing {

namespace {

class Reactor : public grpc::ServerGenericBidiReactor {
 public:
  Reactor() { StartRead(&request_); }
  // The flag is ignored, so a client that closes without sending a message is answered too.
  void OnReadDone(bool) override { StartWriteAndFinish(&reply_, grpc::WriteOptions(), grpc::Status::OK); }
  void OnWriteDone(bool) override {}
  void OnDone() override { delete this; }

 private:
  grpc::ByteBuffer request_;
  grpc::Slice empty_{""};
  grpc::ByteBuffer reply_{&empty_, 1};
};

}  // namespace

class EmptyServer::Service : public grpc::CallbackGenericService {
  grpc::ServerGenericBidiReactor* CreateReactor(grpc::GenericCallbackServerContext*) override { return new Reactor; }
};

EmptyServer::EmptyServer() : service_(std::make_unique<Service>()) {
  grpc::ServerBuilder builder;
  // Port 0 lets the system pick a free one; BuildAndStart writes it to port_.
  builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port_);
  builder.RegisterCallbackGenericService(service_.get());
  server_ = builder.BuildAndStart();
}

// Calls still open after one second are cancelled. server_ is declared after service_, so it is
// destroyed before the service it uses.
EmptyServer::~EmptyServer() { server_->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(1)); }

std::string EmptyServer::address() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace zorb::tools::testing
