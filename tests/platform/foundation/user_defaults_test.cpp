#include "platform/foundation/user_defaults.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "platform/foundation/file_utils.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::foundation {
namespace {

std::unique_ptr<UserDefaults> openStore(const std::filesystem::path& file, UserDefaultsOptions options = {}) {
  auto store = UserDefaults::open(file, std::move(options));
  EXPECT_TRUE(store.ok()) << store.error().message();
  return store.ok() ? std::move(*store) : nullptr;
}

TEST(UserDefaultsTest, EveryTypeSurvivesAReopen) {
  testing::TempFolder dir;
  const auto file = dir / "settings.json";
  const DefaultsDictionary dict = {{"a", DefaultsValue("x")}, {"n", DefaultsValue(DefaultsArray{1, 2.5, true})}};
  {
    auto store = openStore(file);
    store->set("flag", true);
    store->set("count", std::int64_t{9007199254740993});  // not representable as a double
    store->set("speed", 1.0);
    store->set("name", "Zorb ✓");
    store->set("blob", Data{0, 1, 255});
    store->set("list", DefaultsArray{"a", 1});
    store->set("dict", dict);
    store->set("nan", std::nan(""));
    store->set("gone", 1);
    store->remove("gone");
  }
  auto store = openStore(file);
  EXPECT_EQ(store->object("flag"), DefaultsValue(true));
  EXPECT_EQ(store->object("count"), DefaultsValue(std::int64_t{9007199254740993}));
  EXPECT_EQ(store->object("speed"), DefaultsValue(1.0));  // stays a double, not an integer
  EXPECT_EQ(store->string("name"), "Zorb ✓");
  EXPECT_EQ(store->data("blob"), (Data{0, 1, 255}));
  EXPECT_EQ(store->array("list"), (DefaultsArray{"a", 1}));
  EXPECT_EQ(store->dictionary("dict"), dict);
  EXPECT_TRUE(std::isnan(store->doubleValue("nan")));
  EXPECT_FALSE(store->contains("gone"));
  EXPECT_FALSE(store->movedAsideFile().has_value());
}

TEST(UserDefaultsTest, TypedReadersConvertLikeTheStoreAndDefaultWhenAbsent) {
  testing::TempFolder dir;
  auto store = openStore(dir / "s.json");
  EXPECT_FALSE(store->boolValue("missing"));
  EXPECT_EQ(store->integer("missing"), 0);
  EXPECT_EQ(store->doubleValue("missing"), 0.0);
  EXPECT_EQ(store->string("missing"), std::nullopt);

  store->set("n", 3.9);
  store->set("s", "42");
  store->set("yes", "YES");
  store->set("word", "hello");
  EXPECT_EQ(store->integer("n"), 3);
  EXPECT_TRUE(store->boolValue("n"));
  EXPECT_EQ(store->string("n"), "3.9");
  EXPECT_EQ(store->integer("s"), 42);
  EXPECT_EQ(store->doubleValue("s"), 42.0);
  EXPECT_TRUE(store->boolValue("yes"));
  EXPECT_EQ(store->integer("word"), 0);
  EXPECT_FALSE(store->data("word").has_value());
}

TEST(UserDefaultsTest, ObserversSeeEachChangeOfTheirKeyUntilCancelled) {
  testing::TempFolder dir;
  auto store = openStore(dir / "s.json");
  std::vector<std::optional<DefaultsValue>> seen;
  runtime::Cancellable token = store->observe("voiceSpeed", [&](const auto& v) {
    seen.push_back(v);
    EXPECT_EQ(store->object("voiceSpeed"), v);  // the store is readable from the callback
  });
  store->set("voiceSpeed", 1.5);
  store->set("other", 1);
  store->set("voiceSpeed", 1.5);
  store->remove("voiceSpeed");
  token.cancel();
  store->set("voiceSpeed", 2.0);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], DefaultsValue(1.5));
  EXPECT_EQ(seen[1], DefaultsValue(1.5));
  EXPECT_EQ(seen[2], std::nullopt);

  // An any-key observer sees every key set or removed, until cancelled.
  std::vector<std::string> keys;
  runtime::Cancellable any = store->observeAnyKey([&](std::string_view key) { keys.emplace_back(key); });
  store->set("a", 1);
  store->remove("b");
  any.cancel();
  store->set("c", 1);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));

  // A token may outlive its store.
  runtime::Cancellable late = store->observe("k", [](const auto&) {});
  store.reset();
  late.cancel();
}

