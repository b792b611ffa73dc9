/*
 * Builds the artifact sheet: a header, the artifact's content and a bar with copy, the segment
 * control and share. Two entry points feed ArtifactSheetContent, which listens to a list of
 * artifacts, keeps the one with its id in state and picks the view by sheetContent. LaTeX goes
 * further: ArtifactPDFPreviewView takes cached bytes from the model or starts a compile on the
 * services' loop, and PDFPagesView turns the bytes into page pictures. The model is shared along
 * this path, so a file saved for the PDF reaches the share button.
 */
#include "app/conversation/artifacts/artifact_sheet_view.h"

#include "app/conversation/artifacts/artifact_services.h"
#include "app/conversation/artifacts/latex_pdf_loader.h"
#include "app/conversation/artifacts/svg_rewrite.h"
#include "app/conversation/artifacts/view_support.h"
#include "app/conversation/artifacts/web_page_view.h"
#include "app/telemetry/app_log.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/pdf_document.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::artifacts {

using namespace ui::nodes;
using markdown::RawArtifact;
using ui::Node;

// The static key gives callers the same object; its default is null, which artifactServicesIn
// takes as the sign to use the app's services.
const ui::EnvironmentKey<std::shared_ptr<const ArtifactViewServices>>& artifactServicesKey() {
  static const ui::EnvironmentKey<std::shared_ptr<const ArtifactViewServices>> key{"artifactViewServices", nullptr};
  return key;
}

namespace {

std::shared_ptr<const ArtifactViewServices>& appServices() {
  static std::shared_ptr<const ArtifactViewServices> services;
  return services;
}

}  // namespace

void setAppArtifactServices(std::shared_ptr<const ArtifactViewServices> services) {
  appServices() = std::move(services);
}

std::shared_ptr<const ArtifactViewServices> artifactServicesIn(const ui::BuildContext& ctx) {
  auto services = ctx.environment(artifactServicesKey());
  // The result is still null when neither place has services, so callers test it before use.
  return services ? services : appServices();
}

namespace {

Node webPage(std::string html, std::string id) {
  return Hosted([] { return std::make_shared<WebPageView>(); },
                [html](ui::View& v) { static_cast<WebPageView&>(v).loadHTML(html); })
      .id(std::move(id));
}

Node codeView(const ArtifactViewServices* services, const std::string& language, const std::string& code) {
  Node view = services && services->codeView ? services->codeView(language, code) : Text(code);
  return view.font(ui::Font::monospacedSystemFont(ui::Font::preferred(ui::TextStyle::caption1).pointSize()))
      .padding(ui::Edge::horizontal, 20).padding(ui::Edge::bottom, 20).maxWidth(1e300, ui::Alignment::leading());
}

// Scripts off for drawings: the page's own policy forbids them.
constexpr const char* kNoScripts =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'\">"
    "<style>html,body{margin:0;height:100%;overflow:hidden;background:transparent}</style>";

}  // namespace

Node HTMLView(std::string htmlString) { return webPage(std::move(htmlString), "html"); }

// The policy has to come before the drawing's markup, because a policy in a meta element does not
// cover what precedes it.
Node SVGWebView(std::string svg) { return webPage(kNoScripts + svgPreviewPage(svg), "svg"); }

