// What the rest of the app may ask of the telemetry client: metrics, the
// current screen, shared span attributes, tracing and the signed-in user.
// `NoOpChronosphere` answers every call at once without effect; it stands in
// before the real client is set up and after it is torn down.
//
// Threading: implementations take calls from any thread.
// Ownership: clients are shared (std::shared_ptr); see ChronosphereRegistry.
// Example:
//   registry.shared()->recordCounter("chat_message_sent", std::int64_t{1});
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/telemetry/span_attribute_value.h"
#include "app/telemetry/user_provider.h"
#include "platform/runtime/result.h"

namespace zorb::telemetry {

class ChronosphereProtocol {
 public:
  virtual ~ChronosphereProtocol() = default;

  // Metrics: each call records in meter "meter.user" without attributes.
  virtual void recordCounter(const std::string& name, std::int64_t value) = 0;
  virtual void recordCounter(const std::string& name, double value) = 0;
  virtual void recordUpDownCounter(const std::string& name, std::int64_t value) = 0;
  virtual void recordUpDownCounter(const std::string& name, double value) = 0;
  virtual void recordHistogram(const std::string& name, std::int64_t value) = 0;
  virtual void recordHistogram(const std::string& name, double value) = 0;

  // Screen.
  virtual void setScreenName(const std::string& name) = 0;

  // Shared attributes carried by every later span.
  virtual void setSharedAttributes(const SpanAttributes& attributes) = 0;
  virtual void setSharedAttribute(const SpanAttributeValue& value, const std::string& key) = 0;
  virtual void removeSharedAttributes(const std::vector<std::string>& keys) = 0;
  virtual void removeSharedAttribute(const std::string& key) = 0;

  // Tracing: one span started and ended at once.
  virtual void trace(const std::string& name, const SpanAttributes& attributes) = 0;
  // A span with status error (described by `name`) and the exception event.
  virtual void traceError(const std::string& name, const Error& error) = 0;
  virtual void traceError(const std::string& name, const Error& error, const SpanAttributes& attributes) = 0;

  // User.
  virtual void clearUser() = 0;
  virtual void setUser(const ChronosphereUser& user) = 0;
};

class NoOpChronosphere : public ChronosphereProtocol {
 public:
  void recordCounter(const std::string&, std::int64_t) override {}
  void recordCounter(const std::string&, double) override {}
  void recordUpDownCounter(const std::string&, std::int64_t) override {}
  void recordUpDownCounter(const std::string&, double) override {}
  void recordHistogram(const std::string&, std::int64_t) override {}
  void recordHistogram(const std::string&, double) override {}
  void setScreenName(const std::string&) override {}
  void setSharedAttributes(const SpanAttributes&) override {}
  void setSharedAttribute(const SpanAttributeValue&, const std::string&) override {}
  void removeSharedAttributes(const std::vector<std::string>&) override {}
  void removeSharedAttribute(const std::string&) override {}
  void trace(const std::string&, const SpanAttributes&) override {}
  void traceError(const std::string&, const Error&) override {}
  void traceError(const std::string&, const Error&, const SpanAttributes&) override {}
  void clearUser() override {}
  void setUser(const ChronosphereUser&) override {}
};

}  // namespace zorb::telemetry
