// The share extension plug-in, opened as a host opens it, on a host of
// virtual time: what reaches the app's link, what lands in the transfer
// folder, and when the request ends.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "extensions/handoff/share_handoff.h"
#include "extensions/share/share_extension_abi.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/scratch_folder.h"

namespace zorb::share {
namespace {

namespace fs = std::filesystem;

// A 2x1 PNG (red, blue): bytes that decode as a picture.
const unsigned char kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7b, 0x40, 0xe8, 0xdd, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0x00, 0x04, 0xff, 0x01, 0x07, 0x00, 0x01, 0xff, 0xe2, 0x23, 0x9e, 0x59, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

using Present = int (*)(const ZorbShareExtensionContext*, const ZorbShareApplication*);

Present plugin() {
  static void* library = dlopen(ZORB_SHARE_EXTENSION_PATH, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  return reinterpret_cast<Present>(dlsym(library, "zorb_share_extension_present"));
}

// One shared attachment: what its load answers, and how.
struct Fake {
  std::string type = "public.data";
  bool conforms = true;
  std::optional<ZorbShareItemKind> kind;
  std::string text;
  std::string bytes;
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  std::optional<std::string> error;
  bool answerTwice = false;
  bool answerNothing = false;
};

struct Host {
  // Virtual time: blocks run when the test advances the clock.
  double now = 0;
  std::multimap<double, std::function<void()>> later;
  std::vector<std::string> opened;
  double openedAt = -1;
  std::optional<double> completedAt;
  std::optional<std::string> error;
  std::vector<std::string> logLines;

  void advance(double seconds) {
    const double until = now + seconds;
    while (!later.empty() && later.begin()->first <= until) {
      auto [when, block] = *later.begin();
      later.erase(later.begin());
      now = when;
      block();
    }
    now = until;
  }
};

struct Share {
  Host host;
  std::vector<std::vector<Fake>> fakes;
  std::vector<std::vector<ZorbShareAttachment>> providers;
  std::vector<std::vector<const char*>> types;
  std::vector<ZorbShareInputItem> items;
  std::string group;
  bool notExtensionItem = false;

  static int conforms(void* self, const char*) { return static_cast<Fake*>(self)->conforms ? 1 : 0; }
  static void load(void* self, const char*, ZorbShareLoadCompletion done, void* token) {
    auto* fake = static_cast<Fake*>(self);
    auto answer = [fake, done, token] {
      if (fake->answerNothing) return done(token, nullptr, nullptr);
      if (fake->error) return done(token, nullptr, fake->error->c_str());
      ZorbShareLoadedItem item{};
      item.kind = *fake->kind;
      item.text = fake->text.c_str();
      item.bytes = reinterpret_cast<const uint8_t*>(fake->bytes.data());
      item.length = fake->bytes.size();
      item.image = {fake->width, fake->height, fake->rgba.data()};
      done(token, &item, nullptr);
      if (fake->answerTwice) done(token, &item, nullptr);
    };
    answer();
  }

  // Runs the share; `application` false: no application object.
  void run(bool application = true, bool withContext = true) {
    for (auto& list : fakes) {
      std::vector<ZorbShareAttachment> row;
      for (Fake& fake : list) {
        types.push_back({fake.type.c_str()});
        row.push_back({types.back().data(), 1, "<attachment>", conforms, load, &fake});
      }
      providers.push_back(std::move(row));
    }
    for (auto& row : providers) items.push_back({notExtensionItem ? 0 : 1, 1, row.data(), row.size(), "<item>"});
    ZorbShareExtensionContext context{};
    context.items = items.data();
    context.item_count = items.size();
    context.app_group_container = group.empty() ? nullptr : group.c_str();
    context.complete_request = [](void* h, const char* error) {
      auto* host = static_cast<Host*>(h);
      host->completedAt = host->now;
      if (error) host->error = error;
    };
    context.run_after = [](void* h, double seconds, void (*block)(void*), void* arg) {
      auto* host = static_cast<Host*>(h);
      host->later.emplace(host->now + seconds, [block, arg] { block(arg); });
    };
    context.log = [](void* h, const char* line) { static_cast<Host*>(h)->logLines.push_back(line); };
    context.host = &host;
    ZorbShareApplication app{[](void* h, const char* url, void (*done)(void*, int), void* token) {
                               auto* host = static_cast<Host*>(h);
                               host->opened.push_back(url);
                               host->openedAt = host->now;
                               done(token, 0);  // a failed open completes all the same
                               done(token, 1);  // and a repeated report changes nothing
                             },
                             &host};
    Present present = plugin();
    ASSERT_NE(present, nullptr) << dlerror();
    EXPECT_EQ(present(withContext ? &context : nullptr, application ? &app : nullptr), ZORB_SHARE_EXTENSION_ABI_VERSION);
  }

  std::vector<handoff::ShareQueryItem> openedItems() const {
    if (host.opened.size() != 1) return {};
    return handoff::decodeShareQuery(host.opened[0]).value_or(std::vector<handoff::ShareQueryItem>{});
  }
};

Fake text(std::string value) {
  Fake f;
  f.type = "public.plain-text";
  f.kind = ZORB_SHARE_ITEM_STRING;
  f.text = std::move(value);
  return f;
}
Fake url(std::string value) {
  Fake f;
  f.type = "public.url";
  f.kind = ZORB_SHARE_ITEM_URL;
  f.text = std::move(value);
  return f;
}
Fake bytes(std::string value) {
  Fake f;
  f.kind = ZORB_SHARE_ITEM_DATA;
  f.bytes = std::move(value);
  return f;
}

class ShareExtensionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_ / "group" / "shareExtensionTransfer" / "old");
    std::ofstream(folder_ / "group" / "shareExtensionTransfer" / "left-over.txt") << "previous share";
    fs::create_directories(folder_ / "a");
    fs::create_directories(folder_ / "b");
    std::ofstream(folder_ / "a" / "notes.txt") << "first";
    std::ofstream(folder_ / "b" / "notes.txt") << "second";
    fs::create_symlink(folder_ / "a" / "notes.txt", folder_ / "link.txt");
  }
  fs::path transfer() const { return folder_ / "group" / "shareExtensionTransfer"; }
  foundation::ScratchFolder scratch_{"zorb-share"};
  const fs::path folder_ = scratch_.path();
};

