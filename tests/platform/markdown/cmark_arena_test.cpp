#include "platform/markdown/cmark_arena.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/markdown/gfm_parser.h"

namespace zorb::markup {
namespace {

constexpr std::initializer_list<const char*> kExtensions = {"table", "strikethrough", "autolink", "tasklist"};

// `root` rendered to HTML by cmark-gfm, whose buffer comes from the tree's
// allocator, `mem`.
std::string html(cmark_node* root, const GfmParser& parser, cmark_mem* mem) {
  char* rendered = cmark_render_html(root, CMARK_OPT_DEFAULT, parser.extensions());
  std::string text = rendered;
  mem->free(rendered);
  return text;
}

std::string defaultHTML(const std::string& text) {
  GfmParser parser(CMARK_OPT_DEFAULT, kExtensions);
  cmark_node* root = parser.parse(text);
  std::string rendered = html(root, parser, cmark_get_default_mem_allocator());
  cmark_node_free(root);
  return rendered;
}

std::string repeated(std::string_view piece, std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += piece;
  return text;
}

// A document parsed into an arena is the one the default allocator gives,
// whether it fits in the first block or takes many, holds a text larger
// than a block, or is read after the arena's scope closed, on another
// thread.
TEST(CmarkArenaTest, AParseInAnArenaGivesTheTreeOfTheDefaultAllocator) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"small", "# T\n\n- [x] done\n- [ ] ~~open~~ www.a.test\n\n| a | b |\n|:-|-:|\n| `c` | *d* |\n"},
      {"many blocks", repeated("Some **bold** [link](https://a.test \"t\") text\nand more.\n\n> quote\n> - item\n\n",
                               600 * 1024)},
      {"one long code block", "```\n" + repeated("let x = 1; // a long line of code\n", 3 * 1024 * 1024) + "```\n"},
      {"a long paragraph", repeated("word ", 2 * 1024 * 1024)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CmarkArena arena(c.text.size());
    std::unique_ptr<GfmParser> parser;
    cmark_node* root;
    {
      CmarkArena::Scope scope(arena);
      parser = std::make_unique<GfmParser>(CMARK_OPT_DEFAULT, kExtensions, CmarkArena::allocator());
      root = parser->parse(c.text);
    }
    std::string inArena;
    std::thread([&] { inArena = html(root, *parser, CmarkArena::allocator()); }).join();
    EXPECT_EQ(inArena, defaultHTML(c.text));
  }
}

// calloc's memory is zero (taken after another allocation grew in place
// and after one moved), realloc keeps the bytes it had, and memory of the
// arena and of the heap (no arena in scope) may both be given back.
TEST(CmarkArenaTest, TheAllocatorZeroesKeepsAndGivesBackLikeTheHeap) {
  cmark_mem* mem = CmarkArena::allocator();
  CmarkArena arena(0);
  auto zero = [](const void* p, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
      if (bytes[i] != 0) return false;
    }
    return true;
  };
  char* heap = static_cast<char*>(mem->calloc(3, 100));
  ASSERT_TRUE(zero(heap, 300));
  std::memset(heap, 'h', 300);
  {
    CmarkArena::Scope scope(arena);
    char* grown = static_cast<char*>(mem->calloc(1, 24));
    std::memset(grown, 'a', 24);
    grown = static_cast<char*>(mem->realloc(grown, 1000));  // in place: it was the last taken
    std::memset(grown + 24, 'b', 976);
    char* after = static_cast<char*>(mem->calloc(1, 500));
    EXPECT_TRUE(zero(after, 500));
    std::memset(after, 'c', 500);
    char* moved = static_cast<char*>(mem->realloc(grown, 100000));  // larger than the block: moved
    EXPECT_EQ(std::string(moved, 24), std::string(24, 'a'));
    EXPECT_EQ(std::string(moved + 24, 976), std::string(976, 'b'));
    EXPECT_TRUE(zero(mem->calloc(1, 2000), 2000));
    EXPECT_EQ(std::string(after, 500), std::string(500, 'c'));
    // The heap's memory grows and goes back to the heap inside a scope too.
    heap = static_cast<char*>(mem->realloc(heap, 100000));
    EXPECT_EQ(std::string(heap, 300), std::string(300, 'h'));
    mem->free(moved);
    mem->free(after);
  }
  mem->free(heap);
  mem->free(nullptr);
  EXPECT_GT(arena.reservedBytes(), 100000u);
}

}  // namespace
}  // namespace zorb::markup
