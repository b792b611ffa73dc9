// The three markdown views: the declarative view on its content loader, the
// legacy view on the oldest renderer, and the wrapper choosing between them.
#include <gtest/gtest.h>

#include "app/markdown/manual_queue.h"
#include "app/markdown/markdown_view_wrapper.h"
#include "app/markdown/selectable_views/declarative_markdown_view.h"
#include "app/markdown/view_contents/legacy_declarative_markdown_view.h"
#include "platform/markdown/markup_visitor.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::markdown {
namespace {

using namespace ui::nodes;
using ui::Node;

using testing::ManualQueue;

// Loaders whose renders show the prepared text, recording what each render
// was given and the model the rendered view finds in its environment.
class LoaderFixture {
 public:
  // The render closure runs when a request is carried out, so configurations and registries grow
  // with renders. The Component inside it runs when the tree evaluates the result, so modelsSeen
  // grows only once a rendered view is shown. Both closures hold a bare `this`, so the fixture
  // must stay alive while its loaders or their views are in use.
  std::shared_ptr<MarkdownContentLoader> makeLoader() {
    MarkdownContentLoader::Render show = [this](const std::string& text, const RendererConfiguration& configuration,
                                                const std::shared_ptr<const BlockDirectiveRenderer>& directives) {
      configurations.push_back(configuration);
      registries.push_back(directives);
      return Component([this, text](ui::BuildContext& ctx) {
        modelsSeen.push_back(ctx.environmentObject<MarkdownViewModel>().get());
        return Text(text);
      });
    };
    return MarkdownContentLoader::create({render, output, preload, main}, clock, std::move(show));
  }
  // Runs the loader's queues and shows what they delivered.
  void settle(ui::TestApp& app) {
    // Drained in this order so that work a render job hands on to the output or main queue still
    // runs within the same call. The preload queue is left alone, and the final advance lets the
    // app show what arrived.
    render.drain();
    output.drain();
    main.drain();
    app.advance(0.1);
  }

