/*
 * Builds the sections of a reply's feedback menu. The items come from a dynamic config value, or
 * from the built-in list when the caller falls back to it. Both kinds go through the same last
 * step: entries that do not fit the reply are filtered out, then the rest are cut into sections at
 * the divider entries. Each resulting action carries its own copy of the item and the selection
 * handler.
 */
#include "app/models/negative_feedback_menu.h"

#include <algorithm>

#include "app/models/json_records.h"
#include "platform/foundation/json_coding.h"

namespace zorb::models {

using Item = NegativeFeedbackItem;

const std::vector<Item>& Item::defaults() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid and callers need not copy the list.
  static const std::vector<Item> items{
      {"Wanted something else", "arrow.clockwise", Action::regenerate, When::all},
      {"Incorrect answer", "xmark.circle", Action::none, When::all},
      {"Biased answer", "scalemass", Action::none, When::all},
      {"Bad style/tone", "text.justify.left", Action::none, When::all},
      {"_divider_", "", Action::none, When::all},
      {"Wanted image", "wand.and.stars", Action::regenerate_with_image, When::no_image},
      {"Didn't want image", "rectangle.slash", Action::regenerate_without_image, When::has_image},
      {"Wanted search", "magnifyingglass", Action::regenerate_with_search, When::no_search_results},
      {"Didn't want search", "minus.magnifyingglass", Action::regenerate_without_search,
       When::has_search_results},
      {"Bad search results", "exclamationmark.magnifyingglass", Action::none,
       When::has_search_results},
      {"_divider_", "", Action::none, When::all},
      {"Tell us more", "bubble", Action::open_feedback_composer, When::all},
  };
  return items;
}

Item Item::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  Item item;
  // All four keys are read as required, so even a divider entry in a config has to carry an icon,
  // an action and a condition.
  item.text = d.require<std::string>("text");
  item.icon = d.require<std::string>("icon");
  item.action = d.require<Action>("action");
  item.when = d.require<When>("when");
  return item;
}

void Item::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("text", text);
  e.set("icon", icon);
  e.set("action", action);
  e.set("when", when);
}

void Item::hashInto(Hasher& h) const {
  // These are the fields equality compares, so equal items hash alike. A field added to the struct
  // joins the defaulted equality by itself but has to be added here by hand.
  h.combine(text);
  h.combine(icon);
  h.combine(foundation::rawValueOf(action));
  h.combine(foundation::rawValueOf(when));
}

NegativeFeedbackMenu NegativeFeedbackMenu::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  return NegativeFeedbackMenu{d.require<std::vector<Item>>("items")};
}

void NegativeFeedbackMenu::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("items", items);
}

std::optional<NegativeFeedbackMenu> NegativeFeedbackMenu::fromDynamicConfig(const Json& value,
                                                                            const ModelLogger& log) {
  return readDynamicConfig<NegativeFeedbackMenu>(
      value,
      {.invalidObjectPrefix = "Invalid NegativeFeedbackMenu JSON object: ",
       .decodeFailurePrefix = "Couldn't create negative feedback menu: ",
       .decodeFailureLevel = kLogWarning},
      log);
}

std::vector<FeedbackMenuSection> negativeFeedbackMenuElements(
    const std::vector<Item>& items, bool hasImage, bool hasSearchResults,
    const std::function<void(const Item&)>& onSelect) {
  using When = Item::When;
  std::vector<Item> kept;
  for (const auto& item : items) {
    // Each test drops the condition opposite to the reply's state, so items marked for all replies
    // pass both. With an image and no search results, the defaults keep "Didn't want image" and
    // "Wanted search" and lose the other four conditional entries, which gives sections of 4, 2
    // and 1 actions.
    if (item.when == (hasImage ? When::no_image : When::has_image)) continue;
    if (item.when == (hasSearchResults ? When::no_search_results : When::has_search_results)) continue;
    kept.push_back(item);
  }
  std::vector<FeedbackMenuSection> sections;
  FeedbackMenuSection group;
  auto close = [&] {
    // Skipping an empty group means that leading, trailing or adjacent dividers, or a group whose
    // items were all filtered out, leave no blank section.
    if (!group.actions.empty()) sections.push_back(std::move(group));
    // The group was moved from when it was pushed, so it is reset to a known empty state before it
    // is filled again.
    group = FeedbackMenuSection{};
  };
  for (const auto& item : kept) {
    if (item.text == "_divider_") {
      close();
      continue;
    }
    // The handler and the item are captured by value because the action can be chosen long after
    // the local list and the caller's arguments are gone.
    group.actions.push_back(FeedbackMenuAction{item.text, item.icon, [onSelect, item] {
                                                 // Calling an empty std::function throws, so a menu
                                                 // built without a handler ignores the choice.
                                                 if (onSelect) onSelect(item);
                                               }});
  }
  // No divider has to follow the last group, so it is closed here or its actions would be lost.
  close();
  return sections;
}

}  // namespace zorb::models