TEST(UserDefaultsTest, ACorruptFileIsMovedAsideReportedAndWhatCanBeReadIsKept) {
  static const struct {
    const char* content;
    bool keepsGood;
  } cases[] = {
      {"{\"good\":{\"int\":1},\"bad\":{\"int\":\"x\"}}", true},
      {"{\"good\":{\"int\":1},\"trunc", false},
      {"[1,2]", false},
      {"\x00\x01garbage", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    testing::TempFolder dir;
    const auto file = dir / "s.json";
    ASSERT_TRUE(writeFileAtomically(file, c.content).ok());
    runtime::VirtualClock clock;
    std::vector<Error> reported;
    auto store = openStore(file, {.onError = [&](const Error& e) { reported.push_back(e); }, .clock = &clock});
    ASSERT_TRUE(store);
    ASSERT_EQ(reported.size(), 1u);
    ASSERT_TRUE(store->movedAsideFile().has_value());
    EXPECT_EQ(store->movedAsideFile()->filename(), "s.json.corrupt-20250101T000000Z");
    EXPECT_EQ(*readFile(*store->movedAsideFile()), c.content);  // nothing lost
    EXPECT_EQ(store->contains("good"), c.keepsGood);
    store->set("after", true);
    EXPECT_TRUE(openStore(file)->boolValue("after"));

    // A second corruption at the same second does not overwrite the first copy.
    ASSERT_TRUE(writeFileAtomically(file, "nope").ok());
    auto again = openStore(file, {.clock = &clock});
    ASSERT_TRUE(again->movedAsideFile().has_value());
    EXPECT_NE(*again->movedAsideFile(), *store->movedAsideFile());
    EXPECT_EQ(*readFile(*store->movedAsideFile()), c.content);
  }
}

TEST(UserDefaultsTest, AnUnwritableFolderReportsWritesAndKeepsValuesInMemory) {
  testing::TempFolder dir;
  ASSERT_TRUE(writeFileAtomically(dir / "file", "x").ok());
  EXPECT_FALSE(UserDefaults::open(dir / "file" / "s.json").ok());  // parent is a file

  auto store = openStore(dir / "s.json");
  // Replace the store's file with a folder: every rename onto it fails.
  ASSERT_TRUE(createFolder(dir / "s.json").ok());
  ASSERT_TRUE(writeFileAtomically(dir / "s.json" / "keep", "x").ok());
  store->set("k", 1);
  EXPECT_EQ(store->integer("k"), 1);
  EXPECT_TRUE(store->lastWriteError().has_value());
}

// Random sets, removes and reopens against a plain map: after every step the
// store and the model agree on every key.
TEST(UserDefaultsTest, AgreesWithAMapModelUnderRandomOperations) {
  testing::TempFolder dir;
  const auto file = dir / "s.json";
  std::mt19937 random(20250101);
  const std::vector<std::string> keys = {"a", "b", "c", "d/e", "\u00e9"};
  auto randomValue = [&]() -> DefaultsValue {
    switch (random() % 7) {
      case 0: return random() % 2 == 0;
      case 1: return static_cast<std::int64_t>(random()) - (1ll << 31);
      case 2: return static_cast<double>(random()) / 7.0;
      case 3: return std::string(random() % 5, 'x');
      case 4: return Data(random() % 4, 0xfe);
      case 5: return DefaultsArray{std::int64_t{1}, "two"};
      default: return DefaultsDictionary{{"k", DefaultsValue(2.5)}};
    }
  };
  std::map<std::string, DefaultsValue> model;
  auto store = openStore(file);
  for (int step = 0; step < 60; ++step) {
    const std::string& key = keys[random() % keys.size()];
    const unsigned op = random() % 10;
    if (op < 6) {
      const DefaultsValue value = randomValue();
      store->set(key, value);
      model[key] = value;
    } else if (op < 9) {
      store->remove(key);
      model.erase(key);
    } else {
      store = openStore(file);
    }
    for (const std::string& k : keys) {
      const auto it = model.find(k);
      EXPECT_EQ(store->object(k), it == model.end() ? std::nullopt : std::optional(it->second))
          << "step " << step << " key " << k;
    }
  }
}

// A child process writes large values in a loop and is killed at a random
// moment; the file must hold a complete earlier or later value every time.
TEST(UserDefaultsTest, AKillMidWriteLeavesTheOldOrTheNewFile) {
  testing::TempFolder dir;
  const auto file = dir / "s.json";
  openStore(file)->set("big", std::string(1 << 20, 'a'));
  for (int round = 0; round < 5; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      auto store = UserDefaults::open(file);
      if (!store) ::_exit(2);
      for (int i = 0;; ++i) {
        if (i == 1) (void)!::write(ready[1], "x", 1);
        (*store)->set("big", std::string(1 << 20, static_cast<char>('b' + (i + round) % 20)));
      }
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::usleep(static_cast<useconds_t>(round * 1500));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto store = openStore(file);
    EXPECT_FALSE(store->movedAsideFile().has_value());
    const auto value = store->string("big");
    ASSERT_TRUE(value.has_value());
    ASSERT_EQ(value->size(), 1u << 20);
    EXPECT_EQ(value->find_first_not_of((*value)[0]), std::string::npos);
  }
  // Opening cleared the temporary files of the killed writers; the lock
  // file stays.
  EXPECT_EQ(*listFolder(dir.path()), std::vector<std::string>{"s.json"});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / ".s.json.lock"));
}

