/*
 * Checks where heap-made elements land in memory: on line boundaries, without overlap, and in the
 * blocks of deleted elements before any fresh memory. The first test compares addresses and then
 * reads back the keys, which would differ had one element overwritten another. The second reads a
 * deleted element in a child process and expects AddressSanitizer to stop it.
 */
#include "platform/ui/declarative/element_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/declarative/element.h"

namespace zorb::ui {
namespace {

std::uintptr_t address(const Element* e) { return reinterpret_cast<std::uintptr_t>(e); }

void expectApartOnLines(const std::vector<std::unique_ptr<Element>>& live) {
  std::vector<std::uintptr_t> at;
  for (const auto& e : live) {
    EXPECT_EQ(address(e.get()) % ElementStorage::kLineSize, 0u);
    at.push_back(address(e.get()));
  }
  std::sort(at.begin(), at.end());
  // Sorting makes neighbours the closest pairs, so comparing them covers all pairs, and it keeps
  // the unsigned difference from wrapping.
  for (std::size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], sizeof(Element));
}

TEST(ElementStorageTest, ElementsStartOnLinesApartAndFreedBlocksServeNewOnes) {
  // More than one slab's worth, then every other freed and made again.
  std::vector<std::unique_ptr<Element>> live;
  for (int i = 0; i < 150; ++i) {
    live.push_back(std::make_unique<Element>());
    live.back()->key = "element " + std::to_string(i);
  }
  expectApartOnLines(live);

  std::set<std::uintptr_t> freed;
  std::vector<std::unique_ptr<Element>> kept;
  for (std::size_t i = 0; i < live.size(); ++i) {
    if (i % 2) {
      freed.insert(address(live[i].get()));
      live[i].reset();
    } else {
      kept.push_back(std::move(live[i]));
    }
  }
  // The odd indices 1 to 149 were freed, 75 blocks in all, so 75 new elements can each have one; a
  // 76th would find none left.
  for (int i = 0; i < 75; ++i) {
    auto e = std::make_unique<Element>();
    EXPECT_TRUE(freed.count(address(e.get()))) << "a new element took fresh memory while freed blocks waited";
    e->key = "again " + std::to_string(i);
    kept.push_back(std::move(e));
  }
  expectApartOnLines(kept);
  // The even survivors come first in their old order, so kept[3] is element 6.
  for (std::size_t i = 0; i < 75; ++i) EXPECT_EQ(kept[i]->key, "element " + std::to_string(2 * i));
  for (std::size_t i = 0; i < 75; ++i) EXPECT_EQ(kept[75 + i]->key, "again " + std::to_string(i));
}

TEST(ElementStorageTest, AFreedElementIsCaughtWhenUsedUnderAddressSanitizer) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto* e = new Element;
        delete e;
        volatile int pass = e->cachePass;
        (void)pass;
      },
      "use-after-poison");
#else
  GTEST_SKIP() << "AddressSanitizer is off in this build";
#endif
}

}  // namespace
}  // namespace zorb::ui
