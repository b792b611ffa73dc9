/*
 * Builds the resource in two layers, the SDK's defaults and then the app's own values over them.
 * The bundle entries are borrowed through a pointer that may be null and must otherwise outlive
 * the builder.
 */
#include "app/telemetry/common_resource_builder.h"

#include "platform/foundation/uuid.h"

namespace zorb::telemetry {

Attributes defaultResource() {
  return {{"service.name", "unknown_service"},
          {"telemetry.sdk.name", "opentelemetry"},
          {"telemetry.sdk.language", kTelemetrySdkLanguage},
          {"telemetry.sdk.version", kTelemetrySdkVersion}};
}

Attributes CommonResourceBuilder::build() const {
  // The fallback serves both a null bundle and a missing key; an entry that is present but empty
  // is returned empty.
  auto entry = [this](const char* key, const char* fallback) -> std::string {
    if (bundleInfo_) {
      if (auto it = bundleInfo_->find(key); it != bundleInfo_->end()) return it->second;
    }
    return fallback;
  };
  Attributes resource = defaultResource();
  const Attributes own{
      {"service.name", serviceName_},
      {"service.instance.id", foundation::Uuid::random().uuidString()},
      {"telemetry.sdk.name", std::string("chronosphere-") + kTelemetrySdkLanguage},
      {"telemetry.sdk.language", kTelemetrySdkLanguage},
      {"telemetry.sdk.version", "1.0.0"},
      {"app.name", entry("CFBundleName", "unknown-app")},
      {"app.version", entry("CFBundleShortVersionString", "unknown-version")},
      {"app.build", entry("CFBundleVersion", "unknown-build")},
  };
  // Overwriting matters here: a plain insert would leave "service.name" at "unknown_service" and
  // the SDK name at "opentelemetry".
  for (const auto& [key, value] : own) resource.insert_or_assign(key, value);
  return resource;
}

}  // namespace zorb::telemetry