// Runs `work` in `n` child processes released at the same moment; true when
// every child exits with 0.
bool inProcessesAtOnce(int n, const std::function<int(int child)>& work) {
  int go[2];
  if (::pipe(go) != 0) return false;
  std::vector<pid_t> children;
  for (int i = 0; i < n; ++i) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
      ::close(go[1]);
      char byte;
      (void)!::read(go[0], &byte, 1);
      ::_exit(work(i));
    }
    children.push_back(child);
  }
  ::close(go[0]);
  ::close(go[1]);  // end of file for every child at once
  bool allPassed = true;
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    allPassed = allPassed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return allPassed;
}

TEST(UserDefaultsTest, ProcessesWritingAtOnceKeepEachOthersChanges) {
  testing::TempFolder dir;
  const auto file = dir / "s.json";
  openStore(file)->set("before", 1);
  ASSERT_TRUE(inProcessesAtOnce(3, [&](int child) {
    auto store = UserDefaults::open(file);
    if (!store) return 2;
    for (int i = 0; i < 20; ++i) (*store)->set("p" + std::to_string(child) + "-" + std::to_string(i), i);
    return (*store)->lastWriteError() ? 3 : 0;
  }));
  auto store = openStore(file);
  EXPECT_EQ(store->integer("before"), 1);
  for (int child = 0; child < 3; ++child) {
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(store->object("p" + std::to_string(child) + "-" + std::to_string(i)), DefaultsValue(i))
          << child << " " << i;
    }
  }
}

TEST(UserDefaultsTest, OpeningLeavesAnotherProcesssWriteInFlightAlone) {
  testing::TempFolder dir;
  const auto file = dir / "s.json";
  openStore(file)->set("big", std::string(1 << 18, 'a'));
  // One process writes large values while others open the store again and
  // again: no write may lose its temporary file.
  ASSERT_TRUE(inProcessesAtOnce(3, [&](int child) {
    auto store = UserDefaults::open(file);
    if (!store) return 2;
    for (int i = 0; i < 30; ++i) {
      if (child == 0) {
        (*store)->set("big", std::string(1 << 18, static_cast<char>('b' + i % 20)));
        if ((*store)->lastWriteError()) return 3;
      } else if (!UserDefaults::open(file)) {
        return 4;
      }
    }
    return 0;
  }));
  EXPECT_EQ(openStore(file)->string("big")->size(), 1u << 18);
}

TEST(UserDefaultsTest, AStoreFileThatIsNotARegularFileIsRefusedAndATooLargeOneMovedAside) {
  testing::TempFolder dir;
  ASSERT_TRUE(writeFileAtomically(dir / "target.json", R"({"k":{"int":1}})").ok());
  std::filesystem::create_symlink(dir / "target.json", dir / "link.json");
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  for (const char* name : {"link.json", "fifo.json"}) {
    SCOPED_TRACE(name);
    auto store = UserDefaults::open(dir / name);  // a FIFO must not block the open
    ASSERT_FALSE(store.ok());
    EXPECT_NE(store.error().message().find(name), std::string::npos) << store.error().message();
  }
  EXPECT_EQ(*readFile(dir / "target.json"), R"({"k":{"int":1}})");

  const std::string big = R"({"k":{"string":")" + std::string(200, 'x') + R"("}})";
  ASSERT_TRUE(writeFileAtomically(dir / "big.json", big).ok());
  std::vector<Error> reported;
  auto store = openStore(dir / "big.json",
                         {.onError = [&](const Error& e) { reported.push_back(e); }, .maxFileSize = 100});
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->movedAsideFile().has_value());
  EXPECT_EQ(*readFile(*store->movedAsideFile()), big);
  EXPECT_FALSE(store->contains("k"));
  ASSERT_EQ(reported.size(), 1u);
}

}  // namespace
}  // namespace zorb::foundation
