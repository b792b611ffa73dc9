/*
 * Shows a markdown text through a loader whose results arrive as state changes. An evaluation
 * first subscribes to the loader, then picks its content: a synchronous render, the last delivered
 * view, a cached view, or nothing while a request runs. Later texts take a second path, through
 * the appear and change events, which share one function and one record of the last text handled.
 * A delivery sets the represented view, and the evaluation that follows shows it.
 */
#include "app/markdown/selectable_views/declarative_markdown_view.h"

#include "app/markdown/markdown_environment.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/text_environment.h"

namespace zorb::markdown {

using namespace ui::nodes;
using ui::Node;

// The values are copied out at evaluation time, so a request already sent keeps the look it was
// made with; a changed environment reaches only requests built afterwards.
RendererConfiguration rendererConfiguration(const ui::BuildContext& ctx, const MarkdownOptions& options) {
  RendererConfiguration c;
  c.role = ctx.environment(markdownViewRoleKey());
  c.lineSpacing = ctx.environment(ui::lineSpacingKey());
  c.componentSpacing = ctx.environment(markdownComponentSpacingKey());
  c.inlineCodeTintColor = ctx.environment(inlineCodeTintColorKey());
  c.blockQuoteTintColor = ctx.environment(blockQuoteTintColorKey());
  c.fontGroup = ctx.environment(markdownFontGroupKey());
  c.foregroundStyleGroup = ctx.environment(markdownForegroundStyleGroupKey());
  c.codeBlockTheme = ctx.environment(codeHighlighterThemeKey());
  c.listIndent = ctx.environment(listIndentKey());
  c.unorderedListBullet = ctx.environment(unorderedListBulletKey());
  c.tableOptions = ctx.environment(tableOptionsKey());
  c.svgImageScaleMultiplier = ctx.environment(svgImageScaleMultiplierKey());
  c.svgImageScale = svgImageScale(ctx);
  c.markdownOptions = options;
  return c;
}

namespace {

// What the view listens to: the two subjects of the loader it holds now. A
// view handed another loader listens to that one instead.
struct Listening {
  std::weak_ptr<MarkdownContentLoader> loader;
  std::optional<std::string> messageID;
  std::vector<runtime::Cancellable> subscriptions;

  void follow(const std::shared_ptr<MarkdownContentLoader>& current, const std::optional<std::string>& id,
              ui::State<std::optional<Node>> representedView) {
    // Updated before the early return, because the same loader can be kept while the message
    // changes, and the filter below must then use the new id.
    messageID = id;
    if (loader.lock() == current) return;
    subscriptions.clear();
    loader = current;
    subscriptions.push_back(
        current->privateViewLoaded.sink([representedView](const Node& view) { representedView.set(view); }));
    // These results carry an id, and one for another message, or one arriving while no id is set,
    // is dropped. Views from privateViewLoaded carry none and are all taken. The handler reads
    // messageID through this, so it sees the current id and not the one at subscription time.
    subscriptions.push_back(current->asyncLoadedView.sink(
        [this, representedView](const MarkdownContentLoader::ViewResult& result) {
          if (messageID && result.id == *messageID) representedView.set(result.view);
        }));
  }
};

}  // namespace

Node DeclarativeMarkdownView::body() const {
  const DeclarativeMarkdownView self = *this;
  return Component([self](ui::BuildContext& ctx) {
    auto representedView = ctx.state<std::optional<Node>>(std::nullopt);
    // Read only by the text hook, so changing it re-evaluates nothing.
    auto currentText = ctx.state<std::shared_ptr<std::string>>(std::make_shared<std::string>()).get();
    // Kept behind a pointer in the state, so the subscriptions carry over from one evaluation to
    // the next.
    auto listening = ctx.state<std::shared_ptr<Listening>>(std::make_shared<Listening>()).get();
    // Must come before the load calls below, so that the subscriptions are in place when a result
    // is delivered.
    listening->follow(self.contentLoader, self.messageID, representedView);
    const RendererConfiguration configuration = rendererConfiguration(ctx, self.markdownOptions);
    const std::shared_ptr<const BlockDirectiveRenderer> directives = ctx.environment(blockDirectiveRendererKey());
    MarkdownContentLoader& loader = *self.contentLoader;

    Node content;
    if (self.instantLoad) {
      content = loader.renderView(self.text, configuration, directives);
    } else if (representedView.get()) {
      // Once a view has been delivered, evaluation no longer asks the cache or the loader; a new
      // text gets in only through textChanged.
      content = *representedView.get();
    } else {
      std::optional<Node> cached;
      if (self.messageID) {
        // Sent before the lookup, so the announcement goes out on a cache hit as well as on a
        // miss.
        loader.viewLoaded.send(*self.messageID);
        auto& cache = MarkdownContentLoader::viewCache();
        if (auto hit = cache.find({*self.messageID, self.text}); hit != cache.end()) cached = hit->second;
      }
      if (cached) {
        content = *cached;
      } else {
        if (self.messageID) {
          loader.loadStreamingView(self.text, *self.messageID, configuration, directives);
        } else {
          loader.loadView(self.text, configuration, directives);
        }
        // Holds the place until a delivery sets representedView.
        content = EmptyNode();
      }
    }

    // Hands a new text on to the loader, or takes its preloaded view. Made
    // once per evaluation and shared by the two events that call it.
    auto textChanged = std::make_shared<const std::function<void(const std::string&)>>(
        [self, configuration, directives, representedView, currentText](const std::string& text) {
          // currentText starts empty, so an empty first text makes no request here. With "ab", the
          // first appearance records it and goes on, and a second appearance with "ab" stops at
          // this line.
          if (text == *currentText) return;
          *currentText = text;
          if (self.messageID) {
            auto& cache = MarkdownContentLoader::viewCache();
            if (auto hit = cache.find({*self.messageID, text}); hit != cache.end()) {
              // Setting the state is enough to show the cached view, so no request is made for
              // this text.
              representedView.set(hit->second);
              return;
            }
            self.contentLoader->loadStreamingView(text, *self.messageID, configuration, directives);
          } else {
            self.contentLoader->loadView(text, configuration, directives);
          }
        });

    Node view = VStack({content})
                    .tint(markdownLinkTint())
                    .font(ctx.environment(markdownFontGroupKey()).body)
                    .environment(markdownOptionsKey(), self.markdownOptions)
                    .environmentObject(self.markdownViewModel)
                    .animation(ui::Animation::defaultAnimation())
                    .transition(ui::TransitionKind::opacity);
    // The appear event hands over the text this evaluation was made with, the change event a later
    // one. If both bring the same text, the check against currentText stops the second.
    return view.onChange<std::string>(self.text, [textChanged](const std::string&, const std::string& now) { (*textChanged)(now); })
        .onAppear([textChanged, text = self.text] { (*textChanged)(text); });
  });
}

}  // namespace zorb::markdown
