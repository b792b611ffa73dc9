// What the telemetry builder takes from the program around it: the clock,
// the loops and queues it runs on, where the span database lives, the time
// server pool, the bundle's information entries and the collector's
// connection options. Every key, token and endpoint comes from settings
// (see TelemetrySettings), never from here.
//
// Threading: a plain value read during set-up.
// Ownership: the pointers are borrowed and must outlive the client.
// Example:
//   TelemetryEnvironment env{&clock, &loop, &spanQueue, &metricQueue, &pool,
//                            &NotificationCenter::defaultCenter(), home.applicationSupport()};
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/telemetry/chronosphere_ntp_provider.h"
#include "app/telemetry/collector_channel.h"
#include "app/telemetry/common_resource_builder.h"
#include "platform/foundation/notification_center.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/executor.h"

namespace zorb::telemetry {

struct TelemetryEnvironment {
  runtime::Clock* clock = nullptr;             // the device's clock
  runtime::Executor* mainLoop = nullptr;       // life-cycle listeners run here
  runtime::Executor* spanWorker = nullptr;     // the batch span processor's ticks and exports
  runtime::Executor* metricWorker = nullptr;   // the periodic metric reader's ticks and exports
  runtime::Executor* background = nullptr;     // time server queries
  foundation::NotificationCenter* notifications = nullptr;
  std::filesystem::path applicationSupport;    // holds "Chronosphere/Spans.sqlite"
  std::string ntpPoolHost;
  std::optional<BundleInfo> bundleInfo;
  std::string platformName;                    // empty: this system's name
  CollectorChannelOptions channelOptions;
  // The network clock; a NetworkClockWrapper on `background` when null.
  std::shared_ptr<ClockWrapperProtocol> networkClock;
  std::uint16_t ntpPort = 123;
};

}  // namespace zorb::telemetry
