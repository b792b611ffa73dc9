/*
 * Shows the user's shared conversations and lets them be opened or unshared. One SharedLinksModel,
 * held in the component's state, is shared by the page's closures and by coroutines started on the
 * services' loop; a task changes the model and calls redraw, which bumps a counter and rebuilds
 * the page. Loading starts when the page appears: a page of links and then the titles of their
 * conversations are fetched and joined into rows. Unsharing goes from the pill through a
 * confirmation alert to the backend, and the row leaves the list only once that call has
 * succeeded.
 */
#include "app/shell/settings/shared_links_view.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

#include "api/backend/backend_error.h"
#include "app/shell/settings/settings_page.h"
#include "app/ui/button_view.h"
#include "app/ui/card_view.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell::settings {

namespace {

using namespace ui::nodes;

// The page's state, shared by its closures and tasks; a redraw follows
// every change.
struct SharedLinksModel {
  std::vector<SharedLinkRow> rows;
  bool isLoading = false;
  std::optional<std::string> nextPageToken;
  std::optional<std::string> error;
  // A copy of the row and not an index, so the alert keeps its target if the rows are reloaded
  // while it is open.
  std::optional<SharedLinkRow> deleteTarget;
  bool showDeleteConfirm = false;
  // Ids of rows whose unshare call is in flight. This set turns the pill into a spinner, while
  // removingIDs blurs and shrinks the row; being sets, they allow several rows to be in progress
  // at once.
  std::set<std::string> deletingIDs;
  std::set<std::string> removingIDs;
  std::function<void()> changed;

