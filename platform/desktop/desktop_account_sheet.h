// DesktopAccountSheet: the desktop's sheet for a sign-in provider that has
// no page of its own here (Sign in with Apple, Google's): a small window over
// the app's, titled as the provider's sheet, that asks for the account's
// address. "Continue" (or Return) takes an address once it looks like one;
// "Cancel", Escape or closing the window ends it without one, as a person
// closing the phone's sheet does.
//
// Threading: the thread that owns GTK (the window's main-loop thread);
// `done` runs there once, posted after the sheet has gone, never inside
// `show` or `close`. Dropping the handle of an open sheet closes it
// without calling `done`; an answer already given (or a `close`) is still
// delivered.
//
//   auto sheet = DesktopAccountSheet::show(window, {.title = "Sign in with Apple", ...},
//                                          [](std::optional<std::string> address) { ... });
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

extern "C" {
typedef struct _GtkWindow GtkWindow;
}

namespace zorb::desktop {

class DesktopAccountSheet {
 public:
  struct Request {
    // The window's title, by which a person (or a test) finds it.
    std::string title;
    // The line over the address field, and the field's placeholder.
    std::string prompt;
    std::string placeholder;
  };
  using Done = std::function<void(std::optional<std::string> address)>;

  // Shows the sheet over `parent` (may be null).
  static std::shared_ptr<DesktopAccountSheet> show(GtkWindow* parent, Request request, Done done);
  ~DesktopAccountSheet();
  DesktopAccountSheet(const DesktopAccountSheet&) = delete;
  DesktopAccountSheet& operator=(const DesktopAccountSheet&) = delete;

  // Closes the sheet as "Cancel" does; nothing once it has ended.
  void close();
  // Whether the sheet still waits for an answer.
  bool open() const;

  // Whether `text` (trimmed) can be an account's address: something, "@",
  // something with a dot, no spaces.
  static bool looksLikeAddress(const std::string& text);

  struct State;

 private:
  explicit DesktopAccountSheet(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace zorb::desktop
