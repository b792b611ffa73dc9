#include <vector>

#include "app/conversation/reasoning/reasoning_screens.h"

#include "app/conversation/reasoning/plumbex_content_view.h"
#include "app/conversation/reasoning/plumbex_leaf_views.h"
#include "app/conversation/reasoning/report_issue_sheet.h"
#include "app/conversation/reasoning/source_rows.h"
#include "app/conversation/reasoning/survey_inline_view.h"
#include "app/conversation/reasoning/vane_user_view.h"
#include "app/conversation/reasoning/zorb_brontal_agents_view.h"
#include "app/conversation/reasoning/zorb_brontal_grid_views.h"
#include "app/conversation/reasoning/zorb_card_preview_thinking_view.h"
#include "app/conversation/reasoning/zorb_enhanced_thinking_view.h"
#include "app/conversation/reasoning/zorb_thinking_view.h"
#include "app/models/vane_user.h"
#include "app/ui/app_environment.h"
#include "app/ui/gallery_badge_pipeline.h"
#include "platform/runtime/main_loop.h"

namespace zorb::conversation {

using namespace ui::nodes;

namespace {

constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ULL;
// A fixed date (seconds since 1970) for the intro flicker.
constexpr double kDate = 1785000000.0;

ui::Node caption(const std::string& text) {
  return Text(text).font(ui::Font::preferred(ui::TextStyle::caption2)).opacity(0.6);
}

models::Message surveyReply() {
  models::Message m;
  using Kind = models::SurveyQuestionKind;
  m.survey = models::makeSurvey(
      "How was this answer?", "reply_quality",
      {{.kind = Kind::likert,
        .id = "quality",
        .choices = {{"1", "Poor"}, {"2", "Okay"}, {"3", "Good"}, {"4", "Great"}}},
       {.kind = Kind::thumbs, .id = "helpful", .choices = {{"up", "thumbs_up"}, {"down", "thumbs_down"}}},
       {.kind = Kind::textBox, .id = "more"}});
  return m;
}

models::WebSearchResult webResult(const std::string& url) {
  models::WebSearchResult r;
  r.url = url;
  return r;
}

using TraceSection = models::PlumbexItem::Step::Section;

TraceSection traceSection(std::string id, std::vector<std::string> lines) {
  TraceSection s;
  s.id = std::move(id);
  s.summaryLines = std::move(lines);
  return s;
}

TraceSection traceDecision(std::string id, models::PlumbexItem::Decision d) {
  TraceSection s;
  s.id = std::move(id);
  s.kind = TraceSection::SectionKind::decision;
  s.decision = std::move(d);
  return s;
}

// A research trace of three items: searching (summary and web results),
// reading (a browsed page) and asking around (posts).
std::vector<models::PlumbexItem> researchTrace() {
  std::vector<models::PlumbexItem> items(3);
  items[0].id = "search";
  items[0].header = "Searching for loom history";
  items[0].steps.resize(1);
  items[0].steps[0].id = 1;
  items[0].steps[0].sections = {
      traceSection("s1", {"Looking for early punched-card looms", "Comparing the dates several sources give"}),
      traceDecision("d1", models::BraveSearchActionInput{"jacquard loom history"})};
  items[0].steps[0].webSearchResults = {webResult("https://www.history.example/loom"),
                                        webResult("https://museum.example/textiles"),
                                        webResult("https://en.encyclopedia.example/Jacquard"),
                                        webResult("https://weaving.example"), webResult("https://archive.example"),
                                        webResult("https://lyon.example")};
  items[1].id = "read";
  items[1].header = "Reading the museum page";
  items[1].steps.resize(1);
  items[1].steps[0].id = 1;
  items[1].steps[0].sections = {
      traceDecision("d2", models::BrowsePageActionInput{"https://www.museum.example/textiles", "first looms"}),
      traceSection("s2", {"The museum dates the first loom to 1804"})};
  items[2].id = "ask";
  items[2].header = "";
  items[2].steps.resize(1);
  items[2].steps[0].id = 1;
  items[2].steps[0].sections = {traceDecision("d3", models::VaneSearchActionInput{"jacquard"})};
  models::Post post;
  post.username = "ada";
  post.name = "Ada Lovelace";
  post.postId = "1";
  post.text = "The engine weaves algebraic patterns just as the loom weaves flowers and leaves.";
  post.createTime = models::Date::fromReferenceSeconds(800000000);
  items[2].steps[0].postResults = {post};
  return items;
}

ui::Node userTile(const models::VaneUser& user) {
  return VaneUserView{user}
      .body()
      .frame(280, std::nullopt)
      .clipShape({.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 16, .continuous = true});
}

ui::Node traceScreen(std::vector<ui::Node> parts) {
  return ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 16}, std::move(parts))
                        .padding(16))
      .background(ui::Color::system(ui::SystemColor::systemBackground));
}

}  // namespace

