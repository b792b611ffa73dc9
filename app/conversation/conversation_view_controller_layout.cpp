// The rows' cells, the layout pass, the content height, the windowing pass
// and the rendering of replies before their rows are measured.
#include <algorithm>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/cells/call_cell.h"
#include "app/conversation/cells/user_message_cell.h"
#include "app/conversation/cells/zorb_message_cell_view_model.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/markdown/components/content_loader.h"
#include "app/markdown/renderer_configuration.h"

namespace zorb::conversation {

std::pair<int, int> ConversationViewController::siblings(const models::Message& message) const {
  if (!conversation_) return {1, 0};
  const auto& tree = conversation_->messageTree;
  const auto parent = tree.idToParent().find(message.localID);
  if (parent == tree.idToParent().end()) return {1, 0};
  const auto children = tree.idToChildren().find(parent->second);
  if (children == tree.idToChildren().end()) return {1, 0};
  const auto& ids = children->second;
  const auto at = std::find(ids.begin(), ids.end(), message.localID);
  const int count = static_cast<int>(ids.size());
  return {count, at == ids.end() ? count - 1 : static_cast<int>(at - ids.begin())};
}

std::shared_ptr<MessageCell> ConversationViewController::cellFor(const DisplayItem& row, bool configure) {
  const auto& all = messages();
  const std::string id = row.id(all);
  const std::shared_ptr<MessageCell> registered = cells_.attachedCell(id);
  if (!row.isMessage()) {
    if (registered) {
      if (auto* call = dynamic_cast<CallCell*>(&registered->view())) {
        if (configure) call->setCallGroups(row.callGroups(all));
        return registered;
      }
    }
    auto cell = cells_.dequeue(CallCell::kReuseIdentifier);
    auto* call = cell ? dynamic_cast<CallCell*>(&cell->view()) : nullptr;
    if (!call) return nullptr;
    call->setCallGroups(row.callGroups(all));
    cells_.attach(id, cell);
    return cell;
  }
  const models::Message& message = all[row.index];
  const auto [count, index] = siblings(message);
  const bool companion = companionSelected();
  const bool shared = conversation_ && conversation_->shareLinkID.has_value();
  if (isReply(message)) {
    const std::optional<std::string> companionName =
        chatViewModel_->conversationsManager()->list().selectedCompanionID().value();
    ZorbMessageCellViewModel vm(message, count, companionName, index,
                                !companion && !all.empty() && all.back().localID == message.localID,
                                mainViewModel_->isVoicePresented.value(), shared);
    // A companion's replies have a cell of their own.
    const std::string kind = companion ? CompanionMessageCell::kReuseIdentifier : ZorbMessageCell::kReuseIdentifier;
    if (registered && registered->reuseIdentifier() == kind) {
      if (configure) registered->configure(vm);
      return registered;
    }
    if (registered) cells_.detach(id);
    auto cell = cells_.dequeue(kind);
    if (!cell) return nullptr;
    cell->configure(vm);
    cells_.attach(id, cell);
    return cell;
  }
  bool lastUser = false;
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (it->sender == models::Sender::user) {
      lastUser = it->localID == message.localID;
      break;
    }
  }
  UserMessageCellViewModel vm(message, count, index, lastUser, shared, companion);
  if (registered && registered->reuseIdentifier() == UserMessageCell::kReuseIdentifier) {
    if (configure) registered->configure(vm);
    return registered;
  }
  auto cell = cells_.dequeue(UserMessageCell::kReuseIdentifier);
  if (!cell || cell->reuseIdentifier() != UserMessageCell::kReuseIdentifier) return nullptr;
  cell->configure(vm);
  cells_.attach(id, cell);
  return cell;
}

std::size_t ConversationViewController::firstLoadedIndex() const {
  return displayItems_.size() > loadedItemsCount_ ? displayItems_.size() - loadedItemsCount_ : 0;
}

// ---- Layout pass ----

