// Attributes the app sets once for every later span (for example the
// current model); the shared attributes processor copies them onto each
// span as it starts.
//
// Threading: any thread (a lock guards the dictionary).
// Example:
//   provider.setAttribute("model_id", "m1");
//   provider.removeAttributes({"model_id"});
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "app/telemetry/span_attribute_value.h"

namespace zorb::telemetry {

class SharedAttributesProviderProtocol {
 public:
  virtual ~SharedAttributesProviderProtocol() = default;
  virtual SpanAttributes sharedAttributes() const = 0;
  virtual void setAttributes(const SpanAttributes& attributes) = 0;
  virtual void setAttribute(const SpanAttributeValue& value, const std::string& key) = 0;
  virtual void removeAttributes(const std::vector<std::string>& keys) = 0;
};

class SharedAttributesProvider final : public SharedAttributesProviderProtocol {
 public:
  SpanAttributes sharedAttributes() const override;
  // Merges; a new value replaces the old one of the same key.
  void setAttributes(const SpanAttributes& attributes) override;
  void setAttribute(const SpanAttributeValue& value, const std::string& key) override;
  // Keys that are not present are skipped.
  void removeAttributes(const std::vector<std::string>& keys) override;
  void removeAttribute(const std::string& key);

 private:
  mutable std::mutex mutex_;
  SpanAttributes attributes_;
};

}  // namespace zorb::telemetry
