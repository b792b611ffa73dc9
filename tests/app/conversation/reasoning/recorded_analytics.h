// Analytics for the reasoning tests: a real ZorbAnalytics over a
// feature-flag client and a product-analytics client, with readers of what
// each destination received.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/telemetry/zorb_analytics.h"
#include "platform/analytics/product_analytics_client.h"
#include "platform/featureflags/feature_flag_client.h"

namespace zorb::conversation::testing {

class RecordedAnalytics {
 public:
  RecordedAnalytics(runtime::MainLoop& loop, runtime::Clock& clock) : flags_(clock) {
    auto opened = analytics::ProductAnalyticsClient::open({}, loop);
    EXPECT_TRUE(opened.ok());
    if (opened.ok()) product_ = std::move(opened).value();
    analytics_ = std::make_unique<telemetry::ZorbAnalytics>(
        telemetry::ZorbAnalytics::Destinations{&flags_, product_.get(), &loop},
        [] { return telemetry::AnalyticsBaseInfo{}; }, clock);
  }

  telemetry::ZorbAnalytics& analytics() { return *analytics_; }

  // The feature-flag events, oldest first.
  std::vector<featureflags::FeatureFlagEvent> flagEvents() const { return flags_.queuedEvents(); }
  // The product-analytics events ({"event": name, "properties": {...}}), oldest first.
  std::vector<nlohmann::json> productEvents() const {
    std::vector<nlohmann::json> out;
    for (const auto& r : product_->queued()) {
      if (r.kind == "event") out.push_back(nlohmann::json::parse(r.json));
    }
    return out;
  }

 private:
  featureflags::FeatureFlagClient flags_;
  std::unique_ptr<analytics::ProductAnalyticsClient> product_;
  std::unique_ptr<telemetry::ZorbAnalytics> analytics_;
};

}  // namespace zorb::conversation::testing
