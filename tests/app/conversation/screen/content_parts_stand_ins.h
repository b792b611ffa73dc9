// Stand-ins for what the chat page's root takes from the screens above its
// folder: each presentation is a text named after the screen it stands for
// (identifier "presented.NAME"), and the shared conversation's parts are
// the smallest that make its model. For tests that mount the root without
// the app around it.
#pragma once

#include <memory>
#include <string>

#include "app/conversation/screen/content_view.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::screen::testing {

inline ui::Node standIn(const std::string& name) {
  return ui::nodes::Text(name).accessibilityIdentifier("presented." + name);
}

inline void fillWithStandIns(ContentViewParts& p) {
  ContentPresentations& s = p.presentations;
  s.webPage = [](const std::string& url) { return standIn("web:" + url); };
  s.sources = [](const chat::SourcesIDWrapper& item) { return standIn("sources:" + item.id); };
  s.lightbox = [](const chat::ImageLightBoxIDWrapper& item) { return standIn("lightbox:" + item.id); };
  s.customize = [] { return standIn("customize"); };
  s.whatsNew = [](const WhatsNewPresentation& sheet) { return standIn("whatsNew:" + sheet.id); };
  s.tasks = [] { return standIn("tasks"); };
  s.sidebar = [] { return standIn("sidebar"); };
  s.pushPermission = [] { return standIn("pushPermission"); };
  s.imageGallery = [] { return standIn("imageGallery"); };
  s.imageTabIntroSheet = [](const ImageTabIntroContent& content) { return standIn("intro:" + content.title); };
  runtime::MainLoop* loop = &p.loop;
  p.sharedConversation = [loop] { return SharedConversationModel::Dependencies{.loop = *loop}; };
  p.makeTranscript = [](const std::shared_ptr<chat::ChatViewModel>&) { return std::make_shared<ui::ViewController>(); };
}

}  // namespace zorb::conversation::screen::testing
