// NegativeFeedbackMenu: the reasons offered under a reply's thumbs-down, from
// the dynamic config "negative_feedback_menu", with built-in defaults. Each
// item has a title, a system symbol name, an action and the replies it is
// offered for; the title "_divider_" separates sections.
//
// Plain values; items compare and hash over all four fields. An action or
// condition text outside the known raw values fails the whole menu.
//
//   auto menu = NegativeFeedbackMenu::fromDynamicConfig(value, log);
//   const auto& items = menu ? menu->items : NegativeFeedbackItem::defaults();
//   auto sections = negativeFeedbackMenuElements(items, hasImage, hasResults, onSelect);
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/models/hasher.h"
#include "app/models/model_logger.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct NegativeFeedbackItem {
  enum class Action {
    none,
    regenerate,
    regenerate_with_image,
    regenerate_without_image,
    regenerate_with_search,
    regenerate_without_search,
    open_feedback_composer,
  };
  enum class When { all, no_image, has_image, no_search_results, has_search_results };

  std::string text;
  std::string icon;
  Action action = Action::none;
  When when = When::all;

  // The twelve built-in entries, in order.
  static const std::vector<NegativeFeedbackItem>& defaults();

  static NegativeFeedbackItem decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

  friend bool operator==(const NegativeFeedbackItem&, const NegativeFeedbackItem&) = default;
  void hashInto(Hasher& h) const;
};

struct NegativeFeedbackMenu {
  std::vector<NegativeFeedbackItem> items;

  static std::optional<NegativeFeedbackMenu> fromDynamicConfig(const foundation::Json& value,
                                                               const ModelLogger& log);

  static NegativeFeedbackMenu decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

// One entry of the thumbs-down menu: title, system symbol, and the handler
// that receives the chosen item.
struct FeedbackMenuAction {
  std::string title;
  std::string systemImage;
  std::function<void()> select;
};

// One inline section of the menu (empty title, shown inline).
struct FeedbackMenuSection {
  std::vector<FeedbackMenuAction> actions;
};

// Filters the items by the reply's image and search results, then groups the
// rest into inline sections at each divider; empty sections are left out.
std::vector<FeedbackMenuSection> negativeFeedbackMenuElements(
    const std::vector<NegativeFeedbackItem>& items, bool hasImage, bool hasSearchResults,
    const std::function<void(const NegativeFeedbackItem&)>& onSelect);

}  // namespace zorb::models

template <>
struct zorb::foundation::RawEnum<zorb::models::NegativeFeedbackItem::Action> {
  using Action = zorb::models::NegativeFeedbackItem::Action;
  static constexpr std::pair<Action, std::string_view> kValues[] = {
      {Action::none, ""},
      {Action::regenerate, "regenerate"},
      {Action::regenerate_with_image, "regenerate_with_image"},
      {Action::regenerate_without_image, "regenerate_without_image"},
      {Action::regenerate_with_search, "regenerate_with_search"},
      {Action::regenerate_without_search, "regenerate_without_search"},
      {Action::open_feedback_composer, "open_feedback_composer"},
  };
};

template <>
struct zorb::foundation::RawEnum<zorb::models::NegativeFeedbackItem::When> {
  using When = zorb::models::NegativeFeedbackItem::When;
  static constexpr std::pair<When, std::string_view> kValues[] = {
      {When::all, ""},
      {When::no_image, "no_image"},
      {When::has_image, "has_image"},
      {When::no_search_results, "no_search_results"},
      {When::has_search_results, "has_search_results"},
  };
};
