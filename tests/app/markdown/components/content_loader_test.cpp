#include "app/markdown/components/content_loader.h"

#include <gtest/gtest.h>

#include "app/markdown/manual_queue.h"
#include "platform/runtime/main_loop.h"
#include "tests/app/markdown/component_difference.h"
#include "tests/app/markdown/test_renderer_services.h"

namespace zorb::markdown {
namespace {

using namespace std::chrono_literals;

using testing::ManualQueue;

class ContentLoaderTest : public ::testing::Test {
 protected:
  ComponentList loadAndGet(const std::string& text, bool strip = false, const std::string& id = "m1") {
    loader_->load(text, strip, RendererConfiguration::shared(), false, id);
    settle();
    const ComponentList* components = loader_->cached(id, text);
    return components ? *components : ComponentList{};
  }
  void settle() {
    queue_.drain();
    main_.runUntilIdle();
  }
  static std::string textOf(const ComponentList& list) {
    std::string out;
    for (const auto& c : list) out += c.plainText().value_or("?") + "|";
    return out;
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop main_{clock_};
  ManualQueue queue_{clock_};
  std::shared_ptr<ContentLoader> loader_ = ContentLoader::create(queue_, main_, *testing::testRendererServices());
};

TEST_F(ContentLoaderTest, StoresComponentsUnderTheUnprocessedText) {
  bool completed = false;
  loader_->load("Hello *world*\n-", false, RendererConfiguration::shared(), false, "m1", [&] { completed = true; });
  EXPECT_EQ(loader_->cached("m1", "Hello *world*\n-"), nullptr);
  settle();
  EXPECT_TRUE(completed);
  const ComponentList* components = loader_->cached("m1", "Hello *world*\n-");
  ASSERT_NE(components, nullptr);
  EXPECT_EQ(textOf(*components), "Hello world|") << "the final hyphen is cut";

  EXPECT_EQ(textOf(loadAndGet("\n\nHello *world*\n-\n\n")), "Hello world|");
  EXPECT_EQ(loader_->cacheEntryCount(), 2u) << "surrounding blank lines change the key";
  loadAndGet("Other", false, "m1");
  EXPECT_EQ(loader_->cacheEntryCount(), 3u);
}

TEST_F(ContentLoaderTest, EveryUpdateOfAStreamedMessageRendersAsItsWholeText) {
  const std::string reply =
      "Intro paragraph.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nMore text with `code`.\n\n```py\nx = 1\n```\n\n"
      "- one\n- two\n\nEnd of the reply.";
  auto expectWhole = [&](const std::string& text) {
    const ComponentList whole = ContentLoader::render(text, false, RendererConfiguration::shared(), false, {});
    EXPECT_EQ(testing::firstDifference(loadAndGet(text), whole), "") << text;
  };
  for (std::size_t end = 1; end < reply.size(); end += 5) expectWhole(reply.substr(0, end));
  // An update that arrives late, another message in between, and the end.
  expectWhole(reply.substr(0, 30));
  loadAndGet("Another message.", false, "m2");
  expectWhole(reply);
  // A regenerated reply starts over.
  expectWhole("A new answer.\n\nIn two paragraphs.");
}

TEST_F(ContentLoaderTest, StripsBracketedSpansOnRequest) {
  EXPECT_EQ(textOf(loadAndGet("one [two] three", true)), "one three|");
  EXPECT_EQ(textOf(loadAndGet("[a] [b]", true)), "|");
  EXPECT_EQ(textOf(loadAndGet("one [two] three", false)), "one [two] three|");
}

TEST_F(ContentLoaderTest, ALoaderGoneBeforeTheWorkRunsRendersNothing) {
  bool completed = false;
  loader_->load("text", false, RendererConfiguration::shared(), false, "m1", [&] { completed = true; });
  std::weak_ptr<ContentLoader> weak = loader_;
  loader_.reset();
  settle();
  EXPECT_FALSE(completed);
  EXPECT_TRUE(weak.expired());
}

TEST_F(ContentLoaderTest, AStreamedVersionReplacesTheVersionItExtends) {
  loadAndGet("Intro", false, "m1");
  loadAndGet("Other message", false, "m2");
  loadAndGet("Intro and more", false, "m1");
  EXPECT_EQ(loader_->cached("m1", "Intro"), nullptr) << "the shorter version went";
  EXPECT_NE(loader_->cached("m1", "Intro and more"), nullptr);
  EXPECT_NE(loader_->cached("m2", "Other message"), nullptr) << "another message keeps its entry";

  // A text that does not extend the last one, or one that comes late,
  // replaces nothing.
  loadAndGet("Rewritten", false, "m1");
  EXPECT_NE(loader_->cached("m1", "Intro and more"), nullptr);
  loadAndGet("Rewritten text", false, "m1");
  loadAndGet("Rewritten", false, "m1");
  EXPECT_NE(loader_->cached("m1", "Rewritten text"), nullptr) << "a late shorter text keeps the longer one";
  EXPECT_NE(loader_->cached("m1", "Rewritten"), nullptr);

  // The same text again keeps its one entry.
  const std::size_t entries = loader_->cacheEntryCount();
  loadAndGet("Rewritten text", false, "m1");
  EXPECT_EQ(loader_->cacheEntryCount(), entries);
}

TEST_F(ContentLoaderTest, ASharedTextLoadsAsItsCopy) {
  const std::string reply = "Intro paragraph.\n\n- one\n- two\n\nEnd with `code`.";
  const SharedText shared(reply);
  loader_->load(shared, false, RendererConfiguration::shared(), false, "m1");
  settle();
  const ComponentList* components = loader_->cached("m1", reply);
  ASSERT_NE(components, nullptr);
  const ComponentList fromShared = *components;
  EXPECT_EQ(testing::firstDifference(fromShared, loadAndGet(reply, false, "m2")), "");

  // The same object handed again hits its entry.
  const std::size_t entries = loader_->cacheEntryCount();
  loader_->load(shared, false, RendererConfiguration::shared(), false, "m1");
  settle();
  EXPECT_EQ(loader_->cacheEntryCount(), entries);
  EXPECT_EQ(testing::firstDifference(*loader_->cached("m1", reply), fromShared), "");
}

TEST_F(ContentLoaderTest, TextsOfOneIdAndSizeDifferingOnlyInTheMiddleAreToldApart) {
  // The key's hash reads the id, the size and both ends of the text.
  const std::string ends(400, 'a');
  const std::string first = ends + " middle one " + ends;
  const std::string second = ends + " middle two " + ends;
  ASSERT_EQ(first.size(), second.size());
  EXPECT_NE(textOf(loadAndGet(first)), textOf(loadAndGet(second)));
  ASSERT_NE(loader_->cached("m1", first), nullptr);
  ASSERT_NE(loader_->cached("m1", second), nullptr);
  EXPECT_NE(textOf(*loader_->cached("m1", first)).find("one"), std::string::npos);
  EXPECT_NE(textOf(*loader_->cached("m1", second)).find("two"), std::string::npos);
}

TEST_F(ContentLoaderTest, AStreamedVersionThatArrivesLateRendersAsItsWholeText) {
  // Versions streamed from plain strings share one storage; one rendered
  // out of order still gives its own text and leaves the longer one.
  const std::string reply = "First paragraph of the reply.\n\nSecond one, *with* emphasis.\n\n| a |\n|---|\n| 1 |";
  loadAndGet(reply.substr(0, 20));
  for (std::size_t end : {35u, 50u, 70u}) loader_->load(reply.substr(0, end), false, RendererConfiguration::shared(), false, "m1");
  queue_.runAt(2);
  queue_.runAt(0);
  queue_.runAt(0);
  settle();
  for (std::size_t end : {50u, 70u}) {
    const std::string text = reply.substr(0, end);
    const ComponentList whole = ContentLoader::render(text, false, RendererConfiguration::shared(), false, {});
    ASSERT_NE(loader_->cached("m1", text), nullptr) << end;
    EXPECT_EQ(testing::firstDifference(*loader_->cached("m1", text), whole), "") << end;
  }
  EXPECT_EQ(testing::firstDifference(loadAndGet(reply), ContentLoader::render(reply, false, RendererConfiguration::shared(), false, {})), "");
}

TEST_F(ContentLoaderTest, CacheEvictsLeastRecentlyUsedBeyondItsBudget) {
  loader_ = ContentLoader::create(queue_, main_, *testing::testRendererServices(), /*cacheBudgetBytes=*/3000);
  std::string prefix;
  for (int i = 0; i < 40; ++i) {
    prefix += "word ";
    loadAndGet(prefix, false, "m1");
    ASSERT_LE(loader_->cacheCost(), 3000u);
  }
  EXPECT_LT(loader_->cacheEntryCount(), 40u);
  EXPECT_NE(loader_->cached("m1", prefix), nullptr) << "the newest entry stays";
  EXPECT_EQ(loader_->cached("m1", "word "), nullptr) << "the oldest prefix went first";

  // Reading an entry makes it recent.
  std::string a(150, 'a'), b(150, 'b'), c(150, 'c');
  loader_ = ContentLoader::create(queue_, main_, *testing::testRendererServices());
  loadAndGet(a, false, "a");
  const std::size_t oneEntry = loader_->cacheCost();
  loader_ = ContentLoader::create(queue_, main_, *testing::testRendererServices(), oneEntry * 2 + oneEntry / 2);
  loadAndGet(a, false, "a");
  loadAndGet(b, false, "b");
  ASSERT_NE(loader_->cached("a", a), nullptr);
  loadAndGet(c, false, "c");
  EXPECT_NE(loader_->cached("a", a), nullptr);
  EXPECT_EQ(loader_->cached("b", b), nullptr);
}

TEST_F(ContentLoaderTest, ALoaderWithoutItsTypesetterStopsWithAClearMessage) {
  EXPECT_DEATH(ContentLoader::create(queue_, main_, RendererServices{}), "ContentLoader: made without its formula typesetter");
}

}  // namespace
}  // namespace zorb::markdown