void ConversationViewController::layoutLoadedItems(const std::unordered_set<std::string>& changedIDs,
                                                   std::optional<double> width, bool reconfigure) {
  if (!conversationId_ || !hasDisplayItems_) return;
  const double w = width ? *width : (isViewLoaded() ? view()->bounds().width() : 0);
  const ui::EdgeInsets& padding = insets_.contentPadding;
  const double contentWidth = w - padding.left - padding.right;
  double y = padding.top;
  const auto& all = messages();
  for (std::size_t i = firstLoadedIndex(); i < displayItems_.size(); ++i) {
    const DisplayItem& row = displayItems_[i];
    bool changed = false;
    if (!changedIDs.empty()) {
      for (const auto& id : row.ids(all)) {
        if (changedIDs.contains(id)) {
          changed = true;
          break;
        }
      }
    }
    const std::string id = row.id(all);
    auto frame = messageLocalIDToFrame_.find(id);
    double h = 0;
    if (!(changed && reconfigure) && frame != messageLocalIDToFrame_.end()) {
      frame->second.origin = {padding.left, y};
      h = frame->second.height();
    } else if (auto cell = cellFor(row, changed && reconfigure)) {
      // Measured where it shows: out of a window a cell's text measures
      // with the reference metric and the default text size, not the
      // window's faces and size, and a long message's bubble would outgrow
      // the frame kept for it, over the rows below. The windowing pass
      // takes off the cells outside the visible band.
      ui::View& v = cell->view();
      if (!v.superview()) scrollView_->addSubview(v.sharedSelf());
      const ui::Size size = v.sizeThatFits({contentWidth, 0});
      messageLocalIDToFrame_[id] = ui::Rect{padding.left, y, size.width, size.height};
      h = size.height;
    }
    y += h;
    if (i + 1 < displayItems_.size()) y += kCellSpacing;
  }
  // Prune the ids of rows that no longer exist. Frames and cells exist only
  // for rows of the loaded range (a reset empties both maps, and the range
  // only grows until the next reset), so the loaded rows' ids are the live
  // ones; a streamed update therefore never walks the whole conversation.
  std::unordered_set<std::string> live;
  live.reserve(displayItems_.size() - firstLoadedIndex());
  for (std::size_t i = firstLoadedIndex(); i < displayItems_.size(); ++i) live.insert(displayItems_[i].id(all));
  cells_.detachAllExcept(live);
  std::erase_if(messageLocalIDToFrame_, [&](const auto& entry) { return !live.contains(entry.first); });
  if (!companionSelected()) y += padding.bottom;
  contentTotalHeight_ = y;
  updateContentSize();
  const bool forSentMessage = scrollsForSentMessage();
  if (forSentMessage || isInitialLoad_) {
    scrollToBottomAfterLayout();
    if (forSentMessage) scrollForSentMessage_ = false;
  }
}

bool ConversationViewController::scrollsForSentMessage() const {
  // A pass run before the sent message's row came through (the selected
  // conversation arrives throttled, and a reply still rendering holds its
  // pass back) leaves the scroll to the pass that lays that row out.
  if (!scrollForSentMessage_) return false;
  return !sentUserMessage_ || companionSelected() || messageLocalIDToFrame_.contains(*sentUserMessage_);
}

std::optional<double> ConversationViewController::sentMessageContentHeight() const {
  if (!sentUserMessage_ || companionSelected()) return std::nullopt;
  const auto frame = messageLocalIDToFrame_.find(*sentUserMessage_);
  if (frame == messageLocalIDToFrame_.end()) return std::nullopt;
  return frame->second.minY() - insets_.contentPadding.top + scrollView_->bounds().height() - insets_.belowSentMessage();
}

void ConversationViewController::scrollToBottomAfterLayout() {
  const auto inset = scrollView_->adjustedContentInset();
  // The bottom, but never past the offset that brings the sent message to
  // the top (or, for a message taller than the screen, its end to the
  // bottom): a reply that came in whole with the message (or grew taller
  // than the screen before this pass) would otherwise carry the message out
  // of sight above, with the transcript at its end and so no jump-down
  // button either.
  double y = bottomOffset();
  if (const auto height = sentMessageContentHeight()) {
    const double visible = scrollView_->bounds().height() - inset.bottom;
    const double top = *height - visible;
    const double end = messageLocalIDToFrame_.at(*sentUserMessage_).maxY() - visible;
    y = std::min(y, std::max({0.0, top, end}));
  }
  const ui::Point target{std::max(0.0, scrollView_->contentSize().width - scrollView_->bounds().width() + inset.right), y};
  // Any glide stops first, so that it does not pull the offset back.
  scrollView_->setContentOffset(scrollView_->contentOffset(), false);
  if (isInitialLoad_) {
    scrollView_->setContentOffset(target);
  } else {
    animate({.duration = 0.3, .timing = ui::Timing::easeOut()}, [this, target] { scrollView_->setContentOffset(target); });
  }
}

void ConversationViewController::updateContentSize() {
  double height = contentTotalHeight_;
  if (const auto sent = sentMessageContentHeight()) height = std::max(contentTotalHeight_, *sent);
  scrollView_->setContentSize({scrollView_->contentSize().width, height});
}

