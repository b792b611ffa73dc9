/*
 * Collects a streamed research trace into items, steps and sections. Incoming summaries, decisions
 * and results are addressed by step id; the item finds or creates that step and lets it file the
 * data. Summary text gathers in one section per step, while each decision gets a section of its
 * own. The static helpers then flatten the tree into plain lists for readers. There is no locking,
 * so calls on one item have to be serialized by the caller.
 */
#include "app/models/plumbex_item.h"

#include <array>

#include "app/models/text_utils.h"

namespace zorb::models {

namespace {

// The position of each text is the numeric value of its MessageTag, and both conversions rely on
// that. Keep the order and length in step with the enum: "summary" sits at index 3, as
// MessageTag::summary does.
constexpr std::array<std::string_view, 8> kTagTexts{
    "heartbeat", "header", "assistant", "summary", "decision", "raw_function_result",
    "function", "final"};

std::vector<std::string> summaryLinesOf(std::string_view token) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The comparison includes the size so that the text after the last newline gets its pass. For "-
  // First line\n- Second" (21 characters) the passes start at 0 and 13; the second ends at 21,
  // which sets start to 22 and stops the loop.
  while (start <= token.size()) {
    std::size_t end = token.find('\n', start);
    if (end == std::string_view::npos) end = token.size();
    std::string line = trimmedWhitespaceAndNewlines(token.substr(start, end - start));
    // The marker is tested after trimming, so an indented bullet loses it too.
    if (line.starts_with("- ")) line.erase(0, 2);
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace

PlumbexItem::Step::Section::Section() = default;
PlumbexItem::Step::Section::Section(const Section&) = default;
// The moves are noexcept so that a growing vector moves its sections instead of copying them with
// all their strings; the same holds for steps and items below.
PlumbexItem::Step::Section::Section(Section&&) noexcept = default;
PlumbexItem::Step::Section& PlumbexItem::Step::Section::operator=(const Section&) = default;
PlumbexItem::Step::Section& PlumbexItem::Step::Section::operator=(Section&&) noexcept = default;
PlumbexItem::Step::Section::~Section() = default;

PlumbexItem::Step::Step() = default;
PlumbexItem::Step::Step(const Step&) = default;
PlumbexItem::Step::Step(Step&&) noexcept = default;
PlumbexItem::Step& PlumbexItem::Step::operator=(const Step&) = default;
PlumbexItem::Step& PlumbexItem::Step::operator=(Step&&) noexcept = default;
PlumbexItem::Step::~Step() = default;

PlumbexItem::PlumbexItem() = default;
PlumbexItem::PlumbexItem(const PlumbexItem&) = default;
PlumbexItem::PlumbexItem(PlumbexItem&&) noexcept = default;
PlumbexItem& PlumbexItem::operator=(const PlumbexItem&) = default;
PlumbexItem& PlumbexItem::operator=(PlumbexItem&&) noexcept = default;
PlumbexItem::~PlumbexItem() = default;

void PlumbexItem::Step::Section::hashInto(Hasher& h) const {
  h.combine(id);
  h.combine(static_cast<unsigned>(kind));
  h.combine(summaryLines);
  // Presence and alternative index go in before the content, because different actions can hold
  // the same text: a BraveSearchActionInput and a VaneSearchActionInput with equal queries differ
  // just by index, 0 against 2.
  h.combine(decision.has_value());
  if (decision) {
    h.combine(static_cast<unsigned>(decision->index()));
    std::visit([&h](const auto& input) { input.hashInto(h); }, *decision);
  }
}

void PlumbexItem::Step::hashInto(Hasher& h) const {
  h.combine(id);
  h.combine(assistant);
  h.combine(sections);
  h.combine(webSearchResults);
  // Posts feed just their post id into the hash, so steps that differ in a post's other fields
  // hash alike yet compare unequal.
  h.combine(postResults);
  h.combine(toolUsageResults);
}

void PlumbexItem::Step::addDecision(Section::Decision decision) {
  Section section;
  section.id = newUUIDString();
  section.kind = SectionKind::decision;
  section.decision = std::move(decision);
  sections.push_back(std::move(section));
}

void PlumbexItem::Step::addSummary(std::string_view tokenText) {
  // Text with nothing but blank lines gives no lines, but a step without a summary section still
  // gains an empty one below.
  auto lines = summaryLinesOf(tokenText);
  for (auto& section : sections) {
    // Decision sections are passed over, so summary text that arrives after a decision joins the
    // earlier summary section and does not follow the decision.
    if (section.kind != SectionKind::summary) continue;
    section.summaryLines.insert(section.summaryLines.end(), lines.begin(), lines.end());
    return;
  }
  Section section;
  section.id = newUUIDString();
  section.kind = SectionKind::summary;
  section.summaryLines = std::move(lines);
  sections.push_back(std::move(section));
}

PlumbexItem PlumbexItem::make() {
  PlumbexItem item;
  // A default-constructed item has an empty id; going through here gives each item its own
  // identity, which equality and hashing include.
  item.id = newUUIDString();
  return item;
}

void PlumbexItem::hashInto(Hasher& h) const {
  h.combine(id);
  h.combine(header);
  h.combine(steps);
}

std::optional<PlumbexItem::MessageTag> PlumbexItem::parseMessageTag(std::string_view text) {
  for (std::size_t i = 0; i < kTagTexts.size(); ++i) {
    if (kTagTexts[i] == text) return static_cast<MessageTag>(i);
  }
  return std::nullopt;
}

std::string_view PlumbexItem::messageTagText(MessageTag tag) {
  // Indexes without a range check, so the tag has to be one of the declared enumerators.
  return kTagTexts[static_cast<std::size_t>(tag)];
}

std::vector<std::string> PlumbexItem::allSummaryLines(const std::vector<PlumbexItem>& items) {
  std::vector<std::string> lines;
  for (const auto& item : items) {
    for (const auto& step : item.steps) {
      for (const auto& section : step.sections) {
        lines.insert(lines.end(), section.summaryLines.begin(), section.summaryLines.end());
      }
    }
  }
  return lines;
}

std::vector<std::pair<PlumbexItem::Step::Section, PlumbexItem::StepResults>>
PlumbexItem::flattenSections(const std::vector<Step>& steps) {
  std::vector<std::pair<Step::Section, StepResults>> pairs;
  for (const auto& step : steps) {
    for (const auto& section : step.sections) {
      // Each pair gets its own copy of the step's results: a step with 2 sections and 3 posts
      // yields 2 pairs holding 3 posts each. The lists are passed in StepResults order, posts
      // first, which differs from their order in Step.
      pairs.emplace_back(section,
                         StepResults{step.postResults, step.webSearchResults, step.toolUsageResults});
    }
  }
  return pairs;
}

PlumbexItem::Step& PlumbexItem::step(std::int32_t stepID) {
  for (auto& step : steps) {
    if (step.id == stepID) return step;
  }
  Step created;
  created.id = stepID;
  // New steps go to the end in order of arrival, not sorted by id: ids 3 then 1 stay 3, 1. Growth
  // can move the vector's storage, so a reference returned earlier may dangle after a call that
  // adds a step.
  steps.push_back(std::move(created));
  return steps.back();
}

void PlumbexItem::appendPostResults(std::int32_t stepID, const std::vector<Post>& posts) {
  auto& target = step(stepID);
  // Appends without removing duplicates, so passing the same posts twice stores them twice.
  target.postResults.insert(target.postResults.end(), posts.begin(), posts.end());
}

void PlumbexItem::appendWebSearchResults(std::int32_t stepID,
                                         const std::vector<WebSearchResult>& results) {
  auto& target = step(stepID);
  target.webSearchResults.insert(target.webSearchResults.end(), results.begin(), results.end());
}

void PlumbexItem::addDecision(std::int32_t stepID, Decision decision) {
  step(stepID).addDecision(std::move(decision));
}

void PlumbexItem::addSummary(std::int32_t stepID, std::string_view tokenText) {
  step(stepID).addSummary(tokenText);
}

void PlumbexItem::addDecisionWithResults(std::int32_t stepID, Decision decision,
                                         std::vector<Post> posts,
                                         std::vector<WebSearchResult> webResults,
                                         std::vector<ToolUsageResult> toolResults) {
  auto& target = step(stepID);
  target.addDecision(std::move(decision));
  // Assignment drops what earlier appends stored, and an empty argument clears its list: a step
  // holding 2 posts that is given 1 ends with 1.
  target.postResults = std::move(posts);
  target.webSearchResults = std::move(webResults);
  target.toolUsageResults = std::move(toolResults);
}

}  // namespace zorb::models
