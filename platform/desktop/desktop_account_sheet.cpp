/*
 * Builds a small modal GTK window that asks for an address and reports the outcome through a
 * callback. Continue and Return go through accept, which checks the text; Cancel, Escape, the
 * window's close button and close() go straight to answer without an address. The first call to
 * answer wins: it hides the window and queues finishAnswer, which destroys the window and then
 * calls done. The handle owns the state and the signal handlers borrow it, so the window has to be
 * destroyed before the state is freed.
 */
#include "platform/desktop/desktop_account_sheet.h"

#include <gtk/gtk.h>

#include <utility>

#include "platform/ui/views/ui_thread.h"

namespace zorb::desktop {

struct DesktopAccountSheet::State {
  // Lets answer, which gets only a reference, make an owning pointer for the queued turn.
  std::weak_ptr<State> self;
  GtkWidget* window = nullptr;
  GtkWidget* entry = nullptr;
  GtkWidget* go = nullptr;
  Done done;
  // Set once the sheet has ended in whatever way, including without an answer; open() is its
  // opposite.
  bool answered = false;
  std::optional<std::string> address;
};

namespace {

using SheetState = DesktopAccountSheet::State;

std::string trimmed(const char* text) {
  std::string s = text ? text : "";
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// The pointer is cleared first because gtk_widget_destroy emits "destroy" during the call. That
// handler reads a null window as a destruction begun here; otherwise it would drop done before
// finishAnswer could call it.
void destroyWindow(SheetState& s) {
  if (!s.window) return;
  GtkWidget* window = std::exchange(s.window, nullptr);
  gtk_widget_destroy(window);
}

gboolean finishAnswer(gpointer user) {
  // The local copy keeps the state alive to the end, even if done drops the last handle to the
  // sheet.
  std::shared_ptr<SheetState> s = *static_cast<std::shared_ptr<SheetState>*>(user);
  delete static_cast<std::shared_ptr<SheetState>*>(user);
  destroyWindow(*s);
  if (DesktopAccountSheet::Done done = std::exchange(s->done, nullptr)) done(std::move(s->address));
  return G_SOURCE_REMOVE;
}

// Ends the sheet once: hidden now, gone and answered from the main
// context's next turn (never inside a signal of its own widgets).
void answer(SheetState& s, std::optional<std::string> address) {
  if (s.answered) return;
  s.answered = true;
  s.address = std::move(address);
  if (s.window) gtk_widget_hide(s.window);
  // The idle source owns this heap-allocated pointer until finishAnswer deletes it, so the answer
  // survives the loss of the handle.
  g_idle_add(finishAnswer, new std::shared_ptr<SheetState>(s.self.lock()));
}

void entryChanged(GtkEditable* entry, gpointer user) {
  auto& s = *static_cast<SheetState*>(user);
  gtk_widget_set_sensitive(s.go, DesktopAccountSheet::looksLikeAddress(gtk_entry_get_text(GTK_ENTRY(entry))));
}

// Return reaches this even while Continue is greyed out, so the text is checked again; text that
// fails leaves the sheet open.
void accept(SheetState& s) {
  const std::string address = trimmed(gtk_entry_get_text(GTK_ENTRY(s.entry)));
  if (DesktopAccountSheet::looksLikeAddress(address)) answer(s, address);
}

}  // namespace

bool DesktopAccountSheet::looksLikeAddress(const std::string& text) {
  const std::string s = trimmed(text.c_str());
  const auto at = s.find('@');
  if (at == std::string::npos || at == 0 || s.find('@', at + 1) != std::string::npos) return false;
  if (s.find_first_of(" \t") != std::string::npos) return false;
  const auto dot = s.find('.', at);
  return dot != std::string::npos && dot > at + 1 && dot + 1 < s.size();
}

std::shared_ptr<DesktopAccountSheet> DesktopAccountSheet::show(GtkWindow* parent, Request request, Done done) {
  ZORB_ASSERT_UI_THREAD();
  auto state = std::make_shared<SheetState>();
  state->self = state;
  state->done = std::move(done);
  SheetState* s = state.get();

  s->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(s->window);
  gtk_window_set_title(window, request.title.c_str());
  gtk_window_set_default_size(window, 360, -1);
  gtk_window_set_resizable(window, FALSE);
  if (parent) {
    gtk_window_set_transient_for(window, parent);
    gtk_window_set_destroy_with_parent(window, TRUE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  }
  gtk_window_set_modal(window, TRUE);
  gtk_container_set_border_width(GTK_CONTAINER(window), 18);

  // The containers take over the widgets' floating references, so destroying the window releases
  // the whole tree.
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  GtkWidget* prompt = gtk_label_new(request.prompt.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(prompt), TRUE);
  gtk_label_set_xalign(GTK_LABEL(prompt), 0);
  gtk_box_pack_start(GTK_BOX(column), prompt, FALSE, FALSE, 0);

  s->entry = gtk_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(s->entry), request.placeholder.c_str());
  gtk_entry_set_input_purpose(GTK_ENTRY(s->entry), GTK_INPUT_PURPOSE_EMAIL);
  gtk_box_pack_start(GTK_BOX(column), s->entry, FALSE, FALSE, 0);

  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(buttons), 8);
  GtkWidget* cancel = gtk_button_new_with_label("Cancel");
  s->go = gtk_button_new_with_label("Continue");
  // The field starts empty and "changed" comes only with an edit, so the button has to be disabled
  // by hand.
  gtk_widget_set_sensitive(s->go, FALSE);
  gtk_container_add(GTK_CONTAINER(buttons), cancel);
  gtk_container_add(GTK_CONTAINER(buttons), s->go);
  gtk_box_pack_start(GTK_BOX(column), buttons, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), column);

