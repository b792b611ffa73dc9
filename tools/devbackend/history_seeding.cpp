#include "tools/devbackend/history_seeding.h"

#include <array>
#include <chrono>
#include <random>

namespace zorb::devbackend {

namespace {

constexpr std::array<const char*, 16> kTopics = {
    "Trip to Lisbon", "Sourdough starter", "Quarterly budget", "Rust lifetimes", "Birthday gift ideas",
    "Garage door opener", "Marathon training", "Climate report summary", "CSV cleanup script", "Hikes near Zermatt",
    "Cover letter draft", "Why the sky is blue", "Meal prep", "Greek menu translation", "Moving checklist",
    "Quantum tunnelling"};
constexpr std::array<const char*, 6> kSuffixes = {"", " plan", " ideas", " notes", " questions", " follow-up"};

}  // namespace

std::string HistorySeeder::title(int index, unsigned seed) {
  std::mt19937 random(seed * 7919u + static_cast<unsigned>(index));
  std::string t = std::string(kTopics[random() % kTopics.size()]) + kSuffixes[random() % kSuffixes.size()];
  switch (index % 23) {
    case 3: return "**" + t + "**";
    case 9: return t + "\nsecond line";
    case 14: return "\u05E9\u05D9\u05D7\u05D4 " + t;  // right-to-left words first
    default: return t + " #" + std::to_string(index + 1);
  }
}

void HistorySeeder::seedOnce(ChatStore& store, const std::string& owner) {
  if (count_ <= 0) return;
  {
    std::lock_guard lock(mutex_);
    if (!seeded_.insert(owner).second) return;
    ++revision_;
  }
  const auto now = std::chrono::system_clock::now();
  const std::int64_t nowSeconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  std::mt19937 random(seed_);
  // Oldest first, so the newest is listed first.
  for (int i = 0; i < count_; ++i) {
    zorb_api::Conversation c;
    c.set_title(title(i, seed_));
    const std::int64_t age = static_cast<std::int64_t>(count_ - i) * 5400 + static_cast<std::int64_t>(random() % 3600);
    c.mutable_create_time()->set_seconds(nowSeconds - age);
    c.mutable_modify_time()->set_seconds(nowSeconds - age + 60);
    c.set_starred(i % 17 == 4);
    if (i % 5 == 2) c.add_media_types("audio");
    if (i % 15 == 11) c.set_title("Companion chat #" + std::to_string(i + 1));
    store.addConversation(owner, std::move(c));
  }
}

}  // namespace zorb::devbackend
