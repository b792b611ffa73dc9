// The generated images of a reply: the voice-mode notice when voice mode
// cut them off, otherwise the grid in the images' order, faded in, and fed
// the store's later video links and kicked-off requests of the message.
#include "app/conversation/cells/zorb_message_cell.h"

#include <algorithm>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/cells/remove_cell_view.h"
#include "app/conversation/cells/reply/zorb_generated_images_view.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

// Fills the body slot with the reply's generated images, or with a notice for certain replies
// finished by a switch to voice mode. A grid already in the slot is kept and just given the sorted
// images. A new grid also gets its options, aspect ratio, fade-in and two subscriptions to the
// conversation store's channels. Their callbacks hold the cell, the store and the grid weakly and
// do nothing once one of them is gone.
void ZorbMessageCell::imagesStep() {
  const auto& images = message_->generatedImages;
  if (message_->finishedDueToSwitchToVoice) {
    using State = models::Message::State::Case;
    const bool ended = message_->state.is(State::failed) || message_->state.is(State::finished);
    const bool unfinishedImage = std::any_of(images.begin(), images.end(), [](const models::GeneratedImage& i) {
      return i.progress && *i.progress < 1;
    });
    if (!(ended && unfinishedImage)) {
      replaceContent(std::make_shared<ZorbImageGenerationVoiceModeErrorView>());
      return;
    }
  }
  std::vector<std::size_t> order(images.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Positions are sorted, not the images, so message_ keeps its own order. Images with indexes 2,
  // 0, 1 give the positions 1, 2, 0.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (images[a].index && images[b].index) return *images[a].index < *images[b].index;
    return a < b;
  });
  std::vector<models::GeneratedImage> ordered;
  for (std::size_t i : order) ordered.push_back(images[i]);

  auto* existing = dynamic_cast<ZorbGeneratedImagesGridView*>(contentView_.get());
  // The gates and the starting ratio are read just for a new grid; a change in a gate does not
  // reach one that is already standing.
  if (!existing) {
    ZorbGeneratedImagesGridView::Options options{
        .ios_use_lumora_model_override = gate("ios_use_lumora_model_override"),
        .ios_video_button_on_chat_generated_image = gate("ios_video_button_on_chat_generated_image"),
        .isSkerrin = message_->isSkerrin,
        .imageLoader = services_.imageLoader};
    std::optional<double> ratio = message_->imageGenerationTargetAspectRatio;
    // A null chat for a companion skips both the search for a ratio in earlier messages and the
    // subscriptions below.
    auto chat = companion_ ? nullptr : chatViewModel();
    if (chat) {
      const auto messages = chat->conversationsManager()->list().selectedConversation().messages;
      auto it = std::find_if(messages.begin(), messages.end(),
                             [&](const models::Message& m) { return m.localID == message_->localID; });
      if (it != messages.end()) {
        const auto i = static_cast<std::size_t>(it - messages.begin());
        // Attachments on the message directly before this one switch the override off, whatever
        // its gate says.
        if (i >= 1 && !messages[i - 1].messageAttachments.empty()) options.ios_use_lumora_model_override = false;
        // Without a ratio of its own, the reply borrows that of the message two places back, if
        // the assistant sent it. In a transcript of reply, prompt, reply, the last has i = 2 and
        // reads message 0. If that gives nothing either, 2/3 is used.
        if (!ratio && i >= 2 && messages[i - 2].sender == models::Sender::zorb) {
          ratio = messages[i - 2].imageGenerationTargetAspectRatio;
        }
      }
    }
    auto grid = std::make_shared<ZorbGeneratedImagesGridView>(message_->responseID, ordered, ratio.value_or(2.0 / 3),
                                                              std::move(options));
    grid->delegate = weakSelf();
    // A cell already in a view hierarchy starts the grid invisible and slightly shrunk, and the
    // step posted for 0.2 seconds later brings it in. A cell not yet placed shows its grid at
    // once.
    if (superview()) {
      grid->setAlpha(0);
      grid->setTransform(ui::AffineTransform::scale(0.97, 0.97));
      std::weak_ptr<ui::View> weakGrid = grid;
      timeline_.post(0.2, [weakGrid] {
        auto g = weakGrid.lock();
        if (!g) return;
        auto apply = [g] {
          g->setAlpha(1);
          g->setTransform(ui::AffineTransform());
        };
        // Checked when the delay is over, since the grid may have left the window by then; it must
        // still end up visible.
        if (ui::Window* w = g->window()) {
          ui::ViewAnimator::make(w->timeline(), *g)->animate(ui::AnimationParameters::springDamping(0.3, 1, 0), apply);
        } else {
          apply();
        }
      });
    }
    if (chat) {
      auto& channels = chat->conversationsManager()->channels();
      const std::string id = message_->localID;
      // The channels below report changes, so links and a request id that the store already holds
      // are read here first.
      if (auto urls = channels.lumoraURLStrings(id); !urls.empty()) grid->updateLumoraMoreURLs(urls);
      if (auto request = channels.lumoraKickedOffRequestID(id)) grid->kickedOffLumoraRequestID = request;
      std::weak_ptr<ZorbMessageCell> weakCell = weakSelf();
      std::weak_ptr<chat::ConversationsManager> weakStore = chat->conversationsManager();
      std::weak_ptr<ZorbGeneratedImagesGridView> weakGrid = grid;
      channels.zorbMessageIDToLumoraURLStringsChanged()
          .sink([weakCell, weakStore, weakGrid, id](const std::string& changed) {
            auto cell = weakCell.lock();
            auto store = weakStore.lock();
            // The signal carries just a message id, so other messages are filtered out and the
            // links are fetched from the store.
            if (!cell || !store || !weakGrid.lock() || changed != id) return;
            auto urls = store->channels().lumoraURLStrings(id);
            if (urls.empty()) return;
            // The grid is updated in a posted step, not inside the store's signal, and both
            // pointers are locked again because either may be gone by then. Layout comes before
            // the announcement, so the cell is arranged with the new links when the resize is
            // heard.
            cell->timeline_.post(0, [weakCell, weakGrid, urls] {
              auto c = weakCell.lock();
              auto g = weakGrid.lock();
              if (!c || !g) return;
              g->updateLumoraMoreURLs(urls);
              c->setNeedsLayout();
              c->layoutIfNeeded();
              c->announceResize();
            });
          })
          .store(cancellables_);
      channels.zorbMessageIDToLumoraKickedOffRequestIDChanged()
          .sink([weakCell, weakStore, weakGrid, id](const std::string& changed) {
            auto cell = weakCell.lock();
            auto store = weakStore.lock();
            auto g = weakGrid.lock();
            if (!cell || !store || !g || changed != id) return;
            // The request id is just stored on the grid; unlike new links, it triggers no layout
            // or resize announcement here.
            if (auto request = store->channels().lumoraKickedOffRequestID(id)) g->kickedOffLumoraRequestID = request;
          })
          .store(cancellables_);
    }
    removeCellView(contentView_);
    contentView_ = grid;
    existing = grid.get();
  }
  // Runs for new and kept grids alike. The ratio passed is the message's own and may be empty,
  // unlike the one with fallbacks given to the constructor.
  existing->update(ordered, message_->imageGenerationTargetAspectRatio);
  addSubview(contentView_);
}

}  // namespace zorb::conversation