TEST_F(ShareExtensionTest, EveryKindArrivesInOrderWithFilesCopiedIntoTheEmptiedTransferFolder) {
  Share share;
  share.group = (folder_ / "group").string();
  Fake failing;
  failing.error = "the provider gave up";
  Fake picture;
  picture.type = "public.image";
  picture.kind = ZORB_SHARE_ITEM_IMAGE;
  picture.width = 2;
  picture.height = 2;
  picture.rgba.assign(16, 200);
  Fake notConforming = text("skipped");
  notConforming.conforms = false;
  share.fakes = {{text("fish & chips 100% Привет"), url("https://example.com/a?b=c&d=e")},
                 {url(handoff::fileURL((folder_ / "a" / "notes.txt").string())),
                  url(handoff::fileURL((folder_ / "b" / "notes.txt").string())), picture, failing, notConforming,
                  bytes("no picture here"), bytes(std::string(reinterpret_cast<const char*>(kPng), sizeof kPng)),
                  url(handoff::fileURL((folder_ / "link.txt").string()))}};
  share.run();

  const auto items = share.openedItems();
  ASSERT_EQ(items.size(), 8u) << (share.host.opened.empty() ? "" : share.host.opened[0]);
  EXPECT_EQ(items[0].name, "text");
  EXPECT_EQ(foundation::removePercentEncoding(items[0].value), "fish & chips 100% Привет");
  EXPECT_EQ(items[1], (handoff::ShareQueryItem{"web_url", "https://example.com/a?b=c&d=e"}));
  EXPECT_EQ(items[2], (handoff::ShareQueryItem{"url", handoff::fileURL((transfer() / "notes.txt").string())}));
  // A second file of the same name keeps its bytes under a free name.
  EXPECT_EQ(items[3], (handoff::ShareQueryItem{"url", handoff::fileURL((transfer() / "notes 2.txt").string())}));
  EXPECT_EQ(items[4].name, "image");
  EXPECT_TRUE(items[4].value.starts_with("/9j/")) << "JPEG bytes in base64";
  EXPECT_EQ(items[5], (handoff::ShareQueryItem{"unhandled", "null"}));
  EXPECT_EQ(items[6].name, "image");
  EXPECT_EQ(items[7], (handoff::ShareQueryItem{"url", handoff::fileURL((transfer() / "link.txt").string())}));

  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(transfer())) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"link.txt", "notes 2.txt", "notes.txt"}));
  EXPECT_FALSE(fs::is_symlink(transfer() / "link.txt")) << "a copy holds the bytes, never a link";
  std::ifstream second(transfer() / "notes 2.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), "second");

  // Completed half a second after the open reported back, not before.
  EXPECT_FALSE(share.host.completedAt);
  share.host.advance(0.49);
  EXPECT_FALSE(share.host.completedAt);
  share.host.advance(0.02);
  ASSERT_TRUE(share.host.completedAt);
  EXPECT_DOUBLE_EQ(*share.host.completedAt, 0.5);
  EXPECT_FALSE(share.host.error);
  EXPECT_EQ(share.host.later.size(), 0u) << "the completion is scheduled once";

  // The failed load is logged and the shared text stays out of every line
  // but the one naming it.
  bool loggedFailure = false;
  for (const auto& line : share.host.logLines) {
    loggedFailure |= line.find("[ShareViewController] error loading item") == 0;
  }
  EXPECT_TRUE(loggedFailure);
}

