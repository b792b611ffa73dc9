/*
 * Mirrors in both directions over one shared state. A write to the pasteboard runs `offer`, which
 * gives GTK a table of targets and an `Offer`, whose bytes `provide` serves on demand and
 * `release` frees. A change of owner runs `refresh`, which asks for the targets; `targetsArrived`
 * turns them into a queue of reads, and `readNext` makes these one by one until the finished item
 * goes to the pasteboard. `owned` keeps the app from fetching its own offer, and the fetch number
 * lets `current` drop overtaken replies.
 */
#include "platform/desktop/desktop_clipboard.h"

#include <gtk/gtk.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/views/ui_thread.h"

namespace zorb::desktop {
namespace {

// The order is a preference: `offer` takes the first type an item has, so one with both plain text
// and a URL offers the plain text.
constexpr const char* kTextTypes[] = {"public.utf8-plain-text", "public.plain-text", "public.text", "public.url"};
constexpr const char* kStringType = "public.utf8-plain-text";

// The clipboard's representations, as the target infos GTK hands back.
enum Representation : guint { text = 1, html, rtf, png, jpeg };

struct Carried {
  Representation representation;
  const char* type;
  const char* target;  // none for text, which GTK offers under its targets
};
// Used in both directions, by `offer` for what goes out and by `targetsArrived` for what is read,
// in this order.
constexpr Carried kCarried[] = {
    {html, "public.html", "text/html"},
    {rtf, "public.rtf", "text/rtf"},
    {png, "public.png", "image/png"},
    {jpeg, "public.jpeg", "image/jpeg"},
};

}  // namespace

struct DesktopClipboard::State {
  ui::Pasteboard* pasteboard = nullptr;
  GtkClipboard* clipboard = nullptr;
  gulong ownerChanged = 0;
  // Whether the clipboard holds what this app offered last.
  bool owned = false;
  // Each fetch has a number; replies of an older one are dropped.
  unsigned fetch = 0;
  // Filled across the replies of one fetch and handed over as a single item once `reads` is empty.
  ui::Pasteboard::Item fetched;
  // The reads of the fetch still to make, made one after another: X
  // owners may refuse a conversion that overlaps another.
  struct Read {
    enum class Kind { text, contents, image } kind;
    const char* type;
    const char* target;
  };
  std::vector<Read> reads;
};

namespace {

using ClipboardState = DesktopClipboard::State;

// What the app offered, kept by GTK until the clipboard changes hands.
struct Offer {
  // Weak, as GTK can still hold the offer after the clipboard object and its state have gone.
  std::weak_ptr<ClipboardState> state;
  std::map<guint, std::string> bytes;
};

// A reply of the clipboard, bound to the fetch that asked for it.
struct Reply {
  std::weak_ptr<ClipboardState> state;
  unsigned fetch;
  const char* type;
};

// GTK calls this each time a program asks for the data; `info` is the representation number its
// target was registered with.
void provide(GtkClipboard*, GtkSelectionData* data, guint info, gpointer user) {
  const auto* offer = static_cast<Offer*>(user);
  auto it = offer->bytes.find(info);
  if (it == offer->bytes.end()) return;
  const std::string& bytes = it->second;
  if (info == text) {
    // Text is registered under several targets, so GTK converts the UTF-8 bytes to the encoding of
    // the one asked for.
    gtk_selection_data_set_text(data, bytes.data(), static_cast<gint>(bytes.size()));
    return;
  }
  // The 8 is the bits in a unit: the data is plain bytes, answered under the very target that was
  // requested.
  gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                         reinterpret_cast<const guchar*>(bytes.data()), static_cast<gint>(bytes.size()));
}

// Runs when the offer is replaced or cleared, by another program or by this app, and is where GTK
// gives the bytes back.
void release(GtkClipboard*, gpointer user) {
  auto* offer = static_cast<Offer*>(user);
  if (auto state = offer->state.lock()) state->owned = false;
  delete offer;
}

// Takes the clipboard for the first item's carried representations.
void offer(const std::shared_ptr<ClipboardState>& state, const std::vector<ui::Pasteboard::Item>& items) {
  if (items.empty()) {
    // Emptying the pasteboard clears the clipboard only while it holds this app's offer; what
    // another program copied stays.
    if (state->owned) gtk_clipboard_clear(state->clipboard);
    return;
  }
  const ui::Pasteboard::Item& item = items.front();
  auto made = std::make_unique<Offer>();
  made->state = state;
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  for (const char* type : kTextTypes) {
    if (auto it = item.find(type); it != item.end()) {
      made->bytes[text] = it->second;
      gtk_target_list_add_text_targets(targets, text);
      break;
    }
  }
  for (const Carried& carried : kCarried) {
    if (auto it = item.find(carried.type); it != item.end()) {
      made->bytes[carried.representation] = it->second;
      gtk_target_list_add(targets, gdk_atom_intern_static_string(carried.target), 0, carried.representation);
    }
  }
  gint count = 0;
  GtkTargetEntry* table = gtk_target_table_new_from_list(targets, &count);
  gtk_target_list_unref(targets);
  if (count == 0) {
    // Nothing another program could read: the clipboard keeps what it has.
    gtk_target_table_free(table, count);
    return;
  }
  Offer* handed = made.release();
  if (gtk_clipboard_set_with_data(state->clipboard, table, static_cast<guint>(count), provide, release, handed)) {
    // Set after the call, because replacing an earlier offer of this app runs that offer's
    // `release` inside it, which resets the flag.
    state->owned = true;
    // A null list stands for all the targets, so a clipboard manager may keep every format after
    // the app exits.
    gtk_clipboard_set_can_store(state->clipboard, nullptr, 0);
  } else {
    delete handed;
  }
  gtk_target_table_free(table, count);
}

// Gives null when the state is gone, a newer fetch has begun or the app has since taken the
// clipboard. The callbacks then return without calling `readNext`, which ends the old chain of
// reads.
std::shared_ptr<ClipboardState> current(const Reply& reply) {
  auto state = reply.state.lock();
  return state && state->fetch == reply.fetch && !state->owned ? state : nullptr;
}

void textArrived(GtkClipboard*, const gchar* value, gpointer user);
void contentsArrived(GtkClipboard*, GtkSelectionData* data, gpointer user);
void imageArrived(GtkClipboard*, GdkPixbuf* pixbuf, gpointer user);

// Makes the fetch's next read; after the last, hands the item to the
// pasteboard.
void readNext(const std::shared_ptr<ClipboardState>& state) {
  if (state->reads.empty()) {
    std::vector<ui::Pasteboard::Item> items;
    if (!state->fetched.empty()) items.push_back(std::move(state->fetched));
    state->fetched.clear();
    state->pasteboard->receive(std::move(items));
    return;
  }
  // A copy, since the erase would leave a reference to the front naming the next read instead.
  const ClipboardState::Read read = state->reads.front();
  state->reads.erase(state->reads.begin());
  // The callback takes ownership. GTK calls it for a failed request too, with null or a negative
  // length, so the reply is freed either way.
  auto* reply = new Reply{state, state->fetch, read.type};
  switch (read.kind) {
    case ClipboardState::Read::Kind::text:
      gtk_clipboard_request_text(state->clipboard, textArrived, reply);
      break;
    case ClipboardState::Read::Kind::contents:
      gtk_clipboard_request_contents(state->clipboard, gdk_atom_intern(read.target, FALSE), contentsArrived, reply);
      break;
    case ClipboardState::Read::Kind::image:
      gtk_clipboard_request_image(state->clipboard, imageArrived, reply);
      break;
  }
}

void textArrived(GtkClipboard*, const gchar* value, gpointer user) {
  std::unique_ptr<Reply> reply(static_cast<Reply*>(user));
  auto state = current(*reply);
  if (!state) return;
  if (value) state->fetched[kStringType] = value;
  readNext(state);
}

void contentsArrived(GtkClipboard*, GtkSelectionData* data, gpointer user) {
  std::unique_ptr<Reply> reply(static_cast<Reply*>(user));
  auto state = current(*reply);
  if (!state) return;
  // A failed conversion has a negative length. It and empty data leave the type out of the item,
  // and the remaining reads go on.
  const gint length = data ? gtk_selection_data_get_length(data) : -1;
  if (length > 0) {
    state->fetched[reply->type] =
        std::string(reinterpret_cast<const char*>(gtk_selection_data_get_data(data)), static_cast<std::size_t>(length));
  }
  readNext(state);
}

// A picture only offered in another format (image/bmp, ...): read through
// GdkPixbuf and kept as PNG.
void imageArrived(GtkClipboard*, GdkPixbuf* pixbuf, gpointer user) {
  std::unique_ptr<Reply> reply(static_cast<Reply*>(user));
  auto state = current(*reply);
  if (!state) return;
  gchar* buffer = nullptr;
  gsize size = 0;
  if (pixbuf && gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr)) {
    state->fetched["public.png"] = std::string(buffer, size);
    g_free(buffer);
  }
  readNext(state);
}

