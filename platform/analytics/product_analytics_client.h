// A small product-analytics client: tracked events and people-profile
// updates are queued in an SQLite table, and a repeating timer on the main
// loop flushes them through an uploader to the configured endpoint. With no
// endpoint or no uploader the upload is off and records stay queued (up to
// `maxQueued`, oldest dropped first).
//
// Threading: lives on the main loop; every method must be called there.
// Ownership: owns its database; the loop must outlive it.
// Example:
//   auto client = ProductAnalyticsClient::open(options, loop, uploader);
//   (*client)->track("chat_message_sent", {{"model_id", "m1"}});
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"

struct sqlite3;

namespace zorb::analytics {

using Properties = std::map<std::string, std::string>;

class ProductAnalyticsClient {
 public:
  struct Options {
    std::string token;                  // the project token (a setting)
    std::string databasePath = ":memory:";
    std::chrono::seconds flushInterval{60};
    bool trackAutomaticEvents = false;
    std::string endpoint;               // empty: upload off
    std::size_t maxQueued = 10000;
    std::size_t batchSize = 50;
  };
  // Sends one JSON body to the endpoint; true when the endpoint took it.
  using Uploader = std::function<bool(const std::string& endpoint, const std::string& body)>;

  struct Record {
    std::int64_t id = 0;
    std::string kind;  // "event", "people_set" or "identify"
    std::string json;  // the record without the token
  };

  static Result<std::unique_ptr<ProductAnalyticsClient>> open(Options options,
                                                              runtime::MainLoop& loop,
                                                              Uploader uploader = nullptr);
  ~ProductAnalyticsClient();

  void track(const std::string& event, const Properties& properties);
  void identify(const std::string& distinctId, bool usePeople);
  void peopleSet(const Properties& properties);
  // Clears the queue and the identity; a fresh anonymous id is used after.
  void reset();
  // Uploads queued records in batches; a failed batch stays queued.
  void flush();

  std::string distinctId() const { return distinctId_; }
  std::vector<Record> queued() const;
  std::int64_t droppedCount() const { return dropped_; }

 private:
  ProductAnalyticsClient(Options options, runtime::MainLoop& loop, Uploader uploader, sqlite3* db);
  void enqueue(const std::string& kind, const std::string& json);
  std::string newAnonymousId();

  Options options_;
  runtime::MainLoop& loop_;
  Uploader uploader_;
  sqlite3* db_;
  std::string distinctId_;
  std::int64_t dropped_ = 0;
  std::uint64_t sequence_ = 0;
  runtime::Cancellable timer_;
};

}  // namespace zorb::analytics
