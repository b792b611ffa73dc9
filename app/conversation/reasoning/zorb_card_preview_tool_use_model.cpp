/*
 * Reads card markup into items, reveals those items one at a time, and computes how each row of
 * the deck is drawn. New items pass through a subject into a queue that a chain of timers empties,
 * while changes to items already revealed are published directly. The style function holds no
 * state and depends on its arguments alone.
 */
#include "app/conversation/reasoning/zorb_card_preview_tool_use_model.h"

#include <algorithm>
#include <chrono>

namespace zorb::conversation {

std::vector<markdown::ToolUsageItem> toolUsageItemsOfCards(const std::vector<std::string>& cards) {
  std::vector<markdown::ToolUsageItem> items;
  for (const auto& card : cards) {
    auto item = markdown::ToolUsageItem::fromTagText(card);
    if (!item) continue;
    auto same = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.name == item->name; });
    if (same != items.end()) {
      // The later card adds its id and nothing else; the earlier item keeps its place and content.
      // Cards for tools A, B, A give two items, with the third card's id added to the first.
      same->associatedToolIDs.push_back(item->toolId);
    } else {
      items.push_back(std::move(*item));
    }
  }
  return items;
}

ToolUseStackStyle toolUseStackStyle(int index, int count, int autoCollapseCount, bool isExpanded) {
  // How far the row lies behind the full-size ones. With 6 cards and 3 kept whole, indexes 3 to 5
  // give 0 or less, index 2 gives 1 (scale 0.95, opacity 0.9), index 1 gives 2 (0.9 and 0.8) and
  // index 0 gives 3, which is hidden.
  const int d = count - index - autoCollapseCount;
  if (isExpanded || d <= 0) return {};
  const int m = std::min(d, 2);
  ToolUseStackStyle style;
  style.scale = std::min(1.0, 1 - 0.05 * m);
  style.opacity = d > 2 ? 0 : std::min(1.0, 1 - 0.1 * m);
  style.offset = d <= 2 ? 4 : 0;
  style.heightLimit = d <= 2 ? 17 : 0;
  return style;
}

std::shared_ptr<ZorbCardPreviewToolUseModel> ZorbCardPreviewToolUseModel::make(runtime::MainLoop& loop) {
  auto model = std::make_shared<ZorbCardPreviewToolUseModel>(loop);
  model->setUpPacing();
  return model;
}

ZorbCardPreviewToolUseModel::ZorbCardPreviewToolUseModel(runtime::MainLoop& loop) : loop_(loop) {}

void ZorbCardPreviewToolUseModel::setUpPacing() {
  std::weak_ptr<ZorbCardPreviewToolUseModel> weak = weak_from_this();
  cancellables_.push_back(addNewItemThrottled.sink([weak](const Item& item) {
    auto m = weak.lock();
    if (!m) return;
    m->waiting_.push_back(item);
    if (!m->resting_) m->releaseNext();
  }));
}

void ZorbCardPreviewToolUseModel::releaseNext() {
  if (waiting_.empty()) {
    resting_ = false;
    return;
  }
  std::vector<Item> next = publishedItems.value();
  next.push_back(std::move(waiting_.front()));
  waiting_.pop_front();
  publishedItems.send(std::move(next));
  resting_ = true;
  std::weak_ptr<ZorbCardPreviewToolUseModel> weak = weak_from_this();
  loop_.asyncAfter(std::chrono::milliseconds(static_cast<long long>(duration * 1000 + 0.5)), [weak] {
    if (auto m = weak.lock()) m->releaseNext();
  });
}

void ZorbCardPreviewToolUseModel::appendNewItems(const std::vector<Item>& newItems) {
  loop_.assertCurrent();
  std::vector<Item> published = publishedItems.value();
  bool refreshed = false;
  const std::size_t known = std::min(items_.size(), newItems.size());
  // Matches by position, so callers must keep earlier items in place and add new ones at the end.
  for (std::size_t i = 0; i < known && i < published.size(); ++i) {
    if (!(published[i] == newItems[i])) {
      published[i] = newItems[i];
      refreshed = true;
    }
  }
  // Must come before the new items are sent: this copy predates them, and publishing it afterwards
  // would erase one that had just been released.
  if (refreshed) publishedItems.send(std::move(published));
  for (std::size_t i = items_.size(); i < newItems.size(); ++i) addNewItemThrottled.send(newItems[i]);
  items_ = newItems;
}

void ZorbCardPreviewToolUseModel::showAtOnce(const std::vector<Item>& items) {
  loop_.assertCurrent();
  // Recorded as taken in, so a later appendNewItems with the same list sends nothing new.
  items_ = items;
  publishedItems.send(items);
}

}  // namespace zorb::conversation