  runtime::VirtualClock clock;
  // The queues are built from the clock, and members are initialised in declaration order, so the
  // clock has to stay declared above them.
  ManualQueue render{clock}, output{clock}, preload{clock}, main{clock};
  std::vector<RendererConfiguration> configurations;
  std::vector<std::shared_ptr<const BlockDirectiveRenderer>> registries;
  // Bare pointers, kept only to compare identities; nothing reads through them.
  std::vector<const MarkdownViewModel*> modelsSeen;
};

// A parent whose text the test changes; every change re-evaluates the view.
struct Driven {
  // Both handles are assigned inside the component, so set() means something only after the root
  // has been evaluated once. Setting tick re-evaluates the parent with the same text, which
  // separates the effect of an evaluation from that of a new text.
  ui::State<std::string> text;
  ui::State<int> tick;
  // The component captures `this` and calls `make` afresh in each evaluation, so the view under
  // test is rebuilt each time while its own state has to survive in the tree.
  Node root(std::function<Node(const std::string&)> make) {
    return Component([this, make](ui::BuildContext& ctx) {
      text = ctx.state<std::string>(initial);
      tick = ctx.state<int>(0);
      return VStack({make(text.get())}).frame(320, std::nullopt);
    });
  }
  // Starting value for the text state; later evaluations keep what set() stored, not this.
  std::string initial;
};

class DeclarativeMarkdownViewTest : public ::testing::Test, protected LoaderFixture {
 protected:
  // The view cache is static and outlives a test, so it is emptied on both sides: an entry left
  // under the same message id and text would spare a later test the render it counts.
  void SetUp() override { MarkdownContentLoader::viewCache().clear(); }
  void TearDown() override { MarkdownContentLoader::viewCache().clear(); }
  std::shared_ptr<MarkdownViewModel> model = std::make_shared<MarkdownViewModel>();
};

// Without a message id the view takes only the results of its own requests. The test follows one
// view through first render, stray streamed result, unchanged text and changed text, counting
// queued jobs before each drain.
TEST_F(DeclarativeMarkdownViewTest, FreeStandingTextRendersThroughItsOwnLoaderAndIgnoresStreamedResults) {
  auto loader = makeLoader();
  int announced = 0;
  auto announcements = loader->viewLoaded.sink([&](const std::string&) { ++announced; });
  ui::TestApp app;
  Driven driven{.initial = "Hello"};
  app.setRoot(driven.root([&](const std::string& text) {
    return DeclarativeMarkdownView{model, loader, text, std::nullopt, MarkdownOptions{}, false}.body();
  }));
  app.advance(0.1);
  // On first appearance the content and the text hook both ask.
  EXPECT_EQ(render.jobs.size(), 2u);
  settle(app);
  EXPECT_TRUE(app.find(ui::byText("Hello")));
  // The view puts its model in the environment of what it shows, so rendered content can reach it.
  EXPECT_EQ(modelsSeen.back(), model.get());

  // Streamed results are for views with a message id.
  loader->asyncLoadedView.send({"m1", Text("streamed")});
  app.advance(0.1);
  EXPECT_FALSE(app.find(ui::byText("streamed")));

  // The same text again asks for nothing; a new one keeps the old view until
  // its own arrives.
  driven.tick.set(1);
  // The two first jobs were drained by settle, so an empty queue here means that this evaluation
  // asked for nothing.
  app.advance(0.1);
  EXPECT_TRUE(render.jobs.empty());
  driven.text.set("Hello again");
  app.advance(0.1);
  // One job this time, not two: a view is already there for the content to show, so only the text
  // hook asks.
  EXPECT_EQ(render.jobs.size(), 1u);
  EXPECT_TRUE(app.find(ui::byText("Hello")));
  settle(app);
  EXPECT_TRUE(app.find(ui::byText("Hello again")));
  EXPECT_FALSE(app.find(ui::byText("Hello")));
  // An announcement carries a message id, and this view has none to send.
  EXPECT_EQ(announced, 0);
}

TEST_F(DeclarativeMarkdownViewTest, AnEmptyFirstTextIsRenderedOnceAndShowsNothingMeanwhile) {
  auto loader = makeLoader();
  ui::TestApp app;
  app.setRoot(DeclarativeMarkdownView{model, loader, "", std::nullopt, MarkdownOptions{}, false}.body());
  app.advance(0.1);
  // The queue is not drained, so the job stays countable. It is the content's own request; a
  // non-empty first text would have given two, as in the test above.
  EXPECT_EQ(render.jobs.size(), 1u) << "the hook does nothing for the empty text";
}

TEST_F(DeclarativeMarkdownViewTest, AMessageShowsItsPreloadedViewAndOnlyItsOwnStreamedResults) {
  auto loader = makeLoader();
  std::vector<std::string> announced;
  auto announcements = loader->viewLoaded.sink([&](const std::string& id) { announced.push_back(id); });
  // The key is the pair of message id and text, and the entry must be there before the first
  // evaluation looks it up. The changed text further down no longer matches it and has to be
  // rendered.
  MarkdownContentLoader::viewCache()[{"m1", "Cached reply"}] = Text("from the cache");
  ui::TestApp app;
  Driven driven{.initial = "Cached reply"};
  app.setRoot(driven.root([&](const std::string& text) {
    return DeclarativeMarkdownView{model, loader, text, "m1", MarkdownOptions{}, false}.body();
  }));
  app.advance(0.1);
  EXPECT_TRUE(app.find(ui::byText("from the cache")));
  EXPECT_TRUE(render.jobs.empty()) << "a preloaded view needs no render";
  // Exactly one announcement: the cached view was ready at the first evaluation, and nothing has
  // caused a second one.
  EXPECT_EQ(announced, std::vector<std::string>{"m1"});

  // A new text streams; another message's result on the shared loader
  // leaves the view alone.
  driven.text.set("Cached reply, continued");
  app.advance(0.1);
  // Requested after the view's own text and carried by the same queues, so both results come
  // through in one settle. Were the ids not compared, this one could take the place of the reply.
  loader->loadStreamingView("Someone else", "m2", RendererConfiguration::shared());
  settle(app);
  EXPECT_TRUE(app.find(ui::byText("Cached reply, continued")));
  EXPECT_FALSE(app.find(ui::byText("Someone else")));
  EXPECT_EQ(configurations.back().markdownOptions, MarkdownOptions{});
}

// No queue is drained in this test, so the view never gets a result and each evaluation finds it
// as empty as the first did.
TEST_F(DeclarativeMarkdownViewTest, WithoutAViewAMessageAnnouncesItselfOnEveryEvaluation) {
  auto loader = makeLoader();
  int announced = 0;
  auto announcements = loader->viewLoaded.sink([&](const std::string&) { ++announced; });
  ui::TestApp app;
  Driven driven{.initial = "Reply"};
  app.setRoot(driven.root([&](const std::string& text) {
    return DeclarativeMarkdownView{model, loader, text, "m1", MarkdownOptions{}, false}.body();
  }));
  app.advance(0.1);
  driven.tick.set(1);
  app.advance(0.1);
  EXPECT_EQ(announced, 2);
  // The first evaluation queues two jobs, one from the content and one from the hook. The tick
  // queues a third from the content alone, since the text is unchanged and the hook stays quiet.
  EXPECT_EQ(render.jobs.size(), 3u) << "two evaluations and the hook";
}

// With the last flag true the content is rendered during the evaluation itself, so the text is on
// screen before any queue has been drained.
TEST_F(DeclarativeMarkdownViewTest, InstantLoadingRendersOnEveryEvaluation) {
  auto loader = makeLoader();
  int announced = 0;
  auto announcements = loader->viewLoaded.sink([&](const std::string&) { ++announced; });
  ui::TestApp app;
  Driven driven{.initial = "Now"};
  app.setRoot(driven.root([&](const std::string& text) {
    return DeclarativeMarkdownView{model, loader, text, "m1", MarkdownOptions{}, true}.body();
  }));
  app.advance(0.1);
  EXPECT_TRUE(app.find(ui::byText("Now")));
  // Although the view has a message id, rendering in place announces nothing, unlike the queued
  // path in the test above.
  EXPECT_EQ(announced, 0);
  EXPECT_EQ(configurations.size(), 1u);
  // The hook's streamed view is stored, yet each evaluation renders again:
  // the streamed render, the evaluation its arrival causes, the next one.
  settle(app);
  driven.tick.set(1);
  app.advance(0.1);
  // The count runs on from the 1 checked above: 1 first evaluation + 1 streamed render + 1
  // evaluation on its arrival + 1 for the tick = 4.
  EXPECT_EQ(configurations.size(), 4u);
  EXPECT_TRUE(app.find(ui::byText("Now")));
}

TEST_F(DeclarativeMarkdownViewTest, TheConfigurationComesFromTheEnvironment) {
  auto loader = makeLoader();
  ui::TestApp app({.traits = {.preferredContentSizeCategory = ui::ContentSizeCategory::accessibilityMedium}});
  Node view = DeclarativeMarkdownView{model, loader, "x", std::nullopt, MarkdownOptions{}, false}.body();
  auto registry = std::make_shared<BlockDirectiveRenderer>();
  view = markdownForegroundStyle(view, ui::Color::white(), ColorableComponent::tableHeader);
  // The styles and the registry are wrapped around a finished node, so the view can learn of them
  // only through its environment when it is evaluated.
  app.setRoot(markdownTint(listIndent(markdownComponentSpacing(view, 4), 30), ui::Color::white(),
                           TintableComponent::inlineCodeBlock)
                  .environment(blockDirectiveRendererKey(), registry));
  app.advance(0.1);
  // Draining this queue is enough: the configuration is recorded as the render runs, before any
  // result is delivered.
  render.drain();
  // Fatal, because back() on an empty vector is undefined.
  ASSERT_FALSE(configurations.empty());
  const RendererConfiguration& c = configurations.back();
  EXPECT_EQ(c.componentSpacing, 4);
  EXPECT_EQ(c.listIndent, 30);
  EXPECT_EQ(c.inlineCodeTintColor, ui::Color::white());
  // Nothing above sets the bullet or the scale multiplier, so these two checks pin the defaults
  // that the view fills in itself.
  EXPECT_EQ(c.unorderedListBullet, "\u2022");
  EXPECT_EQ(c.foregroundStyleGroup.style(ColorableComponent::tableHeader), ui::Color::white());
  // Styling the table header must leave the other components without a style of their own.
  EXPECT_FALSE(c.foregroundStyleGroup.style(ColorableComponent::h1));
  EXPECT_EQ(c.svgImageScaleMultiplier, 0.12);
  // The scale comes from the app's content size category, about 1.647 here. It is the result of a
  // division, hence the tolerance, while values passed through unchanged are compared exactly.
  EXPECT_NEAR(c.svgImageScale, 28.0 / 17.0, 1e-9);
  EXPECT_EQ(registries.back(), registry) << "the environment's block directives go with the request";
}

// --- The legacy view -----------------------------------------------------------

// The oldest renderer's shape, recording what it was given: paragraphs show
// their text, block directives a marked view.
class RecordingRenderer : public markup::MarkupVisitor<ViewContent> {
 public:
  // The legacy view is a template over its renderer and fills in this nested type, so the field
  // names and types have to fit what the view assigns.
  struct Configuration {
    MarkdownViewRole role = MarkdownViewRole::normal;
    double lineSpacing = 0, componentSpacing = 0;
    ui::Color inlineCodeTintColor, blockQuoteTintColor;
    OldMarkdownFontGroup fontGroup;
    MarkdownForegroundStyleGroup foregroundStyleGroup;
    CodeHighlighterTheme codeBlockTheme;
    double listIndent = 0;
    std::string unorderedListBullet;
    TableOptions tableOptions;
    double svgImageScaleMultiplier = 0, svgImageScale = 0;
  };
  struct Services {};
  // Static because the view creates the renderer itself and the test never holds an instance. The
  // vectors outlive a test, so each test first clears the ones it is going to check.
  static inline std::vector<std::string> texts;
  static inline std::vector<Configuration> configurations;

