// MarkdownContentServices: what the component views of a reply need from
// the rest of the app, handed in once with the reply's view model: feature
// gates, analytics and log lines, the code highlighter, image loading, the
// settings that name outside hosts, and the tasks manager. Every entry may
// be left empty; the views then do without (gates read off, nothing is
// recorded, no highlighting, images stay placeholders).
//
// A plain value, shared read-only by the views of a reply; main loop.
//
//   auto services = std::make_shared<MarkdownContentServices>();
//   services->checkGate = [&](const std::string& gate) { return flags.checkGate(gate); };
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/conversation/cells/kit/zorb_image_streaming_view.h"
#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"

namespace zorb::markdown {

class CodeHighlighter;
struct ZorbTaskMessageCard;

struct MarkdownContentServices {
  std::function<bool(const std::string& gate)> checkGate;
  // An analytics event with text properties (none when empty).
  std::function<void(const std::string& name, const std::map<std::string, std::string>& properties,
                     const telemetry::Trackers& trackers)>
      logEvent;
  // App log lines; telemetry::logMessage when empty.
  std::function<void(std::string_view message, telemetry::LogLevel level)> log;
  // Lines a few views print to standard error (the chart page's messages).
  std::function<void(const std::string& line)> print;
  CodeHighlighter* highlighter = nullptr;
  conversation::ZorbImageStreamingView::ImageLoader imageLoader;
  // The social network's web origin, e.g. "https://vane.example".
  std::string socialNetworkWebOrigin = "https://vane.example";
  // Host of the artifact content pages (the chart page lives at "/chartjs").
  std::string artifactContentHost = "artifacts.zorb.example";

  bool gate(const std::string& name) const { return checkGate && checkGate(name); }
  void event(const std::string& name, const std::map<std::string, std::string>& properties,
             const telemetry::Trackers& trackers) const {
    if (logEvent) logEvent(name, properties, trackers);
  }
  void logLine(std::string_view message, telemetry::LogLevel level) const;
  void printLine(const std::string& line) const;
};

}  // namespace zorb::markdown