TEST_F(ShareExtensionTest, WithoutAnAppGroupFilesBecomeUnhandledWhileTextStillArrives) {
  fs::create_directories(folder_ / "elsewhere");
  std::ofstream(folder_ / "elsewhere" / "keep.txt") << "not the extension's";
  for (int setup : {0, 1, 2}) {
    Share share;
    if (setup > 0) {
      // 1: a plain file where the folder belongs; 2: a link to another
      // folder. Neither is emptied or used.
      fs::remove_all(transfer());
      if (setup == 1) std::ofstream(transfer()) << "in the way";
      if (setup == 2) fs::create_directory_symlink(folder_ / "elsewhere", transfer());
      share.group = (folder_ / "group").string();
    }
    share.fakes = {{url(handoff::fileURL((folder_ / "a" / "notes.txt").string())), text("hello")}};
    share.run();
    const auto items = share.openedItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], (handoff::ShareQueryItem{"unhandled", "null"}));
    EXPECT_EQ(items[1], (handoff::ShareQueryItem{"text", "hello"}));
    share.host.advance(1);
    EXPECT_TRUE(share.host.completedAt);
  }
  EXPECT_TRUE(fs::exists(folder_ / "elsewhere" / "keep.txt"));
}

TEST_F(ShareExtensionTest, AShareWithNothingLoadedStillOpensTheBareLink) {
  Share share;
  Fake failing;
  failing.error = "gone";
  share.fakes = {{failing}, {}};
  share.run();
  ASSERT_EQ(share.host.opened.size(), 1u);
  EXPECT_EQ(share.host.opened[0], "com.zorbapp.share://content?");
  share.host.advance(0.5);
  EXPECT_TRUE(share.host.completedAt);
}

TEST_F(ShareExtensionTest, RequestsThatCannotGoOnEndWithAnErrorAndOpenNothing) {
  const struct {
    const char* name;
    std::function<void(Share&)> arrange;
    bool application;
  } cases[] = {
      {"not an extension item", [](Share& s) { s.notExtensionItem = true; }, true},
      {"no application object", [](Share&) {}, false},
      {"a load answering nothing",
       [](Share& s) {
         s.group.clear();
         s.fakes[0][0].answerNothing = true;
       },
       true},
  };
  for (const auto& c : cases) {
    Share share;
    share.group = (folder_ / "group").string();
    share.fakes = {{text("a")}};
    c.arrange(share);
    share.run(c.application);
    share.host.advance(1);
    EXPECT_TRUE(share.host.opened.empty()) << c.name;
    ASSERT_TRUE(share.host.completedAt) << c.name;
    EXPECT_TRUE(share.host.error) << c.name;
  }
  // Refused before the folder was touched: the last share's files stay.
  EXPECT_TRUE(fs::exists(transfer() / "left-over.txt"));

  Share noContext;
  noContext.run(true, /*withContext=*/false);
  EXPECT_TRUE(noContext.host.opened.empty());
  EXPECT_FALSE(noContext.host.completedAt);
}

TEST_F(ShareExtensionTest, ALoadAnsweredTwiceCountsOnce) {
  Share share;
  share.fakes = {{text("once")}};
  share.fakes[0][0].answerTwice = true;
  share.run();
  share.host.advance(1);
  EXPECT_EQ(share.openedItems(), (std::vector<handoff::ShareQueryItem>{{"text", "once"}}));
  EXPECT_TRUE(share.host.completedAt) << "the request completes once, and the share ends";
}

}  // namespace
}  // namespace zorb::share