// ---- Windowing pass ----

void ConversationViewController::updateVisibleCells(const std::unordered_set<std::string>* changedIDs,
                                                    bool reconfigure) {
  if (!hasDisplayItems_) return;
  loadedItemsCount_ = std::min(loadedItemsCount_, displayItems_.size());
  const double h = scrollView_->bounds().height();
  const ui::Point offset = scrollView_->contentOffset();
  const ui::Rect band{offset.x, offset.y - h / 2, scrollView_->bounds().width(), 2 * h};
  const long count = static_cast<long>(displayItems_.size());
  if (topLoadedIndex_ < 0 || topLoadedIndex_ >= count || bottomLoadedIndex_ < 0 || bottomLoadedIndex_ >= count) return;
  const auto& all = messages();
  auto frameOf = [&](long i) -> const ui::Rect* {
    const auto it = messageLocalIDToFrame_.find(displayItems_[static_cast<std::size_t>(i)].id(all));
    return it == messageLocalIDToFrame_.end() ? nullptr : &it->second;
  };
  auto meets = [&](const ui::Rect& r) { return r.maxY() >= band.minY() && r.minY() <= band.maxY(); };

  long top = topLoadedIndex_;
  if (const ui::Rect* f = frameOf(top)) {
    // Rows above the loaded range have no frames.
    const long firstLoaded = static_cast<long>(firstLoadedIndex());
    if (f->minY() > band.minY()) {
      for (long i = top - 1; i >= firstLoaded; --i) {
        const ui::Rect* g = frameOf(i);
        if (g && meets(*g)) top = i;
        else if (g && g->maxY() < band.minY()) break;
      }
    } else if (f->maxY() < band.minY()) {
      for (long i = top + 1; i < count; ++i) {
        const ui::Rect* g = frameOf(i);
        if (g && meets(*g)) {
          top = i;
          break;
        }
      }
    }
  }
  long bottom = top;
  if (const ui::Rect* f = frameOf(top)) {
    if (f->minY() > band.maxY()) {
      for (long i = top - 1; i >= static_cast<long>(firstLoadedIndex()); --i) {
        const ui::Rect* g = frameOf(i);
        if (g && meets(*g)) {
          bottom = i;
          break;
        }
      }
    } else if (f->maxY() < band.maxY()) {
      for (long i = top + 1; i < count; ++i) {
        const ui::Rect* g = frameOf(i);
        if (g && meets(*g)) bottom = i;
        else if (g && g->minY() > band.maxY()) break;
      }
    }
  }
  // Detach every registered cell outside the window. Cells exist only for
  // rows of the loaded range, so this is the detaching of the rows above
  // and below the window, without walking rows that have no cell.
  std::unordered_set<std::string> window;
  for (long i = top; i <= bottom; ++i) window.insert(displayItems_[static_cast<std::size_t>(i)].id(all));
  cells_.detachAllExcept(window);
  topLoadedIndex_ = top;
  bottomLoadedIndex_ = bottom;
  std::vector<const models::Message*> evicted;

  for (long i = top; i <= bottom; ++i) {
    const DisplayItem& row = displayItems_[static_cast<std::size_t>(i)];
    bool configure = false;
    if (changedIDs && reconfigure) {
      for (const auto& id : row.ids(all)) {
        if (changedIDs->contains(id)) {
          configure = true;
          break;
        }
      }
    }
    // A reply whose render the content loader's bounded cache let go is
    // rendered again before its cell is configured: it comes back when that
    // render is in, never as an empty cell.
    if (row.isMessage()) {
      const models::Message& m = all[row.index];
      if (isReply(m) && !cells_.attached().contains(m.localID) &&
          !chatViewModel_->newContentLoader()->cached(m.localID, m.message)) {
        if (rerendering_.insert(m.localID).second) evicted.push_back(&m);
        continue;
      }
    }
    auto cell = cellFor(row, configure);
    const ui::Rect* frame = frameOf(i);
    if (!cell || !frame) continue;
    ui::View& v = cell->view();
    if (!v.superview()) scrollView_->addSubview(v.sharedSelf());
    if (v.bounds().size != frame->size) v.setBounds({v.bounds().origin, frame->size});
    v.setCenter({frame->midX(), frame->midY()});
  }
  if (!evicted.empty()) {
    std::vector<std::string> ids;
    for (const models::Message* m : evicted) ids.push_back(m->localID);
    std::weak_ptr<ConversationViewController> weak =
        std::static_pointer_cast<ConversationViewController>(shared_from_this());
    parseMarkdownAndLoadCells(evicted, [weak, ids] {
      if (auto self = weak.lock()) {
        for (const auto& id : ids) self->rerendering_.erase(id);
      }
    });
  }
}

