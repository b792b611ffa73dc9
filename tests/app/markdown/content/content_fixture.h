// What the reply content tests share: the app's markdown services, recording
// what the views report (analytics events, log lines, printed lines), with
// gates set by hand, and short makers of components.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/markdown/components/view_hierarchy.h"
#include "app/markdown/content/citation_manager.h"
#include "app/markdown/content/markdown_content_services.h"
#include "app/markdown/content/markdown_content_view_model.h"
#include "app/markdown/content/social_network_cards.h"
#include "app/models/vane_posts_card.h"
#include "app/models/vane_users_card.h"
#include "platform/ui/core/font.h"
#include "tests/app/markdown/content/test_markdown_services.h"

namespace zorb::markdown::testing {

// The card views as the app has them: the reply's social-network cards by
// their own views, every other card by the card library's.
inline ui::Node socialNetworkCardView(const models::ZorbCard& card) {
  if (const auto* posts = card.payloadAs<models::VanePostsCard>()) return VanePostsCardView(*posts);
  if (const auto* users = card.payloadAs<models::VaneUsersCard>()) return VaneUsersCardView(*users, {});
  return cards::ZorbCardView(card);
}

struct Recorded {
  struct Event {
    std::string name;
    std::map<std::string, std::string> properties;
    telemetry::Trackers trackers;
  };
  std::set<std::string> gates;
  std::vector<Event> events;
  std::vector<std::string> logs;
  std::vector<std::string> prints;

  // Drawn by the card library's views unless a test draws them otherwise.
  CardViewProvider cardView;
  // The citation pills' caches of these views alone.
  std::shared_ptr<CitationManager> citations = std::make_shared<CitationManager>();

  std::shared_ptr<MarkdownContentServices> services() {
    auto s = std::make_shared<MarkdownContentServices>(*testMarkdownServices());
    if (cardView) s->cardView = cardView;
    s->citations = citations;
    s->checkGate = [this](const std::string& gate) { return gates.count(gate) > 0; };
    s->logEvent = [this](const std::string& name, const std::map<std::string, std::string>& properties,
                         const telemetry::Trackers& trackers) { events.push_back({name, properties, trackers}); };
    s->log = [this](std::string_view line, telemetry::LogLevel) { logs.emplace_back(line); };
    s->print = [this](const std::string& line) { prints.push_back(line); };
    return s;
  }
  std::shared_ptr<MarkdownContentViewModel> viewModel(std::string messageId = "m1") {
    auto vm = std::make_shared<MarkdownContentViewModel>(services());
    vm->messageId = std::move(messageId);
    return vm;
  }
};

inline ViewComponent text(const std::string& s, double indent = 0) {
  return {component::Text(ui::AttributedString(s, {.font = ui::Font::systemFont(17)})), indent};
}
inline ViewComponent code(const std::string& source, std::optional<std::string> language = "python", double indent = 0) {
  return {component::CodeBlock{std::move(language), source, {}}, indent};
}
inline ViewComponent quote(ComponentList blocks) { return {component::BlockQuote{NestedComponents(std::move(blocks))}, 0}; }
inline ViewComponent image(const std::string& id) { return {component::ImageGeneration{id}, 0}; }
inline ViewComponent card(const std::string& id) { return {component::Card{id}, 0}; }
inline ViewComponent task(ZorbTaskMessageCard c) { return {component::Task{std::move(c)}, 0}; }
inline ViewComponent unsupported() { return {component::Unsupported{}, 0}; }
inline ViewComponent cell(ComponentList blocks) { return {component::TableCell{NestedComponents(std::move(blocks))}, 0}; }
inline ViewComponent row(const std::vector<std::string>& cells) {
  ComponentList list;
  for (const std::string& c : cells) list.push_back(cell({text(c)}));
  return {component::TableRow{NestedComponents(std::move(list))}, 0};
}
inline ViewComponent table(const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& rows) {
  ComponentList h;
  for (const std::string& c : headers) h.push_back(cell({text(c)}));
  ComponentList r;
  for (const auto& cells : rows) r.push_back(row(cells));
  return {component::Table{NestedComponents(std::move(h)), NestedComponents(std::move(r))}, 0};
}

}  // namespace zorb::markdown::testing