ui::Node reasoningResearchScreen() {
  auto items = researchTrace();
  return traceScreen({caption("Running"),
                      PlumbexContentView{items, false, {true}}.body().accessibilityIdentifier("running"),
                      caption("Finished"),
                      PlumbexContentView{{items[0]}, true, {true}}.body().accessibilityIdentifier("finished")});
}

ui::Node reasoningResearchSheetScreen() {
  return traceScreen({caption("Finished, as the reasoning sheet shows it"),
                      PlumbexContentView{researchTrace(), true, {false}}.body().accessibilityIdentifier("sheet")});
}

ui::Node reasoningSourcesScreen() {
  models::WebSearchResult full = webResult("https://www.museum.example/textiles");
  full.title = "The Jacquard loom and the punched card: how a weaving machine taught engines to read instructions";
  full.preview = "In 1804 Joseph Marie Jacquard showed a loom driven by chains of punched cards. Each card held one "
                 "row of the pattern, and the idea travelled far beyond the silk mills of Lyon.";
  models::WebSearchResult bare = webResult("https://history.example/loom");
  bare.title = "Loom history";
  models::WebSearchResult broken = webResult("not an address");
  broken.title = "A page without an address";
  broken.siteName = "Archive";
  models::Post post;
  post.username = "ada";
  post.name = "Ada Lovelace";
  post.postId = "1";
  post.text = "The engine weaves algebraic patterns just as the loom weaves flowers and leaves.";
  post.createTime = models::Date::fromReferenceSeconds(800000000);
  post.profileImageUrl = "https://pictures.example/people/ada_normal.png";
  models::VaneUser business;
  business.name = "Loom Works";
  business.username = "loomworks";
  business.verified_type = models::VaneUser::VerifiedType::business;
  business.profile_image_url = "https://pictures.example/people/loomworks_normal.png";
  business.profile_banner_url = "https://pictures.example/banners/loomworks.png";
  models::VaneUser person;
  person.name = "Ada";
  person.username = "ada";
  person.verified_type = models::VaneUser::VerifiedType::blue;
  person.profile_image_url = "https://pictures.example/people/ada_normal.png";
  person.profile_banner_url = "https://pictures.example/banners/ada.png";
  // The favicons, avatars and banners are drawn for their addresses.
  return traceScreen({caption("Pages"), PageRowView{full}.body().accessibilityIdentifier("page-full"),
                      PageRowView{bare}.body().accessibilityIdentifier("page-bare"), PageRowView{broken}.body(),
                      caption("Posts"), PostRowView{post}.body(), caption("Users"),
                      // 280 wide and clipped to their rounded corners, as the users card shows them.
                      VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 12},
                             {userTile(business).accessibilityIdentifier("user-business"), userTile(person)})})
      .environment(appui::AppEnvironment::imagePipeline(), appui::galleryBadgePipeline(64, false));
}