  // Every handler's data is the state, which outlives the window: the
  // window goes (and its handlers with it) before the state does.
  g_signal_connect(s->entry, "changed", G_CALLBACK(entryChanged), s);
  // The plus sign turns the captureless lambda into a plain function pointer, which G_CALLBACK can
  // cast.
  g_signal_connect(s->entry, "activate", G_CALLBACK(+[](GtkEntry*, gpointer user) { accept(*static_cast<SheetState*>(user)); }), s);
  g_signal_connect(s->go, "clicked", G_CALLBACK(+[](GtkButton*, gpointer user) { accept(*static_cast<SheetState*>(user)); }), s);
  g_signal_connect(cancel, "clicked",
                   G_CALLBACK(+[](GtkButton*, gpointer user) { answer(*static_cast<SheetState*>(user), std::nullopt); }), s);
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer user) -> gboolean {
                     answer(*static_cast<SheetState*>(user), std::nullopt);
                     // TRUE stops GTK from destroying the window itself; finishAnswer does that
                     // later.
                     return TRUE;
                   }),
                   s);
  g_signal_connect(window, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* key, gpointer user) -> gboolean {
                     // FALSE passes other keys on, without which nothing could be typed in the
                     // field.
                     if (key->keyval != GDK_KEY_Escape) return FALSE;
                     answer(*static_cast<SheetState*>(user), std::nullopt);
                     return TRUE;
                   }),
                   s);
  // Gone with its parent: no answer then, and nothing left to destroy.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer user) {
                     auto& st = *static_cast<SheetState*>(user);
                     if (!st.window) return;  // destroyed here, by destroyWindow
                     // With the window cleared and the sheet marked answered, a later close() or
                     // destructor does nothing.
                     st.window = nullptr;
                     st.answered = true;
                     st.done = nullptr;
                   }),
                   s);

  gtk_widget_show_all(s->window);
  gtk_window_present(window);
  gtk_widget_grab_focus(s->entry);
  // Apart from a queued answer, the returned handle is the state's only owner, so the caller must
  // keep it for as long as the sheet should stay open.
  return std::shared_ptr<DesktopAccountSheet>(new DesktopAccountSheet(std::move(state)));
}

DesktopAccountSheet::~DesktopAccountSheet() {
  // An answer already given is still delivered (the pending turn holds the
  // state); an open sheet goes unanswered.
  if (state_->answered) return;
  state_->answered = true;
  state_->done = nullptr;
  destroyWindow(*state_);
}

void DesktopAccountSheet::close() { answer(*state_, std::nullopt); }

bool DesktopAccountSheet::open() const { return !state_->answered; }

}  // namespace zorb::desktop