// ---- Rendering ----

void ConversationViewController::parseMarkdownAndLoadCells(const std::vector<const models::Message*>& toCompute,
                                                           std::function<void()> then) {
  std::weak_ptr<ConversationViewController> weak = std::static_pointer_cast<ConversationViewController>(shared_from_this());
  std::vector<std::string> ids;
  ids.reserve(toCompute.size());
  for (const models::Message* m : toCompute) ids.push_back(m->localID);
  auto& loader = chatViewModel_->newContentLoader();
  std::vector<const models::Message*> pending;
  for (const models::Message* m : toCompute) {
    if (!isReply(*m)) continue;
    if (loader->cacheEntryCount() > 0 && loader->cached(m->localID, m->message)) continue;
    pending.push_back(m);
  }
  ++rendersRequested_;
  if (pending.empty()) {
    loop_.post([weak, ids = std::move(ids), then = std::move(then)] {
      if (auto self = weak.lock()) self->postParse(ids, then);
    });
    return;
  }
  // Every render reports back; the last one queues the post-parse step.
  auto remaining = std::make_shared<std::size_t>(pending.size());
  auto shared = std::make_shared<std::vector<std::string>>(std::move(ids));
  const bool companion = companionSelected();
  for (const models::Message* m : pending) {
    loader->load(m->message, companion, markdown::RendererConfiguration::shared(), false, m->localID,
                 [weak, remaining, shared, then, loop = &loop_] {
                   if (--*remaining > 0) return;
                   loop->post([weak, shared, then] {
                     if (auto self = weak.lock()) self->postParse(*shared, then);
                   });
                 });
  }
}

void ConversationViewController::postParse(const std::vector<std::string>& idList, const std::function<void()>& then) {
  const std::unordered_set<std::string> ids(idList.begin(), idList.end());
  const double previousHeight = scrollView_->contentSize().height;
  ui::ViewAnimator::performWithoutAnimation([&] {
    layoutLoadedItems(ids, std::nullopt, true);
    updateVisibleCells(&ids, true);
  });
  const bool forSentMessage = scrollsForSentMessage();
  if (forSentMessage || isInitialLoad_) {
    scrollToBottomAfterLayout();
    if (forSentMessage) scrollForSentMessage_ = false;
  } else {
    contentHeightDidChange(previousHeight);
  }
  if (isInitialLoad_) {
    revealCellsAfterInitialLoad();
    isInitialLoad_ = false;
  }
  if (switchedMessage_) {
    const auto frame = messageLocalIDToFrame_.find(*switchedMessage_);
    if (frame != messageLocalIDToFrame_.end()) {
      double toolbar = 0;
      if (toolbar_) {
        if (auto size = toolbar_->toolbarContentSize.value()) toolbar = size->height;
      }
      double y = frame->second.maxY() + kCellSpacing + insets_.contentPadding.bottom -
                 (scrollView_->bounds().height() - toolbar);
      y = std::clamp(y, 0.0,
                     std::max(0.0, scrollView_->adjustedContentInset().bottom + scrollView_->contentSize().height -
                                       scrollView_->bounds().height()));
      setOffsetY(y);
    }
    switchedMessage_.reset();
  }
  if (then) then();
  if (onLayoutFinished) onLayoutFinished();
}

void ConversationViewController::prefetchPageAbove(std::size_t loadedCount) {
  const long count = static_cast<long>(displayItems_.size());
  const long n = static_cast<long>(pageExtent(displayItems_, messages(), count - 1 - static_cast<long>(loadedCount), false));
  const long first = count - static_cast<long>(loadedCount) - n;
  const long last = count - static_cast<long>(loadedCount) - 1;
  if (first < 0 || first >= last) return;
  auto& loader = chatViewModel_->newContentLoader();
  const bool companion = companionSelected();
  for (long i = first; i <= last; ++i) {
    const DisplayItem& row = displayItems_[static_cast<std::size_t>(i)];
    if (!row.isMessage()) continue;
    const models::Message& m = messages()[row.index];
    if (!isReply(m) || loader->cached(m.localID, m.message)) continue;
    loader->load(m.message, companion, markdown::RendererConfiguration::shared(), false, m.localID);
  }
}

}  // namespace zorb::conversation
