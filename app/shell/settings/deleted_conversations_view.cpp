/*
 * Fetches the soft-deleted conversations, draws them as rows and runs the restore or delete that
 * the user confirms. One DeletedModel, kept in the component's state, is read by the drawing code
 * and written by button closures and detached tasks; its `changed` callback raises a revision
 * number, which redraws the component. A tap on a row stores that conversation, a dialog offers
 * the choice, and an alert confirms it before restore or deleteForGood is spawned. Rows are not
 * edited locally: both tasks go back to load, so what is shown comes from a server reply.
 */
#include "app/shell/settings/deleted_conversations_view.h"

#include "api/backend/backend_error.h"
#include "app/shell/settings/settings_page.h"
#include "app/shell/tasks/loading_state.h"
#include "app/ui/button_view.h"
#include "app/ui/relative_date_text.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell::settings {

namespace {

using namespace ui::nodes;
using models::Conversation;
using ListState = tasks::LoadingState<std::vector<Conversation>>;

// The screen's state, shared by its closures and tasks; a redraw follows
// every change.
struct DeletedModel {
  // Only load writes this after construction. restore and deleteForGood do not set it back to
  // loading, which is why the old rows stay visible until the new reply is in.
  ListState state = ListState::loading();
  // Text and visibility are kept apart: the flag below opens the alert, this holds its message
  // until the alert's button clears both.
  std::optional<std::string> restoreError;
  bool restoreErrorPresented = false;
  bool showDeleteOrRestore = false;
  bool confirmRestore = false;
  bool confirmDelete = false;
  // A copy of the tapped row's conversation, set before the dialog opens. It is not cleared
  // afterwards; the next tap overwrites it.
  std::optional<Conversation> selected;
  bool loadStarted = false;
  // Empty until the first build of the component sets it, so callers test it before the call.
  std::function<void()> changed;
};

// Takes both pointers by value: the coroutine keeps its own references, so the model and services
// outlive the wait even if the page is gone by then. With no backend it returns with the state
// untouched and asks for no redraw.
runtime::Task<void> load(std::shared_ptr<const DeletedConversationsServices> s, std::shared_ptr<DeletedModel> m) {
  auto backend = s->backend ? s->backend() : nullptr;
  if (!backend) co_return;
  auto reply = co_await backend->conversations().listSoftDeletedConversations();
  if (reply) {
    // An empty reply gets its own state, so the view can show a sentence instead of the 30-day
    // note with no rows beneath it.
    m->state = reply->empty() ? ListState::empty() : ListState::loaded(std::move(reply.value()));
  } else {
    // A failed reload replaces the rows too, because the state holds either a list or an error and
    // not both.
    m->state = ListState::failed(Error("deleted", backend::readableDescription(reply.error())));
  }
  if (m->changed) m->changed();
}

// The conversation is a copy, since `selected` may change while the call is awaited. Whatever the
// outcome, the task ends by fetching the deleted list again; a missing backend or conversation ID
// merely skips the restore call.
runtime::Task<void> restore(std::shared_ptr<const DeletedConversationsServices> s, std::shared_ptr<DeletedModel> m,
                            Conversation conversation) {
  auto backend = s->backend ? s->backend() : nullptr;
  if (backend && conversation.conversationID) {
    auto restored = co_await backend->conversations().restoreSoftDeletedConversation(*conversation.conversationID);
    if (restored) {
      // Awaited before the deleted list is fetched, so the main list has been reloaded by the time
      // the restored row leaves this page.
      if (s->reloadConversations) co_await s->reloadConversations();
    } else {
      m->restoreError = backend::readableDescription(restored.error());
      m->restoreErrorPresented = true;
      if (m->changed) m->changed();
    }
  }
  co_await load(s, m);
}

// Works like restore, with one difference: a refused delete ends the task at once, leaving the
// model unchanged and asking for no redraw. Without a conversation ID no delete is sent and the
// list is just fetched again.
runtime::Task<void> deleteForGood(std::shared_ptr<const DeletedConversationsServices> s,
                                  std::shared_ptr<DeletedModel> m, Conversation conversation) {
  auto backend = s->backend ? s->backend() : nullptr;
  if (backend && conversation.conversationID) {
    auto deleted = co_await backend->conversations().deleteConversation(*conversation.conversationID);
    if (!deleted) co_return;  // the row stays until the next load
  }
  co_await load(s, m);
}

// Nobody awaits the spawned work, so the tasks report their results through the model. Without a
// loop nothing is spawned and the task object is simply destroyed.
void startDeletedTask(const DeletedConversationsServices& s, runtime::Task<void> work) {
  if (s.loop) runtime::spawnDetached(*s.loop, std::move(work));
}

// Turns one bool of the model into a two-way binding, so the dialog and the three alerts share
// this helper. For example, flag(m, &DeletedModel::confirmDelete) reads m->confirmDelete, and a
// write to it also redraws. The captured pointer keeps the model alive as long as the binding.
ui::Binding<bool> flag(std::shared_ptr<DeletedModel> m, bool DeletedModel::*member) {
  return ui::Binding<bool>([m, member] { return m.get()->*member; },
                           [m, member](bool v) {
                             m.get()->*member = v;
                             if (m->changed) m->changed();
                           });
}

}  // namespace

