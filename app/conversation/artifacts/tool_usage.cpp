/*
 * Maps the tool names in card items to a fixed table and derives from it a card's title, the
 * results it gathers and its estimated height. toolOf turns an item's name into a KnownTool, whose
 * row says which kind of result to collect; gatherResults then looks up the item's ids in the
 * reply's results. The height of a single card rests on that same gathering. A name outside the
 * table still gets a title but gathers nothing. No state is kept between calls.
 */
#include "app/conversation/artifacts/tool_usage.h"

#include <array>
#include <cctype>
#include <iostream>
#include <set>
#include <nlohmann/json.hpp>

namespace zorb::conversation::artifacts {

namespace {

struct ToolRow {
  KnownTool tool;
  const char* raw;
  GatheredResults gathers;
  bool opensSources;
};

// Rows must stay in the order of the KnownTool enumerators, because row() uses the enumerator's
// value as the index: vaneSearch is 5, so it has to be the sixth row. A new tool needs its
// enumerator, its row at the same position and the array size changed together.
constexpr std::array<ToolRow, 10> kTools{{
    {KnownTool::webSearch, "web_search", GatheredResults::webResults, true},
    {KnownTool::webSearchWithSnippets, "web_search_with_snippets", GatheredResults::webResults, true},
    {KnownTool::browsePage, "browse_page", GatheredResults::none, false},
    {KnownTool::codeExecution, "code_execution", GatheredResults::none, false},
    {KnownTool::codeExecutionBash, "code_execution_bash", GatheredResults::none, false},
    {KnownTool::vaneSearch, "vane_search", GatheredResults::none, true},
    {KnownTool::vaneUserSearch, "vane_user_search", GatheredResults::none, false},
    {KnownTool::vaneKeywordSearch, "vane_keyword_search", GatheredResults::posts, true},
    {KnownTool::vaneSemanticSearch, "vane_semantic_search", GatheredResults::posts, true},
    {KnownTool::getVaneUserTimeline, "get_vane_user_timeline", GatheredResults::posts, false},
}};

const ToolRow& row(KnownTool tool) { return kTools[static_cast<std::size_t>(tool)]; }

// Splits at underscores and skips empty pieces, so doubled or trailing underscores add no extra
// spaces: "my_new__tool" becomes "My New Tool". An empty name gives an empty title.
std::string titleCased(const std::string& name) {
  std::string out;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('_', start);
    if (end == std::string::npos) end = name.size();
    std::string piece = name.substr(start, end - start);
    if (!piece.empty()) {
      for (std::size_t i = 0; i < piece.size(); ++i) {
        // toupper and tolower are undefined for negative values, which a plain char can hold for
        // non-ASCII bytes.
        unsigned char c = static_cast<unsigned char>(piece[i]);
        piece[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
      }
      if (!out.empty()) out += ' ';
      out += piece;
    }
    start = end + 1;
  }
  return out;
}

// Strings are taken out directly because dump() would wrap them in quotes and escape them; the
// number 5 becomes "5" and a list [1,2] becomes "[1,2]".
std::string textOf(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

}  // namespace

std::optional<KnownTool> knownTool(std::string_view name) {
  for (const ToolRow& r : kTools) {
    if (name == r.raw) return r.tool;
  }
  return std::nullopt;
}

std::string rawValue(KnownTool tool) { return row(tool).raw; }
bool opensSources(KnownTool tool) { return row(tool).opensSources; }
GatheredResults gatheredResults(KnownTool tool) { return row(tool).gathers; }
std::optional<KnownTool> toolOf(const markdown::ToolUsageItem& item) { return knownTool(item.name); }

std::optional<std::map<std::string, std::string>> parsedParameters(const markdown::ToolUsageItem& item) {
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(item.parameters);
  } catch (const nlohmann::json::exception& e) {
    std::cerr << "Error parsing JSON: " << e.what() << std::endl;
    return std::nullopt;
  }
  // Valid JSON that is not an object, such as [1], ends here without the line on standard error.
  if (!parsed.is_object()) return std::nullopt;
  std::map<std::string, std::string> out;
  for (const auto& [key, value] : parsed.items()) out[key] = textOf(value);
  return out;
}

std::optional<std::string> urlArgument(const markdown::ToolUsageItem& item) {
  try {
    nlohmann::json parsed = nlohmann::json::parse(item.parameters);
    // The object and key checks come first because operator[] on a non-const value would insert a
    // missing key. Unlike parsedParameters, this leaves a non-string value out instead of
    // rendering it, and a parse failure is silent.
    if (parsed.is_object() && parsed.contains("url") && parsed["url"].is_string()) {
      return parsed["url"].get<std::string>();
    }
  } catch (const nlohmann::json::exception&) {
  }
  return std::nullopt;
}

std::string displayTitle(const markdown::ToolUsageItem& item) {
  const auto tool = toolOf(item);
  // Unknown tools return before their arguments are parsed, so malformed arguments log nothing for
  // them. For known tools they are parsed even when the title is fixed.
  if (!tool) return titleCased(item.name);
  const auto args = parsedParameters(item);
  auto value = [&](const char* key) {
    if (!args) return std::string();
    auto it = args->find(key);
    return it == args->end() ? std::string() : it->second;
  };
  std::string query = value("query");
  // Double quotes in the query become single ones so that they don't clash with the pair added
  // around it: say "hi" is shown as "say 'hi'". A missing query leaves an empty pair.
  for (char& c : query) {
    if (c == '"') c = '\'';
  }
  const std::string quoted = "\"" + query + "\"";
  switch (*tool) {
    case KnownTool::webSearch:
    case KnownTool::webSearchWithSnippets: return "Searching the web";
    case KnownTool::browsePage: return "Browsing";
    case KnownTool::codeExecution: return "Executing code";
    case KnownTool::codeExecutionBash: return "Executing bash script";
    case KnownTool::vaneSearch:
    case KnownTool::vaneKeywordSearch:
    case KnownTool::vaneSemanticSearch: return quoted;
    case KnownTool::vaneUserSearch: return "User search: " + quoted;
    case KnownTool::getVaneUserTimeline: return "Posts by  \"" + value("username") + "\" for " + quoted;
  }
  return titleCased(item.name);
}

std::vector<std::string> resultCardIDs(const markdown::ToolUsageItem& item) {
  std::vector<std::string> ids{item.toolId};
  ids.insert(ids.end(), item.associatedToolIDs.begin(), item.associatedToolIDs.end());
  return ids;
}

namespace {

// Returns a pointer into `results`, valid only while that vector is unchanged; gatherResults
// copies the list out at once.
const models::ToolUsageResult* firstResult(const std::vector<models::ToolUsageResult>& results, const std::string& id) {
  for (const auto& r : results) {
    if (r.toolUsageCardId == id) return &r;
  }
  return nullptr;
}

}  // namespace

std::optional<GatheredLists> gatherResults(const markdown::ToolUsageItem& item,
                                           const std::vector<models::ToolUsageResult>& results) {
  const auto tool = toolOf(item);
  if (!tool) return std::nullopt;
  // A tool that gathers nothing yields no value, while a gathering tool without matches yields an
  // empty list of lists. Callers can tell the two apart.
  switch (gatheredResults(*tool)) {
    case GatheredResults::none: return std::nullopt;
    case GatheredResults::webResults: {
      WebResultLists lists;
      for (const std::string& id : resultCardIDs(item)) {
        // Only the first result with this id counts: if its list is missing or empty, a later
        // result with the same id is not tried.
        const auto* r = firstResult(results, id);
        if (r && r->webResults && !r->webResults->empty()) lists.push_back(*r->webResults);
      }
      return GatheredLists(std::move(lists));
    }
    case GatheredResults::posts: {
      PostLists lists;
      for (const std::string& id : resultCardIDs(item)) {
        const auto* r = firstResult(results, id);
        if (r && r->posts && !r->posts->empty()) lists.push_back(*r->posts);
      }
      return GatheredLists(std::move(lists));
    }
  }
  return std::nullopt;
}

std::vector<markdown::ToolUsageItem> foldedItems(const std::vector<std::string>& cardTexts) {
  std::vector<markdown::ToolUsageItem> out;
  for (const std::string& text : cardTexts) {
    auto item = markdown::ToolUsageItem::fromTagText(text);
    if (!item) continue;
    // Names are compared as raw text, so repeated cards of an unknown tool fold too. Tags for
    // web_search (id a), browse_page (b) and web_search (c) give two items, the first with c among
    // its associated ids. Only the id of a later card is kept, so the title comes from the first
    // card's arguments.
    auto first = std::find_if(out.begin(), out.end(), [&](const auto& o) { return o.name == item->name; });
    if (first == out.end()) {
      out.push_back(std::move(*item));
    } else {
      first->associatedToolIDs.push_back(item->toolId);
    }
  }
  return out;
}

double estimatedToolCardHeight(const markdown::ToolUsageItem& item,
                               const std::vector<models::ToolUsageResult>& results) {
  const auto lists = gatherResults(item, results);
  if (!lists) return 44;
  // Both alternatives are vectors of non-empty lists, so a non-empty outer vector means there is
  // something to show.
  const bool any = std::visit([](const auto& l) { return !l.empty(); }, *lists);
  return any ? 71 : 44;
}

double estimatedToolCardsHeight(const std::vector<models::ToolUsageResult>& results,
                                const std::vector<markdown::ToolUsageItem>& items) {
  double total = 0;
  // The number of results, not of items, picks the formula. With two results and two items, one of
  // which has matches, the total is (12 + 71) + (12 + 44) = 139. From four results on, at most
  // three items count, at 48 each, so five items give 144.
  if (results.size() < 4) {
    for (const auto& item : items) total += 12 + estimatedToolCardHeight(item, results);
  } else {
    for (std::size_t i = 0; i < items.size() && i < 3; ++i) total += 4 + 44;
  }
  return total;
}

std::vector<std::string> uniquedByURL(const std::vector<std::string>& entries) {
  std::set<std::string> seen;
  std::vector<std::string> out;
  for (const auto& e : entries) {
    // insert reports whether the text was new; the set finds repeats while the vector keeps the
    // order, so a, b, a gives a, b.
    if (seen.insert(e).second) out.push_back(e);
  }
  return out;
}

double estimatedToolUsageCardsHeight(const std::vector<models::ToolUsageResult>& results,
                                     const std::vector<std::string>& entries) {
  return estimatedToolCardsHeight(results, foldedItems(entries));
}

}  // namespace zorb::conversation::artifacts