Node PDFPagesView(std::string data) {
  return Component([data](ui::BuildContext& ctx) -> Node {
    struct Pages {
      std::optional<ui::PdfDocument> document;
      double width = 0;
      std::vector<ui::Image> images;
    };
    auto pages = ctx.state<std::shared_ptr<Pages>>(nullptr);
    // The first build opens the document, stores it and draws nothing; the pages are left to a
    // later build.
    if (!pages.get()) {
      auto made = std::make_shared<Pages>();
      // A document that fails to open is stored as empty, so later builds draw nothing and do not
      // parse the bytes again.
      if (auto doc = ui::PdfDocument::openData(data, "document.pdf"); doc.ok()) made->document.emplace(std::move(doc.value()));
      pages.set(made);
      return EmptyNode();
    }
    auto held = pages.get();
    if (!held->document) return EmptyNode();
    return GeometryReader([held](const ui::GeometryProxy& proxy) -> Node {
      const double width = proxy.size.width;
      if (width <= 0) return EmptyNode();
      // Pictures are kept for one width and made again when it changes; builds at the same width
      // reuse them. The holder is changed in place, without a state write, so drawing does not
      // itself ask for another build.
      if (width != held->width) {
        held->images.clear();
        held->width = width;
        for (int i = 0; i < held->document->pageCount(); ++i) {
          const ui::Size page = held->document->pageSize(i);
          // The width is the divisor below, so a page without one is left out.
          if (page.width <= 0) continue;
          // The height keeps the page's proportions: a 600 by 800 page shown 300 wide is drawn 800
          // * 300 / 600 = 400 high.
          auto image = held->document->renderPage(i, {width, page.height * width / page.width}, 2);
          if (image.ok()) held->images.push_back(image.value());
        }
      }
      std::vector<Node> rows;
      for (std::size_t i = 0; i < held->images.size(); ++i) {
        // Ids count the pictures made, not the document's pages: if the second of three pages
        // fails to render, the third gets the id page1.
        rows.push_back(ImageNode(held->images[i]).resizable().aspectRatio(std::nullopt).id("page" + std::to_string(i)));
      }
      return ScrollView(VStack({.spacing = 8}, std::move(rows)));
    });
  });
}

Node ArtifactPDFPreviewView(std::shared_ptr<ArtifactSheetViewModel> model, RawArtifact artifact, bool isFinished) {
  return Component([model, artifact, isFinished](ui::BuildContext& ctx) -> Node {
    struct LoadState {
      std::optional<std::string> pdf;
      std::optional<std::string> error;
    };
    auto state = ctx.state<std::shared_ptr<const LoadState>>(std::make_shared<LoadState>());
    auto services = artifactServicesIn(ctx);
    auto load = [model, artifact, state, services] {
      const std::string key = pdfKey(artifact);
      // An entry can exist with a file and no bytes, since the two are set separately; such an
      // entry does not count as loaded.
      if (const auto* loaded = model->loaded(key); loaded && !loaded->data.empty()) {
        telemetry::logMessage("Starting to load latex preview", telemetry::LogLevel::network);
        state.set(std::make_shared<LoadState>(LoadState{loaded->data, std::nullopt}));
        return;
      }
      // A compile needs the services, their loop and the runner; if one is missing, the view shows
      // an error at once instead of staying on the progress view.
      if (!services || !services->loop || !services->latex.runCode) {
        state.set(std::make_shared<LoadState>(LoadState{std::nullopt, "The code runner is not available"}));
        return;
      }
      // The coroutine lambda captures nothing and takes its values as parameters: those are copied
      // into the coroutine's frame, whereas captures would die with the lambda object while the
      // task is still waiting.
      auto run = [](LatexPdfServices latex, std::shared_ptr<ArtifactSheetViewModel> model, RawArtifact artifact,
                    ui::State<std::shared_ptr<const LoadState>> state) -> runtime::Task<void> {
        auto pdf = co_await loadLatexPreview(std::move(latex), std::move(model), std::move(artifact));
        // The state outlives the view only as a slot nobody reads.
        state.set(std::make_shared<LoadState>(pdf.ok() ? LoadState{pdf.value(), std::nullopt}
                                                       : LoadState{std::nullopt, pdf.error().message()}));
      };
      runtime::spawnDetached(*services->loop, run(services->latex, model, artifact, state));
    };
    const auto& s = *state.get();
    Node body;
    if (s.pdf) {
      body = PDFPagesView(*s.pdf).id("pdf");
    } else if (s.error) {
      body = Text(*s.error).opacity(0.5).padding(20).id("error");
    } else {
      body = ProgressView().id("loading");
    }
    return VStack({body})
        .onAppear([load, isFinished] {
          // LaTeX that is still streaming is not compiled: the progress view stays until
          // isFinished turns true, and the handler below then starts the load.
          if (isFinished) load();
        })
        .onChange<bool>(isFinished, [load](const bool&, const bool& now) {
          if (now) load();
        });
  });
}

