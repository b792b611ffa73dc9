/*
 * Builds a framed code block out of nested components: a header with the copy button above the
 * code text. RawCodeBlockViewWrapper keeps the highlighted string and its controller in component
 * state and gives the controller a binding to that string; a value written there is merged with
 * the current code by displayedCode when the text is next built. The components hold the loop, the
 * pasteboard and the highlighter without owning them, so these must outlive the views.
 */
#include "app/markdown/code_block_view.h"

#include <cctype>
#include <memory>

#include "app/markdown/markdown_environment.h"
#include "app/markdown/raw_code_block_view.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::markdown {

using namespace ui::nodes;
using ui::Alignment;
using ui::Node;

namespace {

// Works byte by byte; the cast is needed because toupper is undefined for the negative values a
// plain char can have.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

using ui::hierarchical::primary;

}  // namespace

// With "let a" highlighted and the code now "let ab", the result is the coloured "let a" followed
// by a plain "b". If the code has become "var a", the prefix test fails and the whole text is
// plain, so stale colours are not put on other characters.
ui::AttributedString displayedCode(const std::string& code, const std::optional<ui::AttributedString>& highlighted) {
  ui::AttributedString plain(code);
  if (!highlighted) return plain;
  const std::u16string& all = plain.utf16();
  const std::u16string& coloured = highlighted->utf16();
  if (coloured.size() > all.size() || all.compare(0, coloured.size(), coloured) != 0) return plain;
  ui::AttributedString shown = *highlighted;
  if (coloured.size() < all.size()) shown.append(ui::AttributedString::fromUtf16(all.substr(coloured.size())));
  return shown;
}

Node CopyButton(const CodeBlockServices& services, std::string content) {
  // Only the pointers are captured, as the services reference may be gone when the component is
  // evaluated.
  runtime::MainLoop* loop = &services.loop;
  ui::Pasteboard* pasteboard = services.pasteboard;
  return Component([loop, pasteboard, content = std::move(content)](ui::BuildContext& ctx) {
    auto copied = ctx.state<bool>(false);
    const bool isCopied = copied.get();
    // Both symbols stay in the stack and trade opacity and scale, which lets the change animate as
    // a cross-fade.
    Node icon = ZStack({ImageNode(ui::Image::systemNamed("checkmark"))
                            .scaleEffect(isCopied ? 1 : 0.8)
                            .opacity(isCopied ? 1 : 0),
                        ImageNode(ui::Image::systemNamed("doc.on.clipboard"))
                            .scaleEffect(isCopied ? 0.8 : 1)
                            .opacity(isCopied ? 0 : 1)});
    Node label = HStack({.spacing = 6}, {icon, Text(isCopied ? "Copied!" : "Copy").animation(std::nullopt)});
    return Button(label,
                  [loop, pasteboard, content, copied] {
                    if (pasteboard) pasteboard->setString(content);
                    ui::withAnimation(ui::Animation::spring(0.2, 1), [&] { copied.set(true); });
                    // Each tap resets the label two seconds after itself.
                    loop->asyncAfter(std::chrono::milliseconds(static_cast<int>(kCopiedConfirmationSeconds * 1000)),
                                     [copied] {
                                       // Timers are not cancelled: after taps at 0 and 1.5
                                       // seconds, the first timer turns the label back at 2
                                       // seconds.
                                       ui::withAnimation(ui::Animation::spring(0.4, 1), [&] { copied.set(false); });
                                     });
                  })
        .foregroundColor(primary());
  });
}

Node RawCodeBlockViewWrapper(const CodeBlockServices& services, std::optional<std::string> language, std::string code,
                             CodeHighlighterTheme theme) {
  runtime::MainLoop* loop = &services.loop;
  CodeHighlighter* highlighter = services.highlighter;
  return Component([=](ui::BuildContext& ctx) {
    auto attributedCode = ctx.state<std::optional<ui::AttributedString>>(std::nullopt);
    // Reads and writes go through the state handle, so the controller can keep using this binding
    // after the evaluation that made it.
    ui::Binding<std::optional<ui::AttributedString>> binding(
        [attributedCode] { return attributedCode.get(); },
        [attributedCode](std::optional<ui::AttributedString> value) { attributedCode.set(std::move(value)); });
    // The highlighting state lives as long as this place in the tree.
    auto controller = ctx.state<std::shared_ptr<RawCodeBlockView>>(nullptr);
    // Built once and then kept; later values of the code and the theme reach it through the
    // setters below.
    if (!controller.get()) {
      controller.set(std::make_shared<RawCodeBlockView>(*loop, highlighter, binding, language, code, theme));
    }
    std::shared_ptr<RawCodeBlockView> view = controller.get();
    // Whatever is not dark, an unspecified style included, counts as light.
    const ColorScheme scheme =
        ctx.traits().userInterfaceStyle == ui::UserInterfaceStyle::dark ? ColorScheme::dark : ColorScheme::light;
    view->setCode(code);
    view->setTheme(theme);

    // Drawn from the current code and not from the highlighted text alone, so new characters show
    // before they are coloured. The fixed vertical size lets long lines wrap without the text
    // being cut short.
    return Text(displayedCode(code, attributedCode.get()))
        .lineSpacing(kCodeLineSpacing)
        .fixedSize(false, true)
        .maxWidth(1e300, Alignment::leading())
        .onAppear([view, scheme] { view->onAppear(scheme); })
        .onChange<int>(static_cast<int>(scheme), [view](const int&, const int& now) {
          view->setColorScheme(static_cast<ColorScheme>(now));
        });
  });
}

Node CodeBlockView(const CodeBlockServices& services, std::optional<std::string> language, std::string code,
                   CodeHighlighterTheme theme) {
  return Component([services, language = std::move(language), code = std::move(code),
                    theme = std::move(theme)](ui::BuildContext& ctx) {
    const MarkdownFontGroup fonts = ctx.environment(markdownFontGroupKey());
    const ui::Font caption = ui::Font::preferred(ui::TextStyle::caption1);
    std::vector<Node> header;
    if (language) {
      header.push_back(Text(upper(*language))
                           .foregroundColor(primary().opacity(0.3))
                           .font(ui::Font::monospacedSystemFont(caption.pointSize())));
    }
    // The spacer keeps the copy button at the trailing edge, with or without a language label.
    header.push_back(Spacer());
    header.push_back(CopyButton(services, code).font(caption).scaleEffect(0.95, ui::UnitPoint::trailing()));
    Node headerRow = HStack(std::move(header))
                         .padding(ui::EdgeInsets{9, 14, 8, 14})
                         .background(primary().opacity(0.03));
    // The wrapper sets no font itself; the code font from the environment is applied here.
    Node body = RawCodeBlockViewWrapper(services, language, code, theme)
                    .font(fonts.codeBlock)
                    .padding(ui::EdgeInsets{12, 14, 14, 14});
    // This tint also lies under the header's own, which makes the header slightly stronger.
    // Clipping comes last so that the rounded corners cut both backgrounds.
    return VStack({.spacing = 0}, {headerRow, body})
        .background(primary().opacity(0.02))
        .clipShape(ui::ShapeSpec{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 8, .continuous = true});
  });
}

}  // namespace zorb::markdown