// Only the ends are cut; stars inside the title stay. For "**Trip plans**", first is 2 and last is
// 11, so substr(2, 10) gives "Trip plans". An empty title, or one made of stars alone, gives the
// empty string.
std::string deletedConversationTitle(const std::string& title) {
  const auto first = title.find_first_not_of('*');
  if (first == std::string::npos) return "";
  const auto last = title.find_last_not_of('*');
  return title.substr(first, last - first + 1);
}

ui::Node DeletedConversationsView(std::shared_ptr<const DeletedConversationsServices> services) {
  ui::Node content = Component([services](ui::BuildContext& ctx) -> ui::Node {
    auto holder = ctx.state<std::shared_ptr<DeletedModel>>(nullptr);
    auto revision = ctx.state<int>(0);
    // The model is made on the first build only. Later builds pick up the same pointer, so a task
    // started under an earlier build still writes to the model that is being drawn.
    if (!holder.get()) {
      auto m = std::make_shared<DeletedModel>();
      holder.set(m);
    }
    std::shared_ptr<DeletedModel> m = holder.get();
    // The number itself is not displayed; storing a different value is what makes the component
    // build again.
    m->changed = [revision] { revision.set(revision.get() + 1); };
    const runtime::Clock& clock = services->loop ? services->loop->clock() : runtime::RealClock::shared();
    // Taken once per build, so the dates of all rows are measured from the same moment.
    const foundation::Date now = foundation::Date::now(clock);

    ui::Node body = EmptyNode();
    // The branch is chosen by type at compile time. A plain `if` would have to compile s.error and
    // s.value for every alternative; the final else is the loaded list.
    std::visit(
        [&](const auto& s) {
          using S = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<S, ListState::Loading>) {
            body = VStack({ProgressView().tint(ui::Color::system(ui::SystemColor::label)).padding(ui::Edge::top, 100)
                               .accessibilityIdentifier("deleted.loading"),
                           Spacer()});
          } else if constexpr (std::is_same_v<S, ListState::Empty>) {
            body = VStack({Text("No recently deleted conversations.").padding(ui::EdgeInsets{100, 20, 0, 20}), Spacer()});
          } else if constexpr (std::is_same_v<S, ListState::Failed>) {
            body = VStack({Spacer(), Text(s.error.message()).multilineTextAlignment(ui::TextAlignment::center), Spacer()})
                       .maxWidth();
          } else {
            std::vector<ui::Node> rows = {Text("These conversations will be automatically deleted after 30 days.")
                                              .font(ui::Font::preferred(ui::TextStyle::footnote))
                                              .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))
                                              .multilineTextAlignment(ui::TextAlignment::center)
                                              .maxWidth()
                                              .padding(24)};
            for (std::size_t i = 0; i < s.value.size(); ++i) {
              // Copied so that the tap closure below owns its conversation: load replaces the
              // whole vector when a new reply comes in.
              const Conversation c = s.value[i];
              ui::Node row = VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 6},
                                    {Text(deletedConversationTitle(c.title)).lineLimit(2),
                                     Text(appui::relativeDisplayString(c.modifyTime.value_or(c.createTime), now,
                                                                       services->utcOffsetSeconds))
                                         .font(ui::Font::preferred(ui::TextStyle::caption1))
                                         .opacity(0.5)})
                                 .padding(ui::Edge::vertical, 12)
                                 .maxWidth(1e300, ui::Alignment::leading());
              ui::Node button = Button(row.padding(ui::Edge::horizontal, 20)
                                           .maxWidth(1e300, ui::Alignment::leading())
                                           .background(ui::Color::gray(1, 0.01)),
                                       [m, c] {
                                         // Both fields are set before the single redraw, so the
                                         // dialog opens with its conversation already in place.
                                         m->selected = c;
                                         m->showDeleteOrRestore = true;
                                         if (m->changed) m->changed();
                                       })
                                    .buttonStyle(appui::PlainButtonStyle())
                                    .accessibilityIdentifier("deleted.row:" + c.localID);
              if (i + 1 == s.value.size()) button = button.padding(ui::Edge::bottom, 120);
              rows.push_back(button);
            }
            // The dialog does no work itself: each choice raises the flag of the matching alert,
            // and only that alert's button spawns a task. All three hang on the loaded list, so
            // they exist only while rows are shown.
            body = ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(rows)))
                       .confirmationDialog("Do you want to delete or restore this conversation?", flag(m, &DeletedModel::showDeleteOrRestore),
                                           {{"Restore Conversation", ui::AlertButton::Role::none,
                                             [m] { m->confirmRestore = true; if (m->changed) m->changed(); }},
                                            {"Delete Conversation", ui::AlertButton::Role::destructive,
                                             [m] { m->confirmDelete = true; if (m->changed) m->changed(); }},
                                            {"Cancel", ui::AlertButton::Role::cancel, {}}})
                       .alert("Restore Conversation?", flag(m, &DeletedModel::confirmRestore),
                              {{"Restore", ui::AlertButton::Role::none,
                                [services, m] {
                                  if (!m->selected) return;
                                  // Passes the conversation by value, so a later tap on another
                                  // row cannot change what this task restores.
                                  startDeletedTask(*services, restore(services, m, *m->selected));
                                  m->confirmRestore = false;
                                }},
                               {"Cancel", ui::AlertButton::Role::cancel, {}}})
                       .alert("Delete Conversation?", flag(m, &DeletedModel::confirmDelete),
                              {{"Delete", ui::AlertButton::Role::destructive,
                                [services, m] {
                                  if (!m->selected) return;
                                  startDeletedTask(*services, deleteForGood(services, m, *m->selected));
                                  m->confirmDelete = false;
                                }},
                               {"Cancel", ui::AlertButton::Role::cancel, {}}},
                              "This action cannot be undone.");
          }
        },
        m->state.state());
    // Attached outside the state branches on purpose: after a failed restore the list is fetched
    // again, and that reply may switch the body to the empty or failed state while this alert
    // still has to show.
    return body.maxWidth(1e300, ui::Alignment::topLeading())
        .alert("Restore conversation", flag(m, &DeletedModel::restoreErrorPresented),
               {{"Cancel", ui::AlertButton::Role::cancel,
                 [m] {
                   m->restoreError.reset();
                   m->restoreErrorPresented = false;
                   if (m->changed) m->changed();
                 }}},
               m->restoreError.value_or("Failed to restore conversation."))
        .onAppear([services, m] {
          // Loads once for the page's life.
          if (m->loadStarted) return;
          // Set before the task is spawned, so appearing again during the first fetch starts no
          // second one. Later fetches come only from restore and deleteForGood.
          m->loadStarted = true;
          startDeletedTask(*services, load(services, m));
        });
  });
  return settingsPage("Recently Deleted", content);
}

}  // namespace zorb::shell::settings
