// A RenderingEngineManager over the real engine plug-in on virtual time,
// with its diagnostic lines and analytics events captured.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "app/companions/animation/rendering_engine_manager.h"
#include "companion_test_support.h"
#include "platform/runtime/clock.h"

namespace zorb::companions::testing {

class EngineHarness {
 public:
  explicit EngineHarness(RenderingEngineManager::Settings settings = defaultSettings()) {
    if (settings.pluginPath.empty()) settings.pluginPath = enginePluginPath();
    manager = std::make_unique<RenderingEngineManager>(
        loop, settings,
        [this](const std::string& name, const telemetry::AnalyticsProperties& p) { analytics.push_back({name, p}); },
        [this](const std::string& line) { lines.push_back(line); });
  }
  ~EngineHarness() {
    manager.reset();
    loop.runUntilIdle();
  }

  static RenderingEngineManager::Settings defaultSettings() {
    RenderingEngineManager::Settings s;
    s.engineLoadTimeout = std::chrono::seconds(5);
    s.appearanceTimeout = std::chrono::seconds(3);
    return s;
  }

  UnityRenderingEngine& bridge() { return manager->bridge(); }

  // Starts the engine with the shipped asset bundles and lets it report.
  void start() {
    bridge().start();
    bridge().setRemoteAssetBundlesURL(resourcesPath() / "bundles");
    loop.runUntilIdle();
  }
  // Starts and shows `scene`.
  void show(std::int64_t scene = 1) {
    start();
    manager->loadCharacter(scene, std::nullopt);
    advance(std::chrono::seconds(1));
  }
  void advance(std::chrono::milliseconds by) { loop.advance(by); }

  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, telemetry::AnalyticsProperties>> analytics;
  std::unique_ptr<RenderingEngineManager> manager;
};

}  // namespace zorb::companions::testing
