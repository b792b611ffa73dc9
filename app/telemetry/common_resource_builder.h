// The resource every exported span and metric carries: the SDK's default
// attributes, then the service name, a new instance id per build, the SDK's
// name, language and version, and the app's name, version and build (from
// the bundle's information entries, "unknown-..." when missing).
//
// Threading: any thread.
// Example:
//   Attributes resource = CommonResourceBuilder("ZorbApp-iOS", bundleInfo).build();
#pragma once

#include <map>
#include <string>

#include "app/telemetry/attribute_value.h"

namespace zorb::telemetry {

// The tracing SDK's language and the resource's SDK name built from it.
inline constexpr const char* kTelemetrySdkLanguage = "cpp";
inline constexpr const char* kTelemetrySdkName = "chronosphere-cpp";
inline constexpr const char* kTelemetrySdkVersion = "1.0.0";

// The main bundle's information entries ("CFBundleName", ...); absent when
// the program has none.
using BundleInfo = std::map<std::string, std::string>;

class CommonResourceBuilder {
 public:
  CommonResourceBuilder(std::string serviceName, const BundleInfo* bundleInfo)
      : serviceName_(std::move(serviceName)), bundleInfo_(bundleInfo) {}
  Attributes build() const;

 private:
  std::string serviceName_;
  const BundleInfo* bundleInfo_;
};

// The SDK's default resource: "service.name" "unknown_service" and the SDK's
// name, language and version.
Attributes defaultResource();

}  // namespace zorb::telemetry
