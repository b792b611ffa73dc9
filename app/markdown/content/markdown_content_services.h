// MarkdownContentServices: what the app hands every place that renders a
// reply, made once by the app: the renderer services of the content
// loaders (the app's gates and the formula typesetter), the code
// highlighter, the answer-card views, the declarative markdown views (the
// reasoning and artifact sheets' text), the image loader, and the app's
// gates, analytics and log.
//
// The highlighter and the card views are required by the reply's views: a
// view model made without them stops the program with a clear message
// (`requireViewServices`), so a reply never quietly shows plain code or no
// cards. The renderer services and the declarative views are required by
// the places that render (the chat view model's loader, the transcript's
// sheets), which check them where they are handed. The rest may be left
// empty: gates read off, nothing is recorded, images stay placeholders.
//
// Card views come from the app: the card library sits above this layer, so
// the provider is injected (in the app, the card library's dispatcher for
// every kind).
//
// A plain value, shared read-only by the views of a reply; main loop, but
// `renderer` is used on the loaders' render queues.
//
//   auto services = std::make_shared<MarkdownContentServices>();
//   services->highlighter = highlighter.get();
//   services->cardView = [](const models::ZorbCard& card) { return cards::ZorbCardView(card); };
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/models/zorb_card.h"
#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"
#include "app/ui/kit/zorb_image_streaming_view.h"
#include "platform/ui/declarative/node.h"

namespace zorb::markdown {

class CitationManager;
class CodeHighlighter;
struct MainScreenReading;
struct MarkdownViewServices;
struct RendererServices;
struct ZorbTaskMessageCard;

// The view of one answer card, built on the main loop.
using CardViewProvider = std::function<ui::Node(const models::ZorbCard& card)>;

struct MarkdownContentServices {
  // The content loaders' gates and typesetter.
  std::shared_ptr<const RendererServices> renderer;
  CodeHighlighter* highlighter = nullptr;
  CardViewProvider cardView;
  // The declarative markdown views over the same typesetter and highlighter.
  std::shared_ptr<const MarkdownViewServices> views;
  // The citation pills' sizes and pictures, shared by every reply of the
  // app and emptied by the conversation screen; none: pills are measured
  // and drawn each time.
  std::shared_ptr<CitationManager> citations;

  std::function<bool(const std::string& gate)> checkGate;
  // An analytics event with text properties (none when empty).
  std::function<void(const std::string& name, const std::map<std::string, std::string>& properties,
                     const telemetry::Trackers& trackers)>
      logEvent;
  // App log lines; telemetry::logMessage when empty.
  std::function<void(std::string_view message, telemetry::LogLevel level)> log;
  // Lines a few views print to standard error (the chart page's messages).
  std::function<void(const std::string& line)> print;
  appui::ZorbImageStreamingView::ImageLoader imageLoader;
  // The main screen's model as the reply views reach it (its tasks
  // manager); none, or null while there is no main screen.
  std::function<std::shared_ptr<MainScreenReading>()> mainViewModel;
  // The social network's web origin, e.g. "https://vane.example".
  std::string socialNetworkWebOrigin = "https://vane.example";
  // Origin of the artifact content pages (the chart page lives at "/chartjs").
  std::string artifactContentOrigin = "https://artifacts.zorb.example";

  bool gate(const std::string& name) const { return checkGate && checkGate(name); }
  void event(const std::string& name, const std::map<std::string, std::string>& properties,
             const telemetry::Trackers& trackers) const {
    if (logEvent) logEvent(name, properties, trackers);
  }
  void logLine(std::string_view message, telemetry::LogLevel level) const;
  void printLine(const std::string& line) const;
};

// Stops the program, naming `owner` and what is missing, unless `services`
// holds what a reply's views need: the highlighter and the card views.
void requireViewServices(const MarkdownContentServices* services, const char* owner);
// The same for the places that render: the views' services, the renderer
// services with a typesetter that is set, and the declarative views.
void requireRenderServices(const MarkdownContentServices* services, const char* owner);

}  // namespace zorb::markdown
