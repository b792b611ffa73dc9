/*
 * Turns a reply's posts and web results into two lists without repeats, which feed both the
 * capsule buttons and the sheet they open. Each configure replaces the lists and refreshes
 * visibility, counts and icons. A tap goes through open, which sends both lists to the store's
 * channel with the index of the tab to select. Measuring and layout skip hidden capsules, so a
 * lone one sits at the left edge.
 */
#include "app/conversation/cells/reply/zorb_sources_view.h"

#include <algorithm>
#include <set>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/uuid.h"

namespace zorb::conversation {

namespace {

// The first three distinct addresses, in order.
std::vector<std::string> firstThreeDistinct(const std::vector<std::string>& addresses) {
  // The linear search stays cheap because `out` holds at most three entries. For a, a, b, c, d the
  // result is a, b, c.
  std::vector<std::string> out;
  for (const auto& a : addresses) {
    if (std::find(out.begin(), out.end(), a) != out.end()) continue;
    out.push_back(a);
    if (out.size() == 3) break;
  }
  return out;
}

// Cuts the marker wherever it occurs, not just at the end: "p_normal.jpg" becomes "p.jpg". The
// search resumes at the cut, so an address without the marker comes back unchanged.
std::string withoutNormal(std::string address) {
  for (auto at = address.find("_normal"); at != std::string::npos; at = address.find("_normal", at)) {
    address.erase(at, 7);
  }
  return address;
}

}  // namespace

ZorbSourcesView::ZorbSourcesView(std::shared_ptr<chat::ChatViewModel> chatViewModel, Services services)
    : sourcesButton(std::make_shared<SourceCountButton>(services.loader)),
      postsButton(std::make_shared<SourceCountButton>(services.loader)),
      chatViewModel_(std::move(chatViewModel)),
      services_(std::move(services)) {
  sourcesButton->title = "Sources";
  postsButton->title = "Posts";
  sourcesButton->updateLabel();
  postsButton->updateLabel();
  sourcesButton->tapHandler = [this] { openWebResults(); };
  postsButton->tapHandler = [this] { openPosts(); };
  // Both capsules stay hidden until configure brings entries for them.
  sourcesButton->setHidden(true);
  postsButton->setHidden(true);
  addSubview(sourcesButton);
  addSubview(postsButton);
}

// The origin is joined as it stands and the path begins with a slash, so the origin should not end
// with one.
std::string ZorbSourcesView::faviconURL(const std::string& pageURL) const {
  return services_.faviconOrigin + "/faviconV2?client=SOCIAL&type=FAVICON&fallback_opts=TYPE,SIZE,URL&url=" +
         foundation::percentEncode(pageURL, foundation::UrlCharacterSet::unreserved()) + "&size=256";
}

// Keeps the first entry for a repeated id or address and preserves the incoming order, so
// addresses a, b, a give a count of 2.
void ZorbSourcesView::configure(const std::vector<models::Post>& posts,
                                const std::vector<models::WebSearchResult>& results) {
  vanePosts_.clear();
  std::set<std::string> seen;
  for (const auto& p : posts) {
    if (seen.insert(p.postId).second) vanePosts_.push_back(p);
  }
  webResults_.clear();
  // The set is shared by both loops; left full, it would drop a result whose address equals a post
  // id.
  seen.clear();
  for (const auto& r : results) {
    if (seen.insert(r.url).second) webResults_.push_back(r);
  }
  // Testing the incoming lists is enough, since the first entry of a non-empty list is always
  // kept. A capsule being hidden keeps its old count and icons until it is next shown.
  sourcesButton->setHidden(results.empty());
  postsButton->setHidden(posts.empty());
  if (!results.empty()) {
    sourcesButton->count = static_cast<int>(webResults_.size());
    sourcesButton->updateLabel();
    std::vector<std::string> icons;
    for (const auto& r : webResults_) icons.push_back(faviconURL(r.url));
    // These addresses are already distinct, so the helper just limits them to three. For the posts
    // below it also merges the pictures of an author who appears more than once.
    sourcesButton->setIconURLs(firstThreeDistinct(icons));
  }
  if (!posts.empty()) {
    postsButton->count = static_cast<int>(vanePosts_.size());
    postsButton->updateLabel();
    std::vector<std::string> icons;
    for (const auto& p : vanePosts_) icons.push_back(withoutNormal(p.profileImageUrl));
    postsButton->setIconURLs(firstThreeDistinct(icons));
  }
  setNeedsLayout();
}

void ZorbSourcesView::openWebResults() { open(0); }
void ZorbSourcesView::openPosts() { open(1); }

// Segment 0 is the web results and 1 the posts. Without a chat view model neither the event nor
// the request is sent.
void ZorbSourcesView::open(int segment) {
  if (!chatViewModel_) return;
  chatViewModel_->host().logEvent(segment == 0 ? "chat_web_results_opened" : "chat_vaneposts_opened", nullptr,
                                  telemetry::allTrackers());
  // A new id is drawn on every call, so opening the same lists twice makes two distinct requests.
  chatViewModel_->conversationsManager()->channels().askToOpenSources({.id = foundation::Uuid::random().uuidString(),
                                                                     .webResults = webResults_,
                                                                     .posts = vanePosts_,
                                                                     .selectedSegment = segment,
                                                                     .isCollapsible = false});
}

ui::Size ZorbSourcesView::sizeThatFits(ui::Size size) const {
  double width = 0;
  double height = 0;
  int visible = 0;
  for (const auto& b : {sourcesButton, postsButton}) {
    if (b->isHidden()) continue;
    const ui::Size s = b->sizeThatFits(size);
    width += s.width;
    height = std::max(height, s.height);
    ++visible;
  }
  // The gap counts only between two shown capsules: widths 100 and 80 give 189, cut to the
  // proposed width if that is smaller. With both hidden the size is zero.
  if (visible == 2) width += kGap;
  return {std::min(width, size.width), height};
}

void ZorbSourcesView::layoutSubviews() {
  View::layoutSubviews();
  // Stays 0 when the sources capsule is hidden, which moves the posts capsule to the left edge.
  double x = 0;
  if (!sourcesButton->isHidden()) {
    const ui::Size s = sourcesButton->sizeThatFits(bounds().size);
    sourcesButton->setFrame({0, 0, s.width, s.height});
    x = s.width + kGap;
  }
  if (!postsButton->isHidden()) {
    const ui::Size s = postsButton->sizeThatFits(bounds().size);
    postsButton->setFrame({x, 0, s.width, s.height});
  }
}

}  // namespace zorb::conversation
