// The app's markdown renderer services for tests that hand a reply's views
// the services they require but do not look at what the highlighter or the
// declarative views draw: made once per test program over a loop of their
// own that never runs (highlights and declarative loads are queued there
// and never answer), every card drawn by the card library's view.
//
// A test program using them links app_markdown_content and app_cards.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/cards/zorb_card_view.h"
#include "app/markdown/content/reply_rendering.h"

namespace zorb::markdown::testing {

inline const std::shared_ptr<const MarkdownContentServices>& testMarkdownServices() {
  // Both live as long as the program: views and loaders of every test hold
  // the services.
  static runtime::MainLoop* loop = new runtime::MainLoop();
  static ReplyRendering* rendering = [] {
    auto made = ReplyRendering::create(
        {.loop = loop, .cardView = [](const models::ZorbCard& card) { return cards::ZorbCardView(card); }});
    if (!made) {
      std::fprintf(stderr, "test markdown services: %s\n", made.error().describe().c_str());
      std::abort();
    }
    // Its threads end before the program's statics go: a highlight still
    // running at exit would answer to a loop whose clock has gone.
    std::atexit([] { delete rendering; });
    return made->release();
  }();
  return rendering->services();
}

}  // namespace zorb::markdown::testing