bool offers(GdkAtom* atoms, gint count, const char* target) {
  // Atoms are interned, so equal names give equal atoms and no strings need comparing.
  const GdkAtom wanted = gdk_atom_intern(target, FALSE);
  for (gint i = 0; i < count; ++i) {
    if (atoms[i] == wanted) return true;
  }
  return false;
}

void targetsArrived(GtkClipboard*, GdkAtom* atoms, gint count, gpointer user) {
  std::unique_ptr<Reply> reply(static_cast<Reply*>(user));
  auto state = current(*reply);
  if (!state) return;
  using Kind = ClipboardState::Read::Kind;
  // An overtaken fetch stops midway and can leave a half-filled item and unmade reads behind; they
  // must not mix with this one's.
  state->fetched.clear();
  state->reads.clear();
  if (atoms && gtk_targets_include_text(atoms, count)) state->reads.push_back({Kind::text, kStringType, nullptr});
  bool picture = false;
  for (const Carried& carried : kCarried) {
    if (!atoms || !offers(atoms, count, carried.target)) continue;
    picture = picture || carried.representation == png || carried.representation == jpeg;
    state->reads.push_back({Kind::contents, carried.type, carried.target});
  }
  // Only a fallback: targets text/html and image/bmp give an HTML read and then an image read, but
  // with image/png also present the PNG is read as it is and the image read is left out.
  if (!picture && atoms && gtk_targets_include_image(atoms, count, FALSE)) {
    state->reads.push_back({Kind::image, "public.png", nullptr});
  }
  readNext(state);
}

