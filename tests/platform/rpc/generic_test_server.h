// A gRPC server on 127.0.0.1 serving raw bytes, for testing the client without
// generated code. Methods (service "test.T"):
//   Echo   answers the request bytes; sends every request header back as a
//          response header named "echo-" + name; trailer "t-echo: done".
//   Count  request is a decimal N; streams "m0".."m<N-1>", then ok.
//   Fail   request is "<code>:<message>"; finishes with that status, one
//          status detail and the trailer "cf-ray: abc".
//   Stall  answers nothing until the client cancels or its deadline passes.
//   Hold   sends the request bytes back as one message, then nothing more until
//          the client cancels or its deadline passes.
//   Big    answers one message of 5 MiB.
//   Gzip   like Echo, with the response compressed with gzip.
// Any other method is unimplemented.
#pragma once

#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/grpcpp.h>

#include <atomic>
#include <memory>
#include <string>

namespace zorb::rpc::testing {

class GenericTestServer {
 public:
  // Plaintext when `credentials` is null.
  explicit GenericTestServer(std::shared_ptr<grpc::ServerCredentials> credentials = nullptr);
  ~GenericTestServer();

  int port() const { return port_; }
  std::string address() const { return "http://127.0.0.1"; }

  // Calls the server saw cancelled by the client.
  std::atomic<int> cancelledCalls{0};
  std::atomic<int> finishedCalls{0};

 private:
  class Service;
  std::unique_ptr<Service> service_;
  std::unique_ptr<grpc::Server> server_;
  int port_ = 0;
};

}  // namespace zorb::rpc::testing
