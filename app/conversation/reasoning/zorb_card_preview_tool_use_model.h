// ZorbCardPreviewToolUseModel: reveals the tool calls of a function-calling
// reply one by one. Each new version of the reply's tool-use items refreshes
// the items already revealed (a card may gain associated ids) and sends the
// new ones into a pipeline that releases them to `publishedItems` in order,
// at least `duration` (0.5 s) apart; none is dropped.
//
// Also here: the deck geometry of the stacked cards (`toolUseStackStyle`)
// and the reading of tool-use card markup into items, merging cards of one
// tool (`toolUsageItemsOfCards`).
//
// Lives on the main loop it is made with; releases arrive there. Items still
// waiting when the model goes are dropped.
//
//   auto model = ZorbCardPreviewToolUseModel::make(loop);
//   model->appendNewItems(toolUsageItemsOfCards(reply.toolUseCards));
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/markdown/tool_usage_item.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::conversation {

// The items of tool-use card markup texts, in order; a card whose tool name
// equals an earlier item's joins that item (its id added to the item's
// `associatedToolIDs`). Texts that are not tool-use cards are skipped.
std::vector<markdown::ToolUsageItem> toolUsageItemsOfCards(const std::vector<std::string>& cards);

// How row `index` of `count` stacked cards is drawn: the newest
// `autoCollapseCount` at full size; the next two older ones as 17-point
// slivers shifted 4 points down, smaller and fainter; older ones take no
// space. An expanded stack draws every row at full size.
struct ToolUseStackStyle {
  double scale = 1;
  double opacity = 1;
  double offset = 0;
  std::optional<double> heightLimit;
  friend bool operator==(const ToolUseStackStyle&, const ToolUseStackStyle&) = default;
};
ToolUseStackStyle toolUseStackStyle(int index, int count, int autoCollapseCount, bool isExpanded);

class ZorbCardPreviewToolUseModel : public std::enable_shared_from_this<ZorbCardPreviewToolUseModel> {
 public:
  using Item = markdown::ToolUsageItem;
  static std::shared_ptr<ZorbCardPreviewToolUseModel> make(runtime::MainLoop& loop);
  explicit ZorbCardPreviewToolUseModel(runtime::MainLoop& loop);

  double duration = 0.5;
  const std::vector<Item>& items() const { return items_; }
  runtime::CurrentValueSubject<std::vector<Item>> publishedItems{std::vector<Item>{}};
  runtime::PassthroughSubject<Item> addNewItemThrottled;

  // Takes the complete current list: refreshes revealed items, sends the new ones.
  void appendNewItems(const std::vector<Item>& newItems);
  // Shows `items` at once, unpaced (what exists when the view comes on screen).
  void showAtOnce(const std::vector<Item>& items);

 private:
  void setUpPacing();
  void releaseNext();

  runtime::MainLoop& loop_;
  std::vector<Item> items_;
  runtime::CancellableSet cancellables_;
  std::deque<Item> waiting_;
  bool resting_ = false;
};

}  // namespace zorb::conversation