void ownerChanged(GtkClipboard*, GdkEvent*, gpointer user) {
  auto* self = static_cast<DesktopClipboard*>(user);
  self->refresh();
}

}  // namespace

DesktopClipboard::DesktopClipboard(ui::Pasteboard& pasteboard) : state_(std::make_shared<ClipboardState>()) {
  ZORB_ASSERT_UI_THREAD();
  state_->pasteboard = &pasteboard;
  state_->clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  state_->ownerChanged = g_signal_connect(state_->clipboard, "owner-change", G_CALLBACK(ownerChanged), this);
  std::weak_ptr<ClipboardState> weak = state_;
  // The pasteboard outlives this object, so its handler must not keep the state alive.
  pasteboard.written = [weak](const std::vector<ui::Pasteboard::Item>& items) {
    if (auto state = weak.lock()) offer(state, items);
  };
  refresh();
}

DesktopClipboard::~DesktopClipboard() {
  ZORB_ASSERT_UI_THREAD();
  // The handler was connected with a bare `this`, so it has to go first. Replies still under way
  // hold the state weakly and find it expired.
  g_signal_handler_disconnect(state_->clipboard, state_->ownerChanged);
  state_->pasteboard->written = nullptr;
}

void DesktopClipboard::refresh() {
  ZORB_ASSERT_UI_THREAD();
  // The app's own offer changing hands to itself brings nothing new.
  if (state_->owned) return;
  // Raising the number makes every earlier fetch stale at once: after two quick changes of owner,
  // replies to fetch 1 are dropped and only fetch 2 fills the pasteboard.
  gtk_clipboard_request_targets(state_->clipboard, targetsArrived, new Reply{state_, ++state_->fetch, nullptr});
}

}  // namespace zorb::desktop
