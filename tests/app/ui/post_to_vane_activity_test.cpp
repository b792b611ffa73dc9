/*
 * Drives the share activity from prepare, which gathers the text, to perform, which asks its first
 * callback whether a URL can be opened and hands the chosen URL to the second. The completion
 * callback then reports the outcome. Both routes, the installed app and the web page, are checked
 * through the URL they open.
 */
#include "app/ui/post_to_vane_activity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorb::appui {
namespace {

TEST(PostToVaneActivityTest, TextSurvivesQueryCharactersIntact) {
  PostToVaneActivity activity("Post", {"https://vane.example", "app.test"});
  activity.prepare({ShareItem{std::string("a&b=c?d+e")}, ShareItem{*foundation::Url::parse("https://x.io")},
                    ShareItem{std::string("f g")}});
  // The text items are joined with a space and the URL item between them is left out.
  EXPECT_EQ(activity.text(), "a&b=c?d+e f g");
  std::vector<std::string> opened;
  bool finished = false;
  // Answering false rules out the app, which leaves the web address given to the constructor.
  activity.perform({[](const foundation::Url&) { return false; },
                    [&](const foundation::Url& u) { opened.push_back(u.absoluteString()); }},
                   [&](bool completed) { finished = completed; });
  ASSERT_EQ(opened.size(), 1u);
  // A bare & would end the parameter and a bare + could be read back as a space, so both have to
  // be escaped.
  EXPECT_EQ(opened[0], "https://vane.example/intent/quill?text=a%26b%3Dc%3Fd%2Be%20f%20g");
  EXPECT_TRUE(finished);
  // The receiving end reads the whole message back from one parameter.
  EXPECT_EQ(foundation::Url::parse(opened[0])->queryValue("text"), "a&b=c?d+e f g");
  EXPECT_EQ(activity.activityType(), "app.test.ZorbApp.postToVane");
}

TEST(PostToVaneActivityTest, PrefersTheInstalledAppAndNeedsText) {
  PostToVaneActivity activity("Post");
  activity.prepare({ShareItem{std::string("hi")}});
  std::vector<std::string> opened;
  int finishes = 0;
  // Adds 1 only for a completion reported as true.
  activity.perform({[](const foundation::Url&) { return true; },
                    [&](const foundation::Url& u) { opened.push_back(u.absoluteString()); }},
                   [&](bool completed) { finishes += completed; });
  EXPECT_EQ(opened, (std::vector<std::string>{"quillet://post?message=hi"}));
  EXPECT_EQ(finishes, 1);
  EXPECT_FALSE(PostToVaneActivity::canPerform({ShareItem{*foundation::Url::parse("https://x.io")}}));
  // An empty string still counts as text: the check looks at the kind of item, not its content.
  EXPECT_TRUE(PostToVaneActivity::canPerform({ShareItem{std::string("")}}));
}

TEST(ActivityTypeNameTest, KnownTypesHaveNamesOthersKeepTheirIdentifier) {
  EXPECT_EQ(activityTypeName("com.apple.UIKit.activity.Mail"), "mail");
  // Only the first letter after the known prefix is lowered.
  EXPECT_EQ(activityTypeName("com.apple.UIKit.activity.OpenInIBooks"), "openInIBooks");
  EXPECT_EQ(activityTypeName("com.example.share-extension"), "com.example.share-extension");
}

}  // namespace
}  // namespace zorb::appui