namespace {

std::string toolCard(const std::string& name, const std::string& id) {
  return "<orda:tool_usage_card><orda:tool_usage_card_id>" + id + "</orda:tool_usage_card_id><orda:tool_name>" + name +
         "</orda:tool_name><orda:tool_args>{}</orda:tool_args></orda:tool_usage_card>";
}

ui::Node cardPreview(ZorbThinkingViewModel vm, double height) {
  return ZorbCardPreviewThinkingView(std::make_shared<ZorbThinkingViewModelWrapper>(std::move(vm)), {})
      .frame(std::nullopt, height, ui::Alignment::top());
}

}  // namespace

ui::Node reasoningCardPreviewScreen() {
  auto items = researchTrace();
  ZorbThinkingViewModel thinking;
  thinking.useCardPreviewLayout = true;
  thinking.plumbexItems = {items[0], items[1]};
  ZorbThinkingViewModel fresh;
  fresh.useCardPreviewLayout = true;
  ZorbThinkingViewModel finished = thinking;
  finished.isFinished = true;
  ZorbThinkingViewModel waiting;
  waiting.reasoningMode = ReasoningMode::functionCall;
  ZorbThinkingViewModel deck = waiting;
  deck.toolUseCards = {toolCard("web_search", "a"), toolCard("browse_page", "b"), toolCard("x_search", "c"),
                       toolCard("x_user_timeline", "d"), toolCard("code_execution", "e")};
  return traceScreen({caption("Thinking"), cardPreview(thinking, 180).accessibilityIdentifier("card-thinking"),
                      caption("Before the first line"), cardPreview(fresh, 50).accessibilityIdentifier("card-fresh"),
                      caption("Finished"), cardPreview(finished, 30).accessibilityIdentifier("card-finished"),
                      caption("Function calls: waiting"), cardPreview(waiting, 30),
                      caption("Function calls: five, folded"), cardPreview(deck, 220).accessibilityIdentifier("card-deck")});
}

ui::Node reasoningAgentsScreen() {
  ZorbBrontalAgentsState running;
  running.agents = {{"a", "Researcher", 0.1}, {"b", std::nullopt, 0.45}, {"c", std::nullopt, 0.8}, {"d", std::nullopt, 0}};
  running.estimatedCompletionDate = models::Date::fromReferenceSeconds(
      models::Date::now(runtime::RealClock::shared()).timeIntervalSinceReferenceDate() + 7.5 * 60);
  // A finished run has every agent at the end and no completion estimate left to show.
  ZorbBrontalAgentsState finished = running;
  finished.estimatedCompletionDate.reset();
  for (auto& agent : finished.agents) agent.progress = 1;
  auto ids = std::make_shared<std::set<std::string>>();
  ui::Binding<std::set<std::string>> binding([ids] { return *ids; }, [ids](std::set<std::string> s) { *ids = std::move(s); });
  return traceScreen({caption("Running"),
                      ZorbBrontalAgentsView(binding, running, false, models::Message::State::inProgress())
                          .accessibilityIdentifier("agents-running"),
                      caption("Finished"),
                      ZorbBrontalAgentsView(binding, finished, true, models::Message::State::finished())
                          .accessibilityIdentifier("agents-finished"),
                      caption("Failed"),
                      ZorbBrontalAgentsView(binding, {}, true, models::Message::State::failed(Error("chat", "gone")))});
}

ui::Node reasoningEnhancedThinkingScreen() {
  ZorbThinkingViewModel streaming;
  streaming.rawThinkingTrace = "The question asks when the first punched-card loom ran. Two sources disagree by a "
                               "year, so I should look for the museum's own record before answering.";
  streaming.thinkingTrace = streaming.rawThinkingTrace;
  ZorbThinkingViewModel card = streaming;
  card.plumbexItems = {researchTrace()[1]};
  ZorbThinkingViewModel finished = card;
  finished.isFinished = true;
  auto display = [](ZorbThinkingViewModel vm, double delay, double height) {
    return ZorbEnhancedThinkingNormalView(std::make_shared<ZorbThinkingViewModelWrapper>(std::move(vm)), {}, delay)
        .frame(std::nullopt, height, ui::Alignment::top());
  };
  return traceScreen({caption("Streaming"), display(streaming, 1e9, 150).accessibilityIdentifier("thinking-streaming"),
                      caption("Card"), display(card, 0.1, 140).accessibilityIdentifier("thinking-card"),
                      caption("Finished"), display(finished, 0.1, 30)});
}

