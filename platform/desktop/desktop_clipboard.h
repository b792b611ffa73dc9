// DesktopClipboard: the window's pasteboard on the desktop's clipboard (the
// X CLIPBOARD selection, through GTK). What the app copies goes to the
// clipboard at once, text, HTML, RTF and pictures each under the targets
// other programs ask for; what another program copies is fetched as soon as
// the clipboard changes hands and replaces the pasteboard's items, so the
// app's synchronous reads (paste, "can paste") see it without waiting.
//
// Types carried: plain text ("public.utf8-plain-text", "public.plain-text",
// "public.text", "public.url") as UTF8_STRING, STRING, TEXT and text/plain;
// "public.html" as text/html; "public.rtf" as text/rtf; "public.png" and
// "public.jpeg" as image/png and image/jpeg. Other types stay in the app.
// Only the first item reaches the clipboard, which holds one.
//
// Threading: the thread that owns GTK (the window's main-loop thread) only,
// for construction, use and destruction; it starts no thread of its own.
// The pasteboard must outlive the clipboard, which stops mirroring when it
// goes (a fetch still under way is dropped).
//
//   DesktopClipboard clipboard(window.system().pasteboard);
//   window.system().pasteboard.setString("hello");  // on the clipboard now
#pragma once

#include <memory>

#include "platform/ui/views/system_recorder.h"

namespace zorb::desktop {

class DesktopClipboard {
 public:
  // Mirrors `pasteboard` on the default display's clipboard, and reads
  // what the clipboard holds now.
  explicit DesktopClipboard(ui::Pasteboard& pasteboard);
  ~DesktopClipboard();
  DesktopClipboard(const DesktopClipboard&) = delete;
  DesktopClipboard& operator=(const DesktopClipboard&) = delete;

  // Fetches the clipboard's contents again (done on every change of owner).
  void refresh();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace zorb::desktop
