#include "app/markdown/markdown_view_wrapper.h"

#include "platform/ui/declarative/node_impl.h"

namespace zorb::markdown {

namespace {

// The view's model: the one made when the view first appeared. The state
// holds it through a small holder, so an evaluation that finds it makes no
// model only to drop it.
std::shared_ptr<MarkdownViewModel> viewModel(ui::BuildContext& ctx) {
  struct Holder {
    std::shared_ptr<MarkdownViewModel> model;
  };
  const auto holder = ctx.state<std::shared_ptr<Holder>>(std::make_shared<Holder>()).get();
  if (!holder->model) holder->model = std::make_shared<MarkdownViewModel>();
  return holder->model;
}

ui::Node declarative(const MarkdownViewServices& services, std::shared_ptr<MarkdownViewModel> model, std::string text,
                     MarkdownOptions options) {
  return DeclarativeMarkdownView{std::move(model), services.makeContentLoader(), std::move(text), std::nullopt,
                                 std::move(options), false}
      .body();
}

}  // namespace

ui::Node MarkdownViewWrapper(MarkdownViewServices services, std::string text) {
  return ui::nodes::Component([services = std::move(services), text = std::move(text)](ui::BuildContext& ctx) {
    auto model = viewModel(ctx);
    if (isGateOn(services.featureGate, kMarkdownSelectionGate)) {
      return declarative(services, model, text, MarkdownOptions{});
    }
    return services.legacyView(model, text, MarkdownOptions{});
  });
}

ui::Node RawMarkdownView(MarkdownViewServices services, std::string text, MarkdownOptions markdownOptions) {
  return ui::nodes::Component([services = std::move(services), text = std::move(text),
                               options = std::move(markdownOptions)](ui::BuildContext& ctx) {
    return declarative(services, viewModel(ctx), text, options);
  });
}

}  // namespace zorb::markdown
