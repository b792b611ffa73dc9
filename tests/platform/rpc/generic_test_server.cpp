#include "generic_test_server.h"

#include <deque>
#include <mutex>
#include <string_view>

namespace zorb::rpc::testing {

namespace {

grpc::ByteBuffer buffer(const std::string& s) {
  grpc::Slice slice(s);
  return grpc::ByteBuffer(&slice, 1);
}

std::string text(const grpc::ByteBuffer& b) {
  std::vector<grpc::Slice> slices;
  std::string out;
  (void)b.Dump(&slices);
  for (auto& s : slices) out.append(reinterpret_cast<const char*>(s.begin()), s.size());
  return out;
}

// A serialized google.rpc.Status whose one detail is an Any with the given type
// URL and value.
std::string statusDetails(int code, const std::string& message, const std::string& typeUrl,
                          const std::string& value) {
  auto field = [](int number, const std::string& bytes) {
    std::string out;
    out.push_back(static_cast<char>((number << 3) | 2));
    out.push_back(static_cast<char>(bytes.size()));  // short values only
    return out + bytes;
  };
  std::string any = field(1, typeUrl) + field(2, value);
  std::string status;
  status.push_back(0x08);
  status.push_back(static_cast<char>(code));
  return status + field(2, message) + field(3, any);
}

}  // namespace

class GenericTestServer::Service : public grpc::CallbackGenericService {
 public:
  explicit Service(GenericTestServer& owner) : owner_(owner) {}

  grpc::ServerGenericBidiReactor* CreateReactor(grpc::GenericCallbackServerContext* ctx) override {
    return new Reactor(ctx, owner_);
  }

 private:
  class Reactor : public grpc::ServerGenericBidiReactor {
   public:
    Reactor(grpc::GenericCallbackServerContext* ctx, GenericTestServer& owner)
        : ctx_(ctx), owner_(owner) {
      StartRead(&request_);
    }

    void OnReadDone(bool ok) override {
      std::lock_guard lock(mutex_);
      if (finished_) return;  // cancelled before the request was read
      if (!ok) {
        finish(grpc::Status(grpc::StatusCode::INTERNAL, "no request"));
        return;
      }
      const std::string method = ctx_->method();
      const std::string req = text(request_);
      if (method == "/test.T/Echo" || method == "/test.T/Gzip") {
        for (const auto& [k, v] : ctx_->client_metadata()) {
          std::string_view key(k.data(), k.size());
          if (key.starts_with("grpc-")) continue;
          ctx_->AddInitialMetadata("echo-" + std::string(key), std::string(v.data(), v.size()));
        }
        if (method == "/test.T/Gzip") ctx_->set_compression_algorithm(GRPC_COMPRESS_GZIP);
        ctx_->AddTrailingMetadata("t-echo", "done");
        writes_.push_back(req);
      } else if (method == "/test.T/Count") {
        const int n = std::stoi(req.empty() ? "0" : req);
        for (int i = 0; i < n; ++i) writes_.push_back("m" + std::to_string(i));
        ctx_->AddTrailingMetadata("t-count", std::to_string(n));
      } else if (method == "/test.T/Fail") {
        const auto colon = req.find(':');
        const int code = std::stoi(req.substr(0, colon));
        const std::string message = colon == std::string::npos ? "" : req.substr(colon + 1);
        ctx_->AddTrailingMetadata("cf-ray", "abc");
        status_ = grpc::Status(static_cast<grpc::StatusCode>(code), message,
                               statusDetails(code, message, "type.test/Detail", "xyz"));
      } else if (method == "/test.T/Stall") {
        StartSendInitialMetadata();
        return;  // OnCancel finishes
      } else if (method == "/test.T/Hold") {
        holding_ = true;
        writes_.push_back(req);
      } else if (method == "/test.T/Big") {
        writes_.push_back(std::string(5 * 1024 * 1024, 'b'));
      } else {
        status_ = grpc::Status(grpc::StatusCode::UNIMPLEMENTED, "no such method");
      }
      writeNext();
    }

    void OnWriteDone(bool ok) override {
      std::lock_guard lock(mutex_);
      if (finished_) return;  // cancelled while writing
      if (!ok) {
        finish(grpc::Status(grpc::StatusCode::CANCELLED, "write failed"));
        return;
      }
      writes_.pop_front();
      if (holding_ && writes_.empty()) return;  // OnCancel finishes
      writeNext();
    }

    void OnCancel() override {
      ++owner_.cancelledCalls;
      const std::string method = ctx_->method();
      std::lock_guard lock(mutex_);
      if (method == "/test.T/Stall" || method == "/test.T/Hold") finish(grpc::Status::CANCELLED);
    }

    void OnDone() override {
      ++owner_.finishedCalls;
      delete this;
    }

   private:
    // Under the lock: OnCancel runs beside the read and write reactions it
    // interrupts, and the call is finished once, with nothing started after.
    void finish(grpc::Status status) {
      if (finished_) return;
      finished_ = true;
      Finish(std::move(status));
    }

    void writeNext() {
      if (writes_.empty()) {
        finish(status_);
        return;
      }
      current_ = buffer(writes_.front());
      StartWrite(&current_);
    }

    grpc::GenericCallbackServerContext* ctx_;
    GenericTestServer& owner_;
    grpc::ByteBuffer request_;
    grpc::ByteBuffer current_;
    std::deque<std::string> writes_;
    grpc::Status status_ = grpc::Status::OK;
    bool holding_ = false;
    std::mutex mutex_;
    bool finished_ = false;
  };

  GenericTestServer& owner_;
};

GenericTestServer::GenericTestServer(std::shared_ptr<grpc::ServerCredentials> credentials)
    : service_(std::make_unique<Service>(*this)) {
  grpc::ServerBuilder builder;
  builder.AddListeningPort("127.0.0.1:0",
                           credentials ? credentials : grpc::InsecureServerCredentials(), &port_);
  builder.RegisterCallbackGenericService(service_.get());
  server_ = builder.BuildAndStart();
}

GenericTestServer::~GenericTestServer() {
  server_->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
  server_->Wait();
}

}  // namespace zorb::rpc::testing
