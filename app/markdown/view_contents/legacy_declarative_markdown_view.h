// LegacyDeclarativeMarkdownView: a markdown text shown with the oldest
// renderer, synchronously: every evaluation prepares the text (preprocessed
// when the options carry the tag expressions, then a space and fifty
// zero-width spaces appended), parses it (block directives only when the
// environment's registry has a provider), walks the document's children
// with a renderer made from the prepared text, a configuration built from
// the environment and the registry, and shows their consolidated view.
// Nothing survives an evaluation; there is no loader, cache or animation.
//
// `Renderer` is the oldest renderer (OldRenderer): a visitor of the
// document giving one ViewContent per node, made as
//   Renderer(std::string text, typename Renderer::Configuration configuration,
//            std::function<void(const std::string&)> editHandler,
//            std::shared_ptr<BlockDirectiveRenderer> blockDirectiveRenderer,
//            typename Renderer::Services services)
// whose Configuration has the fields filled in below; the services (what
// the renderer draws blocks with) are the view's.
//
// Built anywhere; evaluated (and rendered) on the main loop.
//
//   Node text = LegacyDeclarativeMarkdownView<OldRenderer>{model, reply, MarkdownOptions{}, gate, services}.body();
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/markdown/block_directive_renderer.h"
#include "app/markdown/feature_gate.h"
#include "app/markdown/markdown_environment.h"
#include "app/markdown/markdown_options.h"
#include "app/markdown/markdown_view_model.h"
#include "app/markdown/view_contents/old_markdown_font_group.h"
#include "app/markdown/view_contents/view_content.h"
#include "platform/markdown/markup.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/text_environment.h"

namespace zorb::markdown {

// The text the oldest renderer parses: `text` preprocessed when `options`
// carry the tag expressions (with `gate` for the gated steps), then one
// space and fifty U+200B ZERO WIDTH SPACE.
std::string legacyPreparedText(const std::string& text, const MarkdownOptions& options, const FeatureGate& gate = {});

template <class Renderer>
struct LegacyDeclarativeMarkdownView {
  std::shared_ptr<MarkdownViewModel> markdownViewModel;
  std::string text;
  MarkdownOptions markdownOptions;
  FeatureGate featureGate;  // for the preprocessor's gated steps
  typename Renderer::Services rendererServices{};

  ui::Node body() const {
    const LegacyDeclarativeMarkdownView self = *this;
    return ui::nodes::Component([self](ui::BuildContext& ctx) {
      const OldMarkdownFontGroup fonts = ctx.environment(oldMarkdownFontGroupKey());
      return ui::nodes::VStack({self.renderedContent(ctx)})
          .tint(markdownLinkTint())
          .font(fonts.body)
          .environment(markdownOptionsKey(), self.markdownOptions)
          .environmentObject(self.markdownViewModel);
    });
  }

  // The consolidated content of the whole text, rendered now.
  ui::Node renderedContent(const ui::BuildContext& ctx) const {
    std::string prepared = legacyPreparedText(text, markdownOptions, featureGate);
    typename Renderer::Configuration configuration;
    configuration.role = ctx.environment(markdownViewRoleKey());
    configuration.lineSpacing = ctx.environment(ui::lineSpacingKey());
    configuration.componentSpacing = ctx.environment(markdownComponentSpacingKey());
    configuration.inlineCodeTintColor = ctx.environment(oldInlineCodeTintColorKey());
    configuration.blockQuoteTintColor = ctx.environment(blockQuoteTintColorKey());
    configuration.fontGroup = ctx.environment(oldMarkdownFontGroupKey());
    configuration.foregroundStyleGroup = ctx.environment(markdownForegroundStyleGroupKey());
    configuration.codeBlockTheme = ctx.environment(codeHighlighterThemeKey());
    configuration.listIndent = ctx.environment(listIndentKey());
    configuration.unorderedListBullet = ctx.environment(unorderedListBulletKey());
    configuration.tableOptions = ctx.environment(tableOptionsKey());
    configuration.svgImageScaleMultiplier = ctx.environment(svgImageScaleMultiplierKey());
    configuration.svgImageScale = svgImageScale(ctx);
    std::shared_ptr<BlockDirectiveRenderer> directives = ctx.environment(blockDirectiveRendererKey());

    Renderer renderer(prepared, std::move(configuration), [](const std::string&) {}, directives, rendererServices);
    markup::ParseOptions parse;
    parse.parseBlockDirectives = directives && !directives->empty();
    markup::Markup document = markup::parseDocument(prepared, parse);
    return consolidateViewContents(renderer.visitChildren(document), true).view;
  }
};

}  // namespace zorb::markdown
