// ZorbSourcesView: the sources row under a reply: a "Sources" capsule for
// its web results and a "Posts" capsule for its social-network posts, each
// with its count (repeats of an address or post id counted once) and up to
// three icons (site favicons, author pictures). A tap records the event and
// asks the conversation store to open the sources sheet on that tab, with
// both lists.
//
// Main loop only. The view keeps the chat view model it is made with.
//
//   auto sources = std::make_shared<ZorbSourcesView>(chat, {.loader = images, .faviconOrigin = "https://icons.example"});
//   sources->configure(reply.vanePosts, reply.webResults);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/conversation/cells/reply/source_count_button.h"
#include "app/models/post.h"
#include "app/models/web_search_result.h"
#include "platform/ui/views/view.h"

namespace zorb::chat {
class ChatViewModel;
}

namespace zorb::conversation {

class ZorbSourcesView : public ui::View {
 public:
  struct Services {
    // The app's image loader; none leaves the icons empty.
    std::shared_ptr<image::ImageLoader> loader;
    // Scheme and host of the favicon service ("https://icons.example").
    std::string faviconOrigin;
  };

  ZorbSourcesView(std::shared_ptr<chat::ChatViewModel> chatViewModel, Services services);
  std::string className() const override { return "ZorbSourcesView"; }

  const std::vector<models::Post>& vanePosts() const { return vanePosts_; }
  const std::vector<models::WebSearchResult>& webResults() const { return webResults_; }
  const std::shared_ptr<SourceCountButton> sourcesButton;
  const std::shared_ptr<SourceCountButton> postsButton;
  static constexpr double kGap = 9;

  // Takes the reply's posts and web results (repeats dropped), shows the
  // capsules that have entries and their first three icons.
  void configure(const std::vector<models::Post>& posts, const std::vector<models::WebSearchResult>& results);
  void openWebResults();
  void openPosts();

  // The favicon address of a page: the page URL percent-encoded as the
  // `url` query value, so its own "&" or "#" stay part of it.
  std::string faviconURL(const std::string& pageURL) const;

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  void open(int segment);

  std::shared_ptr<chat::ChatViewModel> chatViewModel_;
  Services services_;
  std::vector<models::Post> vanePosts_;
  std::vector<models::WebSearchResult> webResults_;
};

}  // namespace zorb::conversation
