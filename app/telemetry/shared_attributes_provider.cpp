/*
 * Keeps one attribute map under a lock; reading returns a copy, which later changes do not touch.
 */
#include "app/telemetry/shared_attributes_provider.h"

namespace zorb::telemetry {

SpanAttributes SharedAttributesProvider::sharedAttributes() const {
  std::lock_guard lock(mutex_);
  return attributes_;
}

void SharedAttributesProvider::setAttributes(const SpanAttributes& attributes) {
  // Held for the whole merge, so a reader sees either none or all of these attributes.
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : attributes) attributes_.insert_or_assign(key, value);
}

void SharedAttributesProvider::setAttribute(const SpanAttributeValue& value, const std::string& key) {
  std::lock_guard lock(mutex_);
  attributes_.insert_or_assign(key, value);
}

void SharedAttributesProvider::removeAttributes(const std::vector<std::string>& keys) {
  std::lock_guard lock(mutex_);
  for (const auto& key : keys) attributes_.erase(key);
}

void SharedAttributesProvider::removeAttribute(const std::string& key) {
  std::lock_guard lock(mutex_);
  // Erasing a key that is not present does nothing.
  attributes_.erase(key);
}

}  // namespace zorb::telemetry
