// Adds the "platform" attribute (the operating system's name) to every
// measurement of the exported metric views, replacing one already there.
//
// Threading: immutable; any thread.
// Example:
//   auto processor = std::make_shared<SystemInformationProcessor>(
//       std::make_shared<SystemInformationProvider>(operatingSystemName()));
#pragma once

#include <memory>
#include <string>

#include "app/telemetry/view.h"

namespace zorb::telemetry {

class SystemInformationProviderProtocol {
 public:
  virtual ~SystemInformationProviderProtocol() = default;
  virtual const std::string& platformName() const = 0;
};

class SystemInformationProvider final : public SystemInformationProviderProtocol {
 public:
  explicit SystemInformationProvider(std::string platformName) : platformName_(std::move(platformName)) {}
  const std::string& platformName() const override { return platformName_; }

 private:
  const std::string platformName_;
};

class SystemInformationProcessor final : public AttributeProcessor {
 public:
  explicit SystemInformationProcessor(std::shared_ptr<const SystemInformationProviderProtocol> provider)
      : systemInformationProvider_(std::move(provider)) {}
  Attributes process(Attributes attributes) const override {
    attributes.insert_or_assign("platform", systemInformationProvider_->platformName());
    return attributes;
  }

 private:
  const std::shared_ptr<const SystemInformationProviderProtocol> systemInformationProvider_;
};

// The name of the operating system this program runs on ("Linux", ...).
std::string operatingSystemName();

}  // namespace zorb::telemetry