ui::Node reasoningThinkingHeaderScreen() {
  static ui::ManualTimeline timeline;
  ZorbThinkingViewModel running;
  running.thinkingTrace = "Two sources disagree by a year.\nThe museum keeps the loom's own record.";
  ZorbThinkingViewModel research = running;
  research.reasoningMode = ReasoningMode::plumbex;
  research.plumbexItems = {researchTrace()[1]};
  research.plumbexItems.back().header = "Reading the museum's records";
  research.thinkingStartTime = models::Date::fromUnixSeconds(1700000000);
  ZorbThinkingViewModel thought = research;
  thought.isFinished = true;
  thought.thinkingEndTime = models::Date::fromUnixSeconds(1700000012);
  ZorbThinkingViewModel results = thought;
  results.thinkingStartTime.reset();
  // Each header after `seconds` of its timer, with queued changes applied.
  auto header = [](ZorbThinkingViewModel vm, double seconds, double height, const std::string& id) {
    return Hosted([vm, seconds]() -> std::shared_ptr<ui::View> {
             auto view = std::make_shared<ZorbThinkingView>(vm, timeline);
             view->configure(vm, false);
             timeline.advance(seconds);
             return view;
           })
        .frame(std::nullopt, height, ui::Alignment::top())
        .accessibilityIdentifier(id);
  };
  return traceScreen({caption("Thinking"), header(running, 3.01, 30, "header-thinking"), caption("Researching"),
                      header(research, 0.01, 76, "header-research"), caption("Finished"),
                      header(thought, 0.01, 30, "header-thought"), caption("Finished research"),
                      header(results, 0.01, 30, "header-results")});
}

ui::Node reasoningLeavesScreen() {
  VanePost full;
  full.url = "https://vane.example/ada/status/1";
  full.profileImageURL = "not a url";
  full.title = "Ada Lovelace";
  full.description = "@ada";
  full.recentString = "2 hr. ago";
  full.content = "Notes on the engine &amp; its &lt;loops&gt;: the numbers weave patterns as the loom weaves flowers "
                 "and leaves. A long post runs on past its fifth line, and the card cuts it there so the strip stays "
                 "even; the rest waits on the post's own page for anyone who taps it.";
  VanePost bare = full;
  bare.profileImageURL.reset();
  bare.recentString.reset();
  bare.content = "No avatar, no age.";

  std::vector<ui::Node> grids;
  const struct {
    const char* name;
    ZorbBrontalInitializingState state;
    std::optional<double> start;
  } intros[] = {{"dormant", ZorbBrontalInitializingState::dormant, std::nullopt},
                {"flashing", ZorbBrontalInitializingState::flashing, std::nullopt},
                {"initializing", ZorbBrontalInitializingState::initializing, std::nullopt},
                {"initialized +0.4 s", ZorbBrontalInitializingState::initialized, kDate - 0.4}};
  for (const auto& intro : intros) {
    grids.push_back(caption(intro.name));
    grids.push_back(ZorbBrontalInitializingView(intro.state, 4, 4, kDate, intro.start, kSeed));
  }
  for (const auto& [name, progress, finished] : {std::tuple{"progress 0", 0.0, false},
                                                 {"progress 0.5", 0.5, false},
                                                 {"finished", 1.0, true}}) {
    grids.push_back(caption(name));
    grids.push_back(ZorbBrontalProgressView(finished, progress, 4, 0.2));
  }
  grids.push_back(caption("collapsed, progress 0.3"));
  grids.push_back(ZorbBrontalProgressView(false, 0.3, 1, 0.9));

  return ScrollView(
      VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 12},
             {HStack({.spacing = 16},
                     {PlumbexIndicatorView(false).id("done").accessibilityIdentifier("done"), PlumbexIndicatorView(true).id("running").accessibilityIdentifier("running"),
                      PlumbexURLImageView("https://site.example/").frame(16, 16).clipShape({.kind = ui::ShapeKind::circle}),
                      RemoteImageWithFailureMark("").frame(28, 28).clipShape({.kind = ui::ShapeKind::circle})}),
              VanePostView(full).id("post-full").accessibilityIdentifier("post-full"), VanePostView(bare).id("post-bare").accessibilityIdentifier("post-bare"),
              VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 6}, std::move(grids))})
          .padding(16));
}

