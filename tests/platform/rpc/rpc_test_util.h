// Waiting for results that arrive on the client's threads, without sleeping:
// every wait is on the result itself, with a generous upper bound.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/rpc/protocol_client.h"

namespace zorb::rpc::testing {

constexpr auto kWaitLimit = std::chrono::seconds(10);

// Collects the answer of one unary call.
class UnaryWaiter {
 public:
  ProtocolClient::UnaryCompletion completion() {
    return [this](RawUnaryResult r) {
      std::lock_guard lock(mutex_);
      ++calls_;
      result_ = std::move(r);
      cv_.notify_all();
    };
  }
  RawUnaryResult wait() {
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(cv_.wait_for(lock, kWaitLimit, [&] { return result_.has_value(); }))
        << "no answer";
    return result_.value_or(RawUnaryResult::failure(RpcError(Code::unknown, "timed out in test")));
  }
  int calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::optional<RawUnaryResult> result_;
  int calls_ = 0;
};

// Collects the results of one stream.
class StreamCollector {
 public:
  ProtocolClient::StreamHandler handler() {
    return [this](RawStreamResult r) {
      std::lock_guard lock(mutex_);
      results_.push_back(std::move(r));
      cv_.notify_all();
    };
  }
  // Waits until `n` results have arrived (or the stream completed).
  std::vector<RawStreamResult> waitFor(std::size_t n) {
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(cv_.wait_for(lock, kWaitLimit, [&] {
      return results_.size() >= n || (!results_.empty() && results_.back().completion());
    })) << "stream stalled";
    return results_;
  }
  std::vector<RawStreamResult> waitForCompletion() { return waitFor(SIZE_MAX); }
  std::vector<RawStreamResult> snapshot() {
    std::lock_guard lock(mutex_);
    return results_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<RawStreamResult> results_;
};

}  // namespace zorb::rpc::testing