  RecordingRenderer(std::string text, Configuration configuration, std::function<void(const std::string&)>,
                    std::shared_ptr<BlockDirectiveRenderer>, Services) {
    texts.push_back(std::move(text));
    configurations.push_back(std::move(configuration));
  }
  // Node kinds without an override pass through to their children, so text nested in paragraphs
  // still reaches visitText.
  ViewContent defaultVisit(const markup::Markup& m) override {
    return consolidateViewContents(markup::MarkupVisitor<ViewContent>::visitChildren(m), false);
  }
  ViewContent visitText(const markup::Markup& m) override {
    return ViewContent::concatenating({ui::AttributedString(m.literal())});
  }
  // The directive's children are not visited: only the marker is shown, and the "Inside" text of
  // the source disappears with it.
  ViewContent visitBlockDirective(const markup::Markup& m) override {
    return ViewContent::ofView(Text("directive " + m.directiveName()));
  }
};

// One ordinary space and fifty zero-width spaces, 151 bytes in UTF-8. The legacy preparation
// appends exactly this to each text, so expected strings have to carry it although it cannot be
// seen.
const std::string kPadding = " " + [] {
  std::string s;
  for (int i = 0; i < 50; ++i) s += "\u200B";
  return s;
}();

TEST(LegacyDeclarativeMarkdownViewTest, PreparesTheTextAndParsesDirectivesOnlyWithAProvider) {
  MarkdownOptions plain;
  plain.regexOptions.reset();
  // With the regex options reset the dollar signs stay as written. With default options, two lines
  // down, `$x$` becomes an inline code span holding `\(x\)`.
  EXPECT_EQ(legacyPreparedText("Cost: $x$", plain), "Cost: $x$" + kPadding);
  EXPECT_EQ(legacyPreparedText("", plain), kPadding);
  EXPECT_EQ(legacyPreparedText("Cost: $x$", MarkdownOptions{}), "Cost: `\\(x\\)`" + kPadding);

  auto model = std::make_shared<MarkdownViewModel>();
  const std::string source = "@Note {\nInside\n}\n\nAfter";
  for (bool withProvider : {false, true}) {
    RecordingRenderer::texts.clear();
    auto registry = std::make_shared<BlockDirectiveRenderer>();
    if (withProvider) registry->addProvider(AnyBlockDirectiveDisplayable{}, "Note");
    ui::TestApp app;
    app.setRoot(LegacyDeclarativeMarkdownView<RecordingRenderer>{model, source, plain, {}}.body().environment(
        blockDirectiveRendererKey(), registry));
    app.advance(0.1);
    // The renderer is handed the same text in both rounds, so the difference checked next comes
    // from how the text is parsed, not from how it is prepared.
    ASSERT_EQ(RecordingRenderer::texts, std::vector<std::string>{source + kPadding});
    EXPECT_EQ(app.find(ui::byText("directive Note")) != nullptr, withProvider);
    // With an empty registry the directive syntax is ordinary paragraph text, so a view starting
    // with "@Note" appears in place of the marker.
    EXPECT_EQ(app.find([](const ui::View& v) { return ui::shownText(v).starts_with("@Note"); }) != nullptr,
              !withProvider);
  }
}

TEST(LegacyDeclarativeMarkdownViewTest, RendersEveryEvaluationWithTheEnvironmentsStyling) {
  RecordingRenderer::texts.clear();
  RecordingRenderer::configurations.clear();
  auto model = std::make_shared<MarkdownViewModel>();
  MarkdownOptions plain;
  plain.regexOptions.reset();
  ui::TestApp app;
  Driven driven{.initial = "First"};
  Node root = driven.root([&](const std::string& text) {
    return LegacyDeclarativeMarkdownView<RecordingRenderer>{model, text, plain, {}}.body();
  });
  // The styles sit outside the driven parent, so they must reach the view through the component
  // between them.
  app.setRoot(oldMarkdownTint(listIndent(root, 24), ui::Color::black(), TintableComponent::inlineCodeBlock));
  app.advance(0.1);
  EXPECT_TRUE(app.find(ui::byText("First" + kPadding)));
  driven.text.set("Second");
  app.advance(0.1);
  EXPECT_TRUE(app.find(ui::byText("Second" + kPadding)));
  EXPECT_FALSE(app.find(ui::byText("First" + kPadding)));
  // One renderer per evaluation, made right there: no queue had to be drained for either text.
  ASSERT_EQ(RecordingRenderer::texts.size(), 2u);
  const auto& c = RecordingRenderer::configurations.back();
  EXPECT_EQ(c.listIndent, 24);
  EXPECT_EQ(c.inlineCodeTintColor, ui::Color::black());
  // Nothing sets these last three, so they pin the legacy defaults for fonts, component spacing
  // and image scale.
  EXPECT_EQ(c.fontGroup, OldMarkdownFontGroup::defaults());
  EXPECT_EQ(c.componentSpacing, 10);
  EXPECT_EQ(c.svgImageScale, 1);
}

// --- The wrapper -------------------------------------------------------------------

TEST(MarkdownViewWrapperTest, TheGateChoosesTheViewEachEvaluationAndBothShareOneModel) {
  LoaderFixture loaders;
  bool gateOn = true;
  std::vector<const MarkdownViewModel*> legacyModels;
  std::vector<std::shared_ptr<MarkdownContentLoader>> made;
  // The lambdas capture by reference: flipping gateOn changes the next answer of the gate, but by
  // itself re-evaluates nothing. That is why the tick follows the flip below.
  MarkdownViewServices services{
      [&](std::string_view name) { return name == "markdown_selection_enabled" && gateOn; },
      [&] {
        made.push_back(loaders.makeLoader());
        return made.back();
      },
      [&](std::shared_ptr<MarkdownViewModel> model, std::string text, MarkdownOptions options) {
        legacyModels.push_back(model.get());
        EXPECT_EQ(options, MarkdownOptions{});
        return Text("legacy " + text);
      }};
  int announced = 0;
  std::vector<runtime::Cancellable> subscriptions;

  ui::TestApp app;
  Driven driven{.initial = "Body"};
  app.setRoot(driven.root([&](const std::string& text) { return MarkdownViewWrapper(services, text); }));
  app.advance(0.1);
  // Loaders are made while the wrapper is evaluated, so there is nothing to subscribe to until the
  // first advance has passed.
  for (auto& loader : made) subscriptions.push_back(loader->viewLoaded.sink([&](const std::string&) { ++announced; }));
  loaders.settle(app);
  EXPECT_TRUE(app.find(ui::byText("Body")));

  gateOn = false;
  driven.tick.set(1);
  app.advance(0.1);
  EXPECT_TRUE(app.find(ui::byText("legacy Body")));
  ASSERT_FALSE(loaders.modelsSeen.empty());
  ASSERT_EQ(legacyModels.size(), 1u);
  // Equal addresses show that the wrapper keeps its model across evaluations and hands the same
  // one to whichever view the gate picks.
  EXPECT_EQ(legacyModels[0], loaders.modelsSeen[0]) << "one model for both views";
  EXPECT_EQ(announced, 0) << "no message id is ever passed";
}

TEST(MarkdownViewWrapperTest, ARawViewRendersDeclarativelyWithItsOwnOptionsAndNewLoaders) {
  LoaderFixture loaders;
  int loadersMade = 0;
  // The gate is empty and the legacy factory null: a raw view consults neither and needs only the
  // loader factory.
  MarkdownViewServices services{{}, [&] {
                                  ++loadersMade;
                                  return loaders.makeLoader();
                                }, nullptr};
  MarkdownOptions options;
  options.animateTextStreaming = false;
  ui::TestApp app;
  Driven driven{.initial = "Raw"};
  app.setRoot(driven.root([&](const std::string& text) { return RawMarkdownView(services, text, options); }));
  app.advance(0.1);
  // The loader of the first evaluation went with it; the next one asks anew.
  driven.tick.set(1);
  app.advance(0.1);
  loaders.settle(app);
  EXPECT_TRUE(app.find(ui::byText("Raw")));
  // One loader for each evaluation, the first and the tick's; unlike the model of the wrapper
  // above, a raw view's loader is not kept.
  EXPECT_EQ(loadersMade, 2);
  ASSERT_FALSE(loaders.configurations.empty());
  EXPECT_FALSE(loaders.configurations.back().markdownOptions.animateTextStreaming);
}

}  // namespace
}  // namespace zorb::markdown
