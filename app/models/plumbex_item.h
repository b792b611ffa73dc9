// PlumbexItem: one item of the trace a web-research answer streams before its
// reply: a header and numbered steps, each step holding summary and decision
// sections and the web pages, posts and tool results it found.
//
// Plain values. Items, steps and sections compare and hash over all fields;
// only a Decision has a JSON form (see decision_json.h), because each decision
// arrives as JSON text inside a stream chunk.
//
// The step operations find a step by id, scanning in order, and create it at
// the end when it is missing:
//
//   PlumbexItem item = PlumbexItem::make();
//   item.addSummary(3, "- First line\n- Second");
//   item.appendWebSearchResults(3, results);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/models/hasher.h"
#include "app/models/post.h"
#include "app/models/tool_usage_result.h"
#include "app/models/web_search_result.h"

namespace zorb::models {

struct BraveSearchActionInput {
  std::string query;
  friend bool operator==(const BraveSearchActionInput&, const BraveSearchActionInput&) = default;
  void hashInto(Hasher& h) const { h.combine(query); }
};
struct BrowsePageActionInput {
  std::string url;
  std::string query;
  friend bool operator==(const BrowsePageActionInput&, const BrowsePageActionInput&) = default;
  void hashInto(Hasher& h) const {
    h.combine(url);
    h.combine(query);
  }
};
struct VaneSearchActionInput {
  std::string query;
  friend bool operator==(const VaneSearchActionInput&, const VaneSearchActionInput&) = default;
  void hashInto(Hasher& h) const { h.combine(query); }
};
struct VaneUserTimelineActionInput {
  std::string username;
  friend bool operator==(const VaneUserTimelineActionInput&,
                         const VaneUserTimelineActionInput&) = default;
  void hashInto(Hasher& h) const { h.combine(username); }
};
struct FetchVanePostContextActionInput {
  std::string username;
  std::string post_id;
  friend bool operator==(const FetchVanePostContextActionInput&,
                         const FetchVanePostContextActionInput&) = default;
  void hashInto(Hasher& h) const {
    h.combine(username);
    h.combine(post_id);
  }
};

struct PlumbexItem {
  enum class MessageTag {
    heartbeat,
    header,
    assistant,
    summary,
    decision,
    raw_function_result,
    function,
    final,
  };

  struct Step {
    struct Section {
      enum class SectionKind { summary, decision };

      // An action the agent decided on; the alternative index is the case
      // number (0 brave_search ... 4 fetch_vane_post_context).
      using Decision = std::variant<BraveSearchActionInput, BrowsePageActionInput,
                                    VaneSearchActionInput, VaneUserTimelineActionInput,
                                    FetchVanePostContextActionInput>;

      std::string id;
      SectionKind kind = SectionKind::summary;
      std::vector<std::string> summaryLines;
      std::optional<Decision> decision;

      // Copying and destroying are defined in the source, so the messages
      // that hold research items do not emit them in every user.
      Section();
      Section(const Section&);
      Section(Section&&) noexcept;
      Section& operator=(const Section&);
      Section& operator=(Section&&) noexcept;
      ~Section();

      friend bool operator==(const Section&, const Section&) = default;
      void hashInto(Hasher& h) const;
    };

    std::int32_t id = 0;
    std::optional<std::string> assistant;
    std::vector<Section> sections;
    std::vector<WebSearchResult> webSearchResults;
    std::vector<Post> postResults;
    std::vector<ToolUsageResult> toolUsageResults;

    Step();
    Step(const Step&);
    Step(Step&&) noexcept;
    Step& operator=(const Step&);
    Step& operator=(Step&&) noexcept;
    ~Step();

    // Appends a decision section with a fresh id.
    void addDecision(Section::Decision decision);
    // Splits the token text into trimmed lines (a leading "- " removed, empty
    // lines dropped) and appends them to the first summary section, or to a
    // new one when the step has none.
    void addSummary(std::string_view tokenText);

    friend bool operator==(const Step&, const Step&) = default;
    void hashInto(Hasher& h) const;
  };

  using Decision = Step::Section::Decision;
  using SectionKind = Step::Section::SectionKind;

  std::string id;
  std::string header;
  std::vector<Step> steps;

  PlumbexItem();
  PlumbexItem(const PlumbexItem&);
  PlumbexItem(PlumbexItem&&) noexcept;
  PlumbexItem& operator=(const PlumbexItem&);
  PlumbexItem& operator=(PlumbexItem&&) noexcept;
  ~PlumbexItem();

  // A new item with a fresh id, an empty header and no steps.
  static PlumbexItem make();

  // The tag whose text equals `text` exactly; none otherwise.
  static std::optional<MessageTag> parseMessageTag(std::string_view text);
  static std::string_view messageTagText(MessageTag tag);

  // Every summary line of every section of every step of every item, in order.
  static std::vector<std::string> allSummaryLines(const std::vector<PlumbexItem>& items);

  struct StepResults {
    std::vector<Post> postResults;
    std::vector<WebSearchResult> webSearchResults;
    std::vector<ToolUsageResult> toolUsageResults;
    friend bool operator==(const StepResults&, const StepResults&) = default;
  };
  // One pair per section of each step that has sections, carrying that step's
  // three result lists; steps without sections contribute nothing.
  static std::vector<std::pair<Step::Section, StepResults>> flattenSections(
      const std::vector<Step>& steps);

  void appendPostResults(std::int32_t stepID, const std::vector<Post>& posts);
  void appendWebSearchResults(std::int32_t stepID, const std::vector<WebSearchResult>& results);
  void addDecision(std::int32_t stepID, Decision decision);
  void addSummary(std::int32_t stepID, std::string_view tokenText);
  // Adds the decision section, then replaces the step's three result lists.
  void addDecisionWithResults(std::int32_t stepID, Decision decision, std::vector<Post> posts,
                              std::vector<WebSearchResult> webResults,
                              std::vector<ToolUsageResult> toolResults);

  // The step with this id, appended empty when missing.
  Step& step(std::int32_t stepID);

  friend bool operator==(const PlumbexItem&, const PlumbexItem&) = default;
  void hashInto(Hasher& h) const;
};

}  // namespace zorb::models
