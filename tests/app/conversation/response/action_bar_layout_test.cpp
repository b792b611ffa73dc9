/*
 * Checks the pure functions behind a reply's action bar. ActionBarLayout::compute turns a message
 * and its surroundings into the buttons on the left and the one item on the right,
 * moreActionsEntries turns that result into menu entries, and vanePostURL wraps a link for
 * posting. The inputs point at the message instead of holding it, so a test can edit the message
 * or a captured gate flag and compute again. No view is built.
 */
#include <gtest/gtest.h>

#include "app/conversation/response/action_bar_layout.h"

namespace zorb::conversation::reply {
namespace {

using State = models::Message::State;
using C = ActionBarChild;

// The defaults describe a finished text reply without images, so a row writes only what differs
// and "{}" is the plain case. A row that sets images alone still has the text "An answer".
struct Reply {
  State state = State::finished();
  std::string text = "An answer";
  int images = 0;
  bool allModerated = false;
};

models::Message make(const Reply& r) {
  models::Message m;
  m.localID = "r";
  m.state = r.state;
  m.message = r.text;
  // Every image gets the same moderated flag, so the table covers all or none moderated, not a
  // mix.
  for (int i = 0; i < r.images; ++i) {
    m.generatedImages.push_back({.id = std::to_string(i), .url = "u", .moderated = r.allModerated});
  }
  return m;
}

TEST(ActionBarLayoutTest, ConditionsChooseTheChildrenInOrder) {
  // After the reply a row gives the version count and then four flags in the order of the fields.
  // Two versions bring the switcher, except in voice mode. With a share link set, the reply that
  // has both text and an image keeps only the download button, while the one with text alone keeps
  // only copy.
  static const struct {
    const char* name;
    Reply reply;
    int versions;
    bool voice;
    bool hasConversationID;
    bool shareLink;
    bool sharedView;
    std::vector<C> left;
    ActionBarRightItem right;
  } cases[] = {
      {"finished text", {}, 1, false, true, false, false,
       {C::copy, C::shareLink, C::feedback, C::regenerate, C::moreActions}, ActionBarRightItem::none},
      {"no server conversation", {}, 1, false, false, false, false,
       {C::copy, C::feedback, C::regenerate, C::moreActions}, ActionBarRightItem::none},
      {"blank text", {.text = " \n\t"}, 1, false, true, false, false,
       {C::shareLink, C::feedback, C::regenerate}, ActionBarRightItem::none},
      {"finished images", {.text = "", .images = 2}, 1, false, true, false, false,
       {C::download, C::shareLink, C::feedback, C::regenerate}, ActionBarRightItem::none},
      {"all moderated", {.text = "", .images = 2, .allModerated = true}, 2, false, true, false, false, {},
       ActionBarRightItem::switcher},
      {"shared link", {.images = 1}, 1, false, true, true, false, {C::download}, ActionBarRightItem::none},
      {"shared link, text", {}, 1, false, true, true, false, {C::copy}, ActionBarRightItem::none},
      {"voice mode, images", {.text = "", .images = 1}, 2, true, true, false, false,
       {C::copy, C::download, C::shareLink, C::feedback}, ActionBarRightItem::none},
      {"streaming empty", {.state = State::inProgress(), .text = ""}, 1, false, true, false, false, {C::bigRetry},
       ActionBarRightItem::none},
      {"cancelled text", {.state = State::cancelled()}, 1, false, true, false, false,
       {C::copy, C::shareLink, C::feedback, C::regenerate, C::moreActions}, ActionBarRightItem::none},
      {"cancelled images", {.state = State::cancelled(), .text = "", .images = 1}, 1, false, true, false, false,
       {C::bigRetry}, ActionBarRightItem::none},
      {"shared conversation view", {}, 2, false, true, false, true, {C::copy, C::shareLink, C::moreActions},
       ActionBarRightItem::switcher},
  };
  for (const auto& c : cases) {
    const models::Message m = make(c.reply);
    ActionBarInputs in;
    in.message = &m;
    for (int i = 0; i < c.versions; ++i) in.levelMessageIDs.push_back("v" + std::to_string(i));
    in.isVoicePresented = c.voice;
    // Left unset, the share button disappears and the rest stays, as the first two rows show.
    if (c.hasConversationID) in.conversationID = "conv";
    if (c.shareLink) in.shareLinkID = "link";
    in.isSharedConversationView = c.sharedView;
    const auto bar = ActionBarLayout::compute(in);
    EXPECT_EQ(bar.left, c.left) << c.name;
    EXPECT_EQ(bar.right, c.right) << c.name;
    // Compared on every row, including those whose bar has no download button, since the flag
    // follows the share link alone.
    EXPECT_EQ(bar.downloadWithAnalytics, !c.shareLink) << c.name;
  }
}

TEST(ActionBarLayoutTest, TimeToFirstTokenNeedsBothDatesTheGateAndNoImages) {
  models::Message m = make({});
  m.createTime = models::Date::fromReferenceSeconds(100);
  // 101.234 - 100 = 1.234 seconds, shown with two decimals as "1.23s".
  m.firstTokenAppearDate = models::Date::fromReferenceSeconds(101.234);
  std::vector<std::string> gatesRead;
  bool gateOn = true;
  // Captures by reference, so flipping gateOn below affects the next compute without building the
  // inputs again.
  ActionBarInputs in{.message = &m, .checkGate = [&](const std::string& g) {
                       gatesRead.push_back(g);
                       return gateOn;
                     }};
  auto bar = ActionBarLayout::compute(in);
  EXPECT_EQ(bar.right, ActionBarRightItem::timeToFirstToken);
  EXPECT_EQ(bar.timeToFirstToken, "1.23s");
  // Has to follow the first compute directly, because each further one may add to the list.
  EXPECT_EQ(gatesRead, std::vector<std::string>{"ios_show_time_to_first_any_token"})
      << "the memories gate is read only with references";

  gateOn = false;
  EXPECT_EQ(ActionBarLayout::compute(in).right, ActionBarRightItem::none);
  gateOn = true;
  // Equal dates: a wait of zero seconds shows no time.
  m.firstTokenAppearDate = m.createTime;
  EXPECT_EQ(ActionBarLayout::compute(in).right, ActionBarRightItem::none) << "not after creation";
  // A valid later date is put back first, so that only the images can account for the missing
  // time.
  m.firstTokenAppearDate = models::Date::fromReferenceSeconds(102);
  m.generatedImages = {{.id = "a"}};
  EXPECT_EQ(ActionBarLayout::compute(in).right, ActionBarRightItem::none) << "images";
  m.generatedImages.clear();
  // With two versions the switcher takes the right-hand place, although the time could still be
  // shown.
  in.levelMessageIDs = {"a", "b"};
  EXPECT_EQ(ActionBarLayout::compute(in).right, ActionBarRightItem::switcher);
  in.isVoicePresented = true;
  EXPECT_EQ(ActionBarLayout::compute(in).right, ActionBarRightItem::timeToFirstToken) << "switcher hides in voice";
}

TEST(ActionBarLayoutTest, MenuEntriesFollowCopyReferencesAndVane) {
  models::Message m = make({});
  m.memoryReferences = {{"c1", "Earlier trip"}};
  // Opens the memories gate only. The references therefore reach the menu, while the gate for the
  // first-token time stays shut.
  ActionBarInputs in{.message = &m, .conversationID = "conv", .checkGate = [](const std::string& g) {
                       return g == "show_memories_in_chat";
                     }};
  in.canPostToVane = true;
  auto bar = ActionBarLayout::compute(in);
  EXPECT_EQ(moreActionsEntries(bar, true, true),
            (std::vector<MoreActionsEntry>{MoreActionsEntry::copyPlaintext, MoreActionsEntry::copyConversationID,
                                           MoreActionsEntry::referencedChats, MoreActionsEntry::postToVane}));
  // The bar is the same one as above, computed with a conversation id and with posting allowed, so
  // the two missing entries come from the first flag alone.
  EXPECT_EQ(moreActionsEntries(bar, false, true),
            (std::vector<MoreActionsEntry>{MoreActionsEntry::copyPlaintext, MoreActionsEntry::referencedChats}))
      << "no conversation id: no id copy and no post";
  // Takes away the text and the references and makes this the cancelled image reply, whose bar in
  // the table above holds only the big retry. Posting is still allowed in the inputs, yet no entry
  // remains.
  m.message = "";
  m.generatedImages = {{.id = "a"}};
  m.state = State::cancelled();
  m.memoryReferences.clear();
  bar = ActionBarLayout::compute(in);
  EXPECT_TRUE(moreActionsEntries(bar, true, true).empty());
}

TEST(VanePostURLTest, CarriesTheWholeLinkAsOneQueryValue) {
  // The link becomes one value, so its own "?", "=" and "&" are escaped and cannot end it early. A
  // plus becomes %2B, as a bare one is often read back as a space, and the space itself becomes
  // %20. The accented letter is two UTF-8 bytes, each escaped: %C3%A9.
  static const struct {
    const char* link;
    const char* post;
  } cases[] = {
      {"https://zorb.app/share/abc", "quillet://post?message=https%3A%2F%2Fzorb.app%2Fshare%2Fabc"},
      {"https://z.app/share/a?x=1&y=2+3", "quillet://post?message=https%3A%2F%2Fz.app%2Fshare%2Fa%3Fx%3D1%26y%3D2%2B3"},
      {"https://z.app/share/caf\xc3\xa9 1", "quillet://post?message=https%3A%2F%2Fz.app%2Fshare%2Fcaf%C3%A9%201"},
  };
  // A missing URL compares as "none" and fails with both texts shown, where reading an empty
  // optional would be undefined.
  for (const auto& c : cases) EXPECT_EQ(vanePostURL(c.link).value_or("none"), c.post) << c.link;
}

}  // namespace
}  // namespace zorb::conversation::reply