  void redraw() {
    if (changed) changed();
  }
};

using LinksServices = std::shared_ptr<const SharedLinksServices>;
using LinksModel = std::shared_ptr<SharedLinksModel>;

void recordSharedLinksEvent(const SharedLinksServices& s, const std::string& name, foundation::Json properties = foundation::Json::object()) {
  if (s.event) s.event(name, properties);
}

// Trims asterisks at both ends and keeps those inside. For "**Trip plan**" the first other
// character is at 2 and the last at 10, so substr(2, 9) gives "Trip plan"; a title of asterisks
// alone becomes empty.
std::string stripAsterisks(const std::string& title) {
  const auto first = title.find_first_not_of('*');
  if (first == std::string::npos) return "";
  return title.substr(first, title.find_last_not_of('*') - first + 1);
}

// With reset it fetches the first page and replaces the rows; without, it continues from
// nextPageToken and appends. The pointers are taken by value so that the services and the model
// stay alive across each suspension.
runtime::Task<void> loadLinks(LinksServices s, LinksModel m, bool reset) {
  if (m->isLoading) co_return;
  auto backend = s->backend ? s->backend() : nullptr;
  if (!backend) co_return;
  // Set after the backend check but before the first co_await: the early returns above must not
  // leave it on, and each exit below clears it, or no later load could start.
  m->isLoading = true;
  m->error.reset();  // a new attempt clears the last failure
  m->redraw();
  std::optional<std::string> token = reset ? std::nullopt : m->nextPageToken;
  auto page = co_await backend->sharing().listShareLinks(50, token, false);
  if (!page) {
    m->error = backend::readableDescription(page.error());
    m->isLoading = false;
    m->redraw();
    co_return;
  }
  std::vector<std::string> ids;
  for (const auto& link : page->shareLinks) {
    if (!link.conversationID.empty()) ids.push_back(link.conversationID);
  }
  // std::unique drops only neighbouring duplicates, hence the sort: b, a, b becomes a, b, b and
  // then a, b. Two links to one conversation need its title only once.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  auto titles = co_await backend->conversations().getConversationsBatch(std::move(ids));
  // A failure here discards the links just fetched, but rows and nextPageToken are still
  // unchanged, so another Load More asks for the same page.
  if (!titles) {
    m->error = backend::readableDescription(titles.error());
    m->isLoading = false;
    m->redraw();
    co_return;
  }
  auto rows = sharedLinkRows(page->shareLinks, titles.value());
  // An empty token is stored as none, because the Load More button appears whenever a token is
  // present.
  m->nextPageToken = page->nextPageToken && !page->nextPageToken->empty() ? page->nextPageToken : std::nullopt;
  if (reset) {
    m->rows = std::move(rows);
  } else {
    m->rows.insert(m->rows.end(), rows.begin(), rows.end());
  }
  m->isLoading = false;
  m->redraw();
}

runtime::Task<void> unshare(LinksServices s, LinksModel m, SharedLinkRow row) {
  auto backend = s->backend ? s->backend() : nullptr;
  if (!backend) co_return;
  m->error.reset();
  m->deletingIDs.insert(row.id);
  m->removingIDs.insert(row.id);
  m->redraw();
  auto done = co_await backend->sharing().deleteShareLink(row.id);
  if (done) {
    recordSharedLinksEvent(*s, "share_link_management_unshared");
    // Matched by id, as the rows may have been replaced during the wait. row is this coroutine's
    // own copy, so erasing the listed one does not affect the comparison.
    std::erase_if(m->rows, [&](const SharedLinkRow& r) { return r.id == row.id; });
  } else {
    m->error = backend::readableDescription(done.error());
  }
  // Cleared on success and failure alike; otherwise a row that could not be unshared would keep
  // its spinner and blur.
  m->deletingIDs.erase(row.id);
  m->removingIDs.erase(row.id);
  m->redraw();
}

runtime::Task<void> openConversation(LinksServices s, std::string conversationID) {
  if (s->openConversation) co_await s->openConversation(conversationID);
  recordSharedLinksEvent(*s, "share_link_management_opened", {{"share_link_conversation_id", conversationID}});
}

void startLinksTask(const SharedLinksServices& s, runtime::Task<void> work) {
  // Without a loop nothing is spawned. A spawned task is detached, so closing the page does not
  // cancel it; its shared pointers keep the services and the model alive until it ends.
  if (s.loop) runtime::spawnDetached(*s.loop, std::move(work));
}

ui::Node linkRow(LinksServices s, LinksModel m, const SharedLinkRow& row, std::function<void()> dismiss) {
  const bool deleting = m->deletingIDs.contains(row.id);
  const bool removing = m->removingIDs.contains(row.id);
  const auto secondary = ui::Color::system(ui::SystemColor::secondaryLabel);
  ui::Node pill = appui::ButtonView(
      [m, row] {
        m->deleteTarget = row;
        m->showDeleteConfirm = true;
        m->redraw();
      },
      [deleting](bool pressed) {
        // The label stays in the stack at zero opacity while deleting, so the pill keeps its width
        // under the spinner.
        std::vector<ui::Node> layers = {Text("Unshare")
                                            .font(ui::Font::preferred(ui::TextStyle::subheadline).withWeight(ui::FontWeight::semibold))
                                            .foregroundColor(ui::Color::system(ui::SystemColor::label))
                                            .opacity(deleting ? 0 : 1)};
        if (deleting) layers.push_back(ProgressView().tint(ui::Color::system(ui::SystemColor::label)));
        return appui::CardView(24, false, ui::Color::system(ui::SystemColor::tertiarySystemFill),
                               ZStack(std::move(layers)).padding(ui::EdgeInsets{10, 16, 10, 16}))
            .opacity(pressed ? 0.5 : 1)
            .scaleEffect(pressed ? 0.98 : 1);
      }).accessibilityIdentifier("shared.unshare:" + row.id);
  ui::Node info = VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 8},
                         {Text(stripAsterisks(row.title))
                              .font(ui::Font::preferred(ui::TextStyle::body).withWeight(ui::FontWeight::semibold))
                              .lineLimit(2),
                          HStack({.spacing = 4},
                                 {ImageNode(ui::Image::named("zorb-eye", {14, 10})).resizable().aspectRatio(std::nullopt).frame(14, 10),
                                  Text(sharedLinkViewCount(row.viewCount)).font(ui::Font::preferred(ui::TextStyle::subheadline)),
                                  Spacer()})
                              .foregroundColor(secondary)});
  const std::string conversationID = row.conversationID;
  ui::Node tappable = Button(info.maxWidth(1e300, ui::Alignment::leading()).background(ui::Color::gray(1, 0.01)),
                             [s, conversationID, dismiss] {
                               if (dismiss) dismiss();
                               startLinksTask(*s, openConversation(s, conversationID));
                             })
                          .buttonStyle(appui::PlainButtonStyle());
  return HStack({.spacing = 8}, {tappable, pill})
      .blur(removing ? 6 : 0)
      .opacity(removing ? 0.75 : 1)
      .scaleEffect(removing ? 0.96 : 1)
      .padding(16)
      .accessibilityIdentifier("shared.row:" + row.id);
}

}  // namespace