ui::Node reasoningSurveyScreen() {
  const models::Message reply = surveyReply();
  return ScrollView(VStack({.spacing = 12},
                           {SurveyInlineView(reply, {}, {}, 0).id("likert").accessibilityIdentifier("likert"), SurveyInlineView(reply, {}, {}, 1).id("thumbs").accessibilityIdentifier("thumbs"),
                            SurveyInlineView(reply, {}, {}, 2).id("textbox").accessibilityIdentifier("textbox"),
                            SurveyInlineView(reply, {}, {}, 0, true).id("thanks").accessibilityIdentifier("thanks")})
                        .padding(16));
}

ui::Node reasoningReportScreen() {
  static runtime::MainLoop* const loop = nullptr;  // never submitted here
  auto withReply = ReportIssueSheetModel::make({.loop = loop}, {.message = models::Message(), .showCategories = true});
  withReply->selectedCategory.send(ReportIssueSheetModel::Category::tooWordy);
  withReply->text.send("The answer repeats itself.");
  withReply->errorMessage.send("The report could not be sent: service unavailable.");
  auto settings = ReportIssueSheetModel::make(
      {.loop = loop}, {.title = "Report an Issue", .placeholder = "Please report your issue...", .submitAtBottom = true});
  auto sent = ReportIssueSheetModel::make({.loop = loop}, {.message = models::Message(), .submitAtBottom = true});
  sent->text.send("Thanks!");
  sent->state.send(ReportIssueSheetModel::ReportState::sent);
  return ScrollView(VStack({.spacing = 24},
                           {ReportIssueSheet(withReply, {}).frame(std::nullopt, 520).id("categories").accessibilityIdentifier("categories"),
                            ReportIssueSheet(settings, {}).frame(std::nullopt, 400).id("settings").accessibilityIdentifier("settings"),
                            ReportIssueSheet(sent, {}).frame(std::nullopt, 400).id("sent").accessibilityIdentifier("sent")}));
}

std::vector<ui::SampleScreen> reasoningSampleScreens() {
  return {
      {"reasoning-leaves", conversation::reasoningLeavesScreen,
       "the step markers, previews and agent grids in each state at once"},
      {"reasoning-survey", conversation::reasoningSurveyScreen,
       "every survey kind and its thanks at once; a reply to \"surveyform\" asks one"},
      {"reasoning-report", conversation::reasoningReportScreen,
       "the report-issue sheet with and without categories, failed and sent, at once"},
      {"reasoning-research", conversation::reasoningResearchScreen,
       "a running and a finished research timeline side by side; the app draws its reply's live section as reasoning-turn-section"},
      {"reasoning-research-sheet", conversation::reasoningResearchSheetScreen,
       "the research timeline as a reasoning sheet lays it out, every row open: the app's reasoning sheet (reasoning-turn-trace) shows a trace as its summary lines instead"},
      {"reasoning-sources", conversation::reasoningSourcesScreen,
       "every kind of source row at once, an address that does not parse among them"},
      {"reasoning-card-preview", conversation::reasoningCardPreviewScreen,
       "the thinking preview before, during and after thinking at once"},
      {"reasoning-agents", conversation::reasoningAgentsScreen,
       "the multi-agent card running, finished and failed at once; a reply to \"brontalbar\" shows one"},
      {"reasoning-thinking", conversation::reasoningEnhancedThinkingScreen,
       "the enhanced thinking display streaming, turning into the card and finished, at once"},
      {"reasoning-thinking-header", conversation::reasoningThinkingHeaderScreen,
       "the thinking header in each of its states at once"},
  };
}

}  // namespace zorb::conversation
