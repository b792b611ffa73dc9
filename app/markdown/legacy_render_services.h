// LegacyRenderServices: what the two older markdown renderers (the oldest,
// OldRenderer, and the middle generation, LessOldRenderer) use of the rest
// of the app: feature gates, the typesetter for inline formulas, the text
// measurer for list labels, and the views of blocks that other parts of the
// app draw (code blocks, display formulas, task-list boxes, tool-use cards,
// artifact previews and the renderer extensions of the rich reply blocks).
// A view left unset falls back to its plain form (code as monospaced text,
// a formula through the formula view rendering as the environment's
// `formulaRenderingKey` says, the task-list box of CheckboxView, nothing for
// cards and previews), and an unset extension declines every block.
//
// Plain values; the functions are called on the thread that renders (the
// content loader's render queues for LessOldRenderer, the main loop for
// OldRenderer) and must be safe there; the nodes they return are evaluated
// on the main loop.
//
//   LegacyRenderServices services;
//   services.views = LegacyBlockViews::standard(codeServices, loop, pool, typesetter);
//   OldRenderer renderer(text, OldRendererConfiguration::makeDefault(), {}, directives, services);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/markdown/block_directive_renderer.h"
#include "app/markdown/code_block_view.h"
#include "app/markdown/code_highlighter_theme.h"
#include "app/markdown/feature_gate.h"
#include "app/markdown/formula_typesetter.h"
#include "app/markdown/latex_svg_view.h"
#include "app/markdown/raw_artifact.h"
#include "app/markdown/tool_usage_item.h"
#include "platform/markdown/markup.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/text/text_measurer.h"

namespace zorb::markdown {

struct LegacyBlockViews {
  std::function<ui::Node(std::optional<std::string> language, std::string code, CodeHighlighterTheme theme)> codeBlock;
  // A display formula with its minimum height at the default text size;
  // `legacy` asks for the oldest renderer's variant (clipped when it
  // scrolls).
  std::function<ui::Node(DisplayedLaTeX formula, double minimumHeight, bool legacy)> formula;
  // The task-list box shown in place of a list item's marker; a tap hands
  // the edited markdown to the handler.
  std::function<ui::Node(markup::Markup listItem, std::string text, std::function<void(std::string)> handler)> checkbox;
  std::function<ui::Node(const ToolUsageItem& item)> toolUsageCard;
  std::function<ui::Node(const RawArtifact& artifact)> artifactPreview;
  // Rich reply blocks: a chart (given the code block), an artifact and a
  // link preview (given the block's text trimmed of line breaks); nothing
  // declines the block.
  std::function<std::optional<ui::Node>(const markup::Markup& codeBlock)> chartBlock;
  std::function<std::optional<ui::Node>(const std::string& text)> artifactBlock;
  std::function<std::optional<ui::Node>(const std::string& text)> linkPreviewBlock;

  // Code blocks through CodeBlockView, formulas typeset on `pool` and shown
  // when ready (answers on `loop`). The loop and pool must outlive the
  // views.
  static LegacyBlockViews standard(const CodeBlockServices& code, runtime::MainLoop& loop, runtime::ThreadPool& pool,
                                   FormulaTypesetter typesetter);

  // The views with the stand-ins filled in where none is set.
  ui::Node codeBlockView(std::optional<std::string> language, std::string code, CodeHighlighterTheme theme) const;
  ui::Node formulaView(DisplayedLaTeX formula, double minimumHeight, bool legacy) const;
  ui::Node checkboxView(markup::Markup listItem, std::string text, std::function<void(std::string)> handler) const;
  ui::Node toolUsageCardView(const ToolUsageItem& item) const;
  ui::Node artifactPreviewView(const RawArtifact& artifact) const;
};

struct LegacyRenderServices {
  FeatureGate gate;
  FormulaTypesetter typesetter;
  // Measures list labels; the reference measurer when none is given.
  std::shared_ptr<const ui::TextMeasurer> measurer;
  LegacyBlockViews views;
};

// The minimum height of a display formula at the default text size; the
// formula view scales it with the body text style.
inline constexpr double kFormulaMinimumHeight = 30;

// The body of a block directive: its source text cut from `text` by the
// directive's range (1-based lines, 1-based byte columns, lines ended by a
// line feed; offsets past the end stop at the end), then the part after its
// first "{" and before its last "}" (from its second character when it has
// no "{", to its end when it has no "}", empty when the last "}" comes
// before the first "{").
std::string blockDirectiveBody(const std::string& text, const markup::SourceRange& range);

// The arguments of a directive node in the registry's form.
std::vector<BlockDirectiveArgument> blockDirectiveArguments(const markup::Markup& directive);

// An artifact block's content after its opening tag (as both older renderers
// read it): the closing tag dropped when the artifact is complete, white
// space trimmed at both ends. `openingTagLength` counts UTF-16 units.
std::u16string artifactBody(std::u16string_view text, std::size_t openingTagLength, bool isGenerating);

// A block quote's frame around `content` (its rows already stacked): the
// padding, quote font, faint tinted background, 4-point bar on the leading
// edge and rounded clip of both older renderers.
ui::Node blockQuoteFrame(ui::Node content, const ui::Font& font, const ui::Color& tint);

}  // namespace zorb::markdown