std::vector<SharedLinkRow> sharedLinkRows(const std::vector<models::ShareLink>& links,
                                          const std::map<std::string, std::string>& titles) {
  std::vector<SharedLinkRow> rows;
  for (const auto& link : links) {
    if (link.shareLinkID.empty() || link.conversationID.empty()) continue;
    SharedLinkRow row;
    row.id = link.shareLinkID;
    row.conversationID = link.conversationID;
    auto title = titles.find(row.conversationID);
    // A conversation absent from the titles gets the placeholder; one present with an empty title
    // keeps it empty.
    row.title = title != titles.end() ? title->second : "Untitled Conversation";
    row.isPublic = link.isPublic;
    row.modifyTime = link.modifyTime;
    row.viewCount = link.viewCount;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string sharedLinkViewCount(std::int64_t count) {
  if (count == 0) return "No views";
  if (count == 1) return "1 view";
  return std::to_string(count) + " views";
}

ui::Node SharedLinksView(std::shared_ptr<const SharedLinksServices> services) {
  ui::Node content = Component([services](ui::BuildContext& ctx) -> ui::Node {
    auto holder = ctx.state<std::shared_ptr<SharedLinksModel>>(nullptr);
    auto revision = ctx.state<int>(0);
    // Made on the first build only; later builds reuse the same model, so rows and running
    // deletions survive a redraw.
    if (!holder.get()) holder.set(std::make_shared<SharedLinksModel>());
    LinksModel m = holder.get();
    m->changed = [revision] { revision.set(revision.get() + 1); };
    auto dismiss = ctx.environment(appui::PresentationEnvironment::dismiss());
    const auto secondary = ui::Color::system(ui::SystemColor::secondaryLabel);

    std::vector<ui::Node> rows;
    if (!m->rows.empty()) {
      rows.push_back(Text("Share links can be viewed by anyone with the link.")
                         .font(ui::Font::preferred(ui::TextStyle::footnote))
                         .foregroundColor(secondary)
                         .multilineTextAlignment(ui::TextAlignment::center)
                         .maxWidth()
                         .padding(ui::EdgeInsets{16, 16, 32, 16}));
    }
    for (const SharedLinkRow& row : m->rows) {
      rows.push_back(linkRow(services, m, row, dismiss));
      rows.push_back(Divider().padding(ui::Edge::leading, 16));
    }
    if (m->nextPageToken) {
      rows.push_back(Button(HStack({Spacer(), Text("Load More"), Spacer()}).padding(16),
                            [services, m] { startLinksTask(*services, loadLinks(services, m, false)); })
                         .buttonStyle(appui::PlainButtonStyle())
                         .accessibilityIdentifier("shared.loadMore"));
    }
    ui::Node list = ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(rows)))
                        .disabled(m->rows.empty());

    ui::Node overlay = EmptyNode();
    // The order decides what shows: a spinner while loading with no rows yet, then an error, even
    // above existing rows, then the empty message. Loading more with rows on screen shows no
    // spinner.
    if (m->isLoading && m->rows.empty()) {
      overlay = ProgressView()
                    .tint(ui::Color::system(ui::SystemColor::label))
                    .padding(ui::Edge::top, 100)
                    .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300, ui::Alignment::top())
                    .accessibilityIdentifier("shared.loading");
    } else if (m->error) {
      overlay = Text(*m->error)
                    .multilineTextAlignment(ui::TextAlignment::center)
                    .padding(ui::Edge::horizontal, 24)
                    .accessibilityIdentifier("shared.error");
    } else if (m->rows.empty()) {
      overlay = Text("You haven't shared any conversations yet.")
                    .font(ui::Font::preferred(ui::TextStyle::headline).withWeight(ui::FontWeight::semibold))
                    .foregroundColor(secondary)
                    .multilineTextAlignment(ui::TextAlignment::center)
                    .padding(ui::Edge::horizontal, 24);
    }
    // The flag lives in the model and not in component state, so a write has to ask for the redraw
    // itself; the alert would otherwise not follow it.
    ui::Binding<bool> confirm([m] { return m->showDeleteConfirm; },
                              [m](bool v) {
                                m->showDeleteConfirm = v;
                                m->redraw();
                              });
    // The overlay lies over the list; with hit testing off, taps and scrolling still reach the
    // rows beneath an error message.
    return ZStack({list, overlay.allowsHitTesting(false)})
        .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300, ui::Alignment::leading())
        .alert("Unshare Link?", confirm,
               {{"Unshare", ui::AlertButton::Role::destructive,
                 [services, m] {
                   // unshare gets its own copy of the target, so a later tap on another pill,
                   // which overwrites deleteTarget, cannot change a running deletion.
                   if (m->deleteTarget) startLinksTask(*services, unshare(services, m, *m->deleteTarget));
                 }},
                {"Cancel", ui::AlertButton::Role::cancel, {}}},
               "This will revoke access to this shared link.")
        .onAppear([services, m] { startLinksTask(*services, loadLinks(services, m, true)); });
  });
  return settingsPage("Shared Conversations", content);
}

}  // namespace zorb::shell::settings