// isFinished is a function so that a build can ask for the current answer; startSegment is just
// the initial value of the segment state.
Node ArtifactSheetContent(runtime::CurrentValuePublisher<std::vector<RawArtifact>> artifacts, std::string id,
                          std::shared_ptr<ArtifactSheetViewModel> model, std::function<bool()> isFinished,
                          int startSegment) {
  return Component([artifacts, id, model, isFinished, startSegment](ui::BuildContext& ctx) -> Node {
    // Observing the model lets the sheet follow a saved file or a finished message, which change
    // the share item and the LaTeX view.
    ctx.observe(model);
    auto rawArtifact = ctx.state<std::optional<RawArtifact>>(std::nullopt);
    auto segment = ctx.state<int>(startSegment);
    auto copied = ctx.state<bool>(false);
    auto services = artifactServicesIn(ctx);
    ui::Window* window = ctx.window();
    auto dismiss = ctx.environment(appui::PresentationEnvironment::dismiss());
    const ui::Color primary = ui::Color::system(ui::SystemColor::label);

    Node content = EmptyNode();
    std::vector<Node> bar;
    const std::optional<RawArtifact>& artifact = rawArtifact.get();
    // Until the publisher has delivered the artifact, the sheet has an empty body, an empty bar
    // and the title Artifact.
    if (artifact) {
      const SheetContent shown = sheetContent(*artifact, segment.get());
      switch (shown.kind) {
        case SheetContentKind::code:
          content = ScrollView(codeView(services.get(), shown.language, artifact->content));
          break;
        case SheetContentKind::text:
          content = ScrollView(Text(artifact->content).padding(ui::Edge::horizontal, 20).padding(ui::Edge::bottom, 20));
          break;
        case SheetContentKind::markdown:
          content = ScrollView((services && services->markdownView ? services->markdownView(artifact->content)
                                                                    : Text(artifact->content))
                                   .padding(ui::Edge::horizontal, 20)
                                   .padding(ui::Edge::bottom, 20));
          break;
        case SheetContentKind::html: content = HTMLView(artifact->content); break;
        case SheetContentKind::svg: content = SVGWebView(artifact->content); break;
        case SheetContentKind::latexPdf:
          content = ArtifactPDFPreviewView(model, *artifact, isFinished()).id("latex");
          break;
      }
      // The id follows the kind, so going from code (content-0) to html (content-3) changes it,
      // while new text of the same kind does not.
      content = content.id("content-" + std::to_string(static_cast<int>(shown.kind)));

      const std::string text = artifact->content;
      // Both symbols stay in the stack and swap opacity, so the button keeps its size.
      bar.push_back(Button(ZStack({ImageNode(ui::Image::systemNamed("square.on.square")).opacity(copied.get() ? 0 : 1),
                                   ImageNode(ui::Image::systemNamed("checkmark")).opacity(copied.get() ? 1 : 0)}),
                           [window, text, copied] {
                             if (window) {
                               window->system().haptic(ui::HapticKind::notificationSuccess);
                               window->system().pasteboard.setString(text);
                               window->timeline().post(2, [copied] { copied.set(false); });
                             }
                             copied.set(true);
                           })
                        .accessibilityIdentifier("artifact-copy"));
      bar.push_back(Spacer());
      if (showsCodePreviewPicker(*artifact)) {
        // The tags are the segment numbers sheetContent reads: 0 for code, 1 for preview.
        auto option = [segment, primary](const char* title, int tag) {
          const bool on = segment.get() == tag;
          return Button(Text(title).font(ui::Font::preferred(ui::TextStyle::footnote)).fontWeight(ui::FontWeight::semibold)
                            .padding(ui::EdgeInsets{6, 16, 6, 16})
                            .background(RoundedRectangle(7, true).fill(on ? ui::Color::system(ui::SystemColor::systemBackground)
                                                                          : ui::Color::clear())),
                        [segment, tag] { segment.set(tag); })
              .accessibilityIdentifier(std::string("segment-") + title);
        };
        bar.push_back(HStack({.spacing = 0}, {option("Code", 0), option("Preview", 1)})
                          .padding(2)
                          .background(RoundedRectangle(9, true).fill(primary.withAlphaComponent(0.08)))
                          .accessibilityLabel("Select"));
        bar.push_back(Spacer());
      }
      // The key depends on the content, so a file saved for earlier text is not offered; the text
      // itself is shared then.
      const auto file = model->loadedLocalURL(pdfKey(*artifact));
      const std::string shared = file ? file->string() : text;
      bar.push_back(Button(ImageNode(ui::Image::systemNamed("square.and.arrow.up")),
                           [window, shared] {
                             if (!window) return;
                             ui::ShareRecord record;
                             record.items = {shared};
                             window->system().shares.push_back(std::move(record));
                           })
                        .accessibilityIdentifier("artifact-share"));
    }

    // The wide side padding keeps a long title clear of the close button, and being equal on both
    // sides it leaves the title centred.
    Node header = ZStack({Text(artifact ? artifact->title : std::string("Artifact"))
                              .fontWeight(ui::FontWeight::semibold)
                              .lineLimit(1)
                              .padding(ui::Edge::horizontal, 56),
                          HStack({Spacer(), appui::ToolbarDismissButton(true, dismiss).accessibilityIdentifier("artifact-close")})})
                      .padding(ui::EdgeInsets{14, 16, 10, 16});
    // Header and bar keep their own height, and the unbounded frame gives the rest to the content.
    Node sheet = VStack({.spacing = 0},
                        {header.fixedSize(false, true),
                         content.frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300,
                                       ui::Alignment::top()),
                         HStack(std::move(bar)).padding(ui::EdgeInsets{10, 20, 10, 20}).fixedSize(false, true)})
                     .background(ui::Color::system(ui::SystemColor::systemBackground));
    return receiving(sheet, artifacts, [rawArtifact, id](const std::vector<RawArtifact>& list) {
      for (const RawArtifact& a : list) {
        if (a.id == id) {
          // An equal copy is not stored again, which avoids a state write when some other artifact
          // in the list changes. If the id is absent from a list, the last copy stays on show.
          if (rawArtifact.get() != a) rawArtifact.set(a);
          return;
        }
      }
    });
  });
}

Node ArtifactSheetView(std::shared_ptr<markdown::MarkdownViewModel> markdownViewModel, std::string id,
                       bool isFinished) {
  return Component([markdownViewModel, id, isFinished](ui::BuildContext& ctx) -> Node {
    auto model = ctx.state<std::shared_ptr<ArtifactSheetViewModel>>(nullptr);
    // The model lives in state so that compiled PDFs outlast rebuilds; the first build just makes
    // it.
    if (!model.get()) {
      auto made = std::make_shared<ArtifactSheetViewModel>(isFinished);
      model.set(made);
      return EmptyNode();
    }
    return ArtifactSheetContent(markdownViewModel->rawArtifacts, id, model.get(), [isFinished] { return isFinished; });
  });
}

Node ArtifactSheetViewNew(std::shared_ptr<markdown::MarkdownContentViewModel> markdownContentViewModel,
                          std::shared_ptr<ArtifactSheetViewModel> model, std::string id) {
  // Here the answer is read from the shared model, so setFinished can reach an open sheet through
  // its observation of the model and start the compile.
  return ArtifactSheetContent(markdownContentViewModel->rawArtifacts, std::move(id), model,
                              [model] { return model->isFinished(); })
      .environmentObject(markdownContentViewModel);
}

}  // namespace zorb::conversation::artifacts
