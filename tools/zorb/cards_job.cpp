#include "tools/zorb/cards_job.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/root/driver.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/screen_reach.h"
#include "platform/ui/views/window.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/gallery.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
using models::Message;

int failCards(const std::string& what) { return failJob("cards", what); }

// A card id made safe for a file name: letters, digits, '-' and '_' stay,
// anything else becomes '_'.
std::string fileStem(const std::string& id) {
  std::string out;
  for (char c : id) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    out.push_back(keep ? c : '_');
  }
  return out.empty() ? std::string("card") : out;
}

using root::CardLook;
using root::CardSwitch;

ui::View* cardView(AppRun& run, const std::string& id) { return run.hands->find(ui::byId("card:" + id)); }

// The views of the cards `ids` the transcript holds, found in one walk of
// the window (a card it shows nothing of has none).
std::vector<ui::View*> cardViews(AppRun& run, const std::vector<std::string>& ids) {
  std::set<std::string> wanted;
  for (const std::string& id : ids) wanted.insert("card:" + id);
  return run.hands->findAll([&](const ui::View& v) { return wanted.count(v.accessibilityIdentifier()) > 0; });
}

// The pictures the views `cards` show (symbols aside).
int picturesShown(AppRun& run, const std::vector<ui::View*>& cards) {
  std::size_t shown = 0;
  for (ui::View* card : cards) shown += ui::picturesShownIn(*run.hands, *card);
  return static_cast<int>(shown);
}

// What the views `cards` show, one after another (ui::viewsShownIn).
std::vector<ui::ShownView> viewsShown(AppRun& run, const std::vector<ui::View*>& cards) {
  std::vector<ui::ShownView> shown;
  for (ui::View* card : cards) {
    std::vector<ui::ShownView> views = ui::viewsShownIn(*run.hands, *card);
    shown.insert(shown.end(), views.begin(), views.end());
  }
  return shown;
}

// Whether views of the cards `cards` are still leaving (ui::viewsLeavingAround).
bool leaving(AppRun& run, const std::vector<ui::View*>& cards) {
  for (ui::View* card : cards) {
    if (ui::viewsLeavingAround(*run.hands, *card)) return true;
  }
  return false;
}

// Waits until the cards `ids` are as a picture of them is to show them:
// until no picture the app asked for is on its way and none new has shown
// for `quiet` (15 s at most: a slow machine's load takes as long as it takes),
// the views' clock standing still meanwhile, as the pictures come from the
// network and the caches and no frame brings them nearer; then until their
// views show the same as a frame before and none of them is still leaving
// (the views' clock moving a frame at a time, a second of it at most).
// With the immediate animations the views stand as a change leaves them
// from the start, so this takes a frame unless something is still on its
// way. Not the app's rest, nor the canvases' (a weather card's sky): those
// move for ever (the Lumora tab's badge pulses, a sky is animated while
// it is seen), and each frame lays the whole column of cards out again.
runtime::Task<void> cardsAtRest(AppRun& run, std::vector<std::string> ids, std::chrono::milliseconds quiet) {
  int pictures = picturesShown(run, cardViews(run, ids));
  auto changed = std::chrono::steady_clock::now();
  co_await run.waitUntilStill(
      [&] {
        const int now = picturesShown(run, cardViews(run, ids));
        if (now != pictures) {
          pictures = now;
          changed = std::chrono::steady_clock::now();
        }
        return root::picturesLoading(*run.app) == 0 && std::chrono::steady_clock::now() - changed > quiet;
      },
      15s);
  std::vector<ui::ShownView> last = viewsShown(run, cardViews(run, ids));
  co_await run.stepUntil(
      [&] {
        const std::vector<ui::View*> cards = cardViews(run, ids);
        std::vector<ui::ShownView> now = viewsShown(run, cards);
        const bool unchanged = now == last;
        last = std::move(now);
        return unchanged && !leaving(run, cards);
      },
      60);
}

// Drags the transcript as a person does (beside the reply, where no chart
// takes the drag) until the view `target` of the card can be tapped in the
// middle of the screen, then taps it; false when it could not. Each drag
// takes the view to the middle at once (half the screen at most) and rests
// before it lifts, so that the transcript does not glide on: the card stays
// where its next tap finds it, and the views' clock moves with the finger
// only.
runtime::Task<bool> tapInCard(AppRun& run, std::string id, std::string target) {
  for (int drag = 0; drag < 40; ++drag) {
    const ui::Size size = run.app->window().bounds().size;
    ui::View* card = cardView(run, id);
    ui::View* view = card ? run.hands->find(ui::byId(target), card) : nullptr;
    if (!view) co_return false;
    const ui::Rect frame = run.hands->frameInWindow(*view);
    if (run.hands->isHittable(*view) && frame.midY() >= size.height * 0.2 && frame.midY() <= size.height * 0.7) {
      const bool tapped = run.hands->tap(*view);
      // What the tap asks for at once (a pass, a setting) is done.
      run.settle(0);
      co_return tapped;
    }
    // The finger stays in the middle half of the screen. A view in the
    // band that cannot be tapped there (under something) moves on by a
    // tenth of the screen.
    double by = size.height * 0.45 - frame.midY();
    if (std::abs(by) < size.height * 0.1) by = by < 0 ? -size.height * 0.1 : size.height * 0.1;
    by = std::clamp(by, -size.height * 0.5, size.height * 0.5);
    run.hands->drag({8, size.height / 2 - by / 2}, {0, by}, 0.1, 1.0 / 60);
    run.settle(0);
  }
  co_return false;
}

// Why the app dropped a card, from the rest of its log line: the card's
// JSON text, then ": " and the reason; all of it when no reason follows.
std::string reasonOf(const std::string& logged) {
  std::istringstream in(logged);
  try {
    nlohmann::json card;
    in >> card;  // the one JSON value the line starts with
  } catch (const nlohmann::json::exception&) {
    return logged;
  }
  std::string rest(std::istreambuf_iterator<char>(in), {});
  return rest.starts_with(": ") ? rest.substr(2) : logged;
}

// One line of the job's output, flushed at once: a reader of a pipe sees
// each card as it is drawn, and a run stopped midway keeps what it printed.
void printNow(const std::string& line) {
  TerminalText(stdout).print(line);
  std::fflush(stdout);
}

struct CardsJob {
  std::string prompt;
  // Where the card pictures go.
  std::filesystem::path directory;
  AppRun* run = nullptr;
  std::filesystem::path logPath;
  // Closed once the job is gone, after the app that logs into it.
  std::shared_ptr<std::FILE> log;

  // The app's log lines so far that tell of a card it could not read.
  std::vector<std::string> droppedCards() const {
    std::fflush(log.get());
    std::vector<std::string> dropped;
    std::ifstream in(logPath);
    static constexpr std::string_view kDropped = "Failed to create card from ";
    for (std::string line; std::getline(in, line);) {
      if (auto at = line.find(kDropped); at != std::string::npos) dropped.push_back(reasonOf(line.substr(at + kDropped.size())));
    }
    return dropped;
  }
};

// What the switch of the card `id` shows, as a person reads it off the
// card (the accessibility label of the toggle, or of the first view inside
// it that has one); none when the card shows no such toggle.
std::optional<bool> switchShown(AppRun& run, const std::string& id, const CardSwitch& setting) {
  ui::View* card = cardView(run, id);
  ui::View* toggle = card ? run.hands->find(ui::byId(setting.toggle), card) : nullptr;
  auto labelled = [](const ui::View& v) { return !v.accessibilityLabel().empty(); };
  const ui::View* named = toggle && !labelled(*toggle) ? run.hands->find(labelled, toggle) : toggle;
  if (!named) return std::nullopt;
  return named->accessibilityLabel() == setting.onLabel;
}

// Sets a card's setting with the card's switch, as a person taps it
// (`tapped` then tells so); false when it did not switch.
runtime::Task<bool> chooseSetting(CardsJob& job, std::string id, CardSwitch setting, bool& tapped) {
  AppRun& run = *job.run;
  if (switchShown(run, id, setting) == setting.value) co_return true;
  tapped = true;
  if (!co_await tapInCard(run, id, setting.toggle)) co_return false;
  co_return co_await run.waitUntil([&] { return switchShown(run, id, setting) == setting.value; }, 5s);
}

// The settings the looks of `cards` switch, each once, in the order the
// cards first switch them.
std::vector<CardSwitch> settingsSwitched(const std::vector<models::ZorbCard>& cards) {
  std::vector<CardSwitch> settings;
  for (const models::ZorbCard& card : cards) {
    for (const CardLook& variant : root::cardLooks(card)) {
      if (!variant.setting) continue;
      const bool known = std::any_of(settings.begin(), settings.end(),
                                     [&](const CardSwitch& s) { return s.key == variant.setting->key; });
      if (!known) settings.push_back(*variant.setting);
    }
  }
  return settings;
}

// Whether a look of `card` switches the setting `key`.
bool switches(const models::ZorbCard& card, const std::string& key) {
  const std::vector<CardLook> variants = root::cardLooks(card);
  return std::any_of(variants.begin(), variants.end(),
                     [&](const CardLook& v) { return v.setting && v.setting->key == key; });
}

// Draws the reply's cards in every look: first the variants a person can
// leave again, then those that last. The files written, or the first error.
runtime::Task<Result<std::size_t>> drawCards(CardsJob& job, std::vector<models::ZorbCard> cards) {
  AppRun& run = *job.run;
  std::set<std::string> drawn;
  std::set<std::string> nothing;
  std::size_t written = 0;
  std::vector<std::string> ids;
  for (const models::ZorbCard& card : cards) ids.push_back(card.id);
  // (Loops over named values only: a temporary a range-for holds does not
  // outlive a suspension in this compiler's coroutines.)
  for (int pass = 0; pass < 2; ++pass) {
    const bool lasting = pass == 1;
    for (const GalleryLook& look : galleryLooks()) {
      setLook(run, look.look);
      // The pictures come from the network the first time, from the caches
      // after.
      const std::chrono::milliseconds quiet = drawn.empty() ? 800ms : 200ms;
      co_await cardsAtRest(run, ids, quiet);
      for (const models::ZorbCard& card : cards) {
        if (nothing.count(card.id)) continue;
        ui::View* view = cardView(run, card.id);
        if (!view || view->bounds().width() <= 0 || view->bounds().height() <= 0) {
          if (!drawn.count(card.id) && nothing.insert(card.id).second) printNow("card " + card.id + ": nothing to draw\n");
          continue;
        }
        const std::vector<CardLook> variants = root::cardLooks(card);
        for (const CardLook& variant : variants) {
          if (variant.lasts() != lasting) continue;
          bool tapped = !variant.taps.empty();
          if (variant.setting) {
            const bool switched = co_await chooseSetting(job, card.id, *variant.setting, tapped);
            if (!switched) co_return Error("zorb", "the card " + card.id + " did not switch its " + variant.setting->key);
          }
          for (const std::string& id : variant.taps) {
            if (!co_await tapInCard(run, card.id, id)) co_return Error("zorb", "the card " + card.id + " has no " + id + " to tap");
          }
          // What a tap brings in shows its pictures too; a look the card
          // reached by no tap of its own is the look's, at rest already.
          const std::vector<std::string> only{card.id};
          if (tapped) co_await cardsAtRest(run, only, 100ms);
          const int pictures = picturesShown(run, cardViews(run, only));
          view = cardView(run, card.id);
          if (!view) co_return Error("zorb", "the card " + card.id + " went from the transcript");
          const std::string file = fileStem(card.id) + variant.suffix + "-" + look.suffix + ".png";
          ui::RenderOptions render;
          render.scale = 2;
          render.fonts = run.fonts;
          if (auto made = ui::ViewRenderer::writePng(*view, job.directory / file, render); !made) {
            co_return made.error();
          }
          ++written;
          if (drawn.insert(card.id).second && pictures > 0) {
            printNow("card " + card.id + ": " + std::to_string(pictures) + (pictures == 1 ? " picture" : " pictures") +
                      " loaded\n");
          }
          for (const std::string& id : variant.back) {
            if (!co_await tapInCard(run, card.id, id)) co_return Error("zorb", "the card " + card.id + " has no " + id + " to tap");
          }
        }
      }
    }
  }
  co_return written;
}

runtime::Task<int> showCards(std::shared_ptr<CardsJob> job) {
  AppRun& run = *job->run;
  run.launch();
  Result<SignedIn> signedIn = co_await signInAsAPersonWould(run);
  if (!signedIn) co_return failCards(signedIn.error().message());
  if (signedIn->rejected) co_return 1;
  if (auto sent = co_await sendAsAPersonWould(run, job->prompt); !sent) co_return failCards(sent.error().message());

  auto reply = co_await waitForReply(run, 300s);
  if (!reply) co_return failCards(reply.error().message());
  const Message answer = *reply;
  if (const Error* error = answer.state.error()) {
    const Error failed = *error;
    if (co_await sessionEndedAfter(run, failed)) co_return 1;
    co_return failCards(failed.describe());
  }
  for (const models::ZorbCard& card : answer.zorbCards) printNow("card " + card.id + " " + card.cardType + "\n");
  for (const std::string& dropped : job->droppedCards()) printNow("card dropped: " + dropped + "\n");

  std::error_code ec;
  std::filesystem::create_directories(job->directory, ec);
  if (ec) co_return failCards("cannot make " + job->directory.string() + ": " + ec.message());
  // The user's own settings, set again once the cards' looks have switched
  // them, each with the first card shown that switches it.
  std::vector<CardSwitch> settings = settingsSwitched(answer.zorbCards);
  for (CardSwitch& setting : settings) {
    for (const models::ZorbCard& card : answer.zorbCards) {
      if (const std::optional<bool> shown = switches(card, setting.key) ? switchShown(run, card.id, setting) : std::nullopt) {
        setting.value = *shown;
        break;
      }
    }
  }
  auto written = co_await drawCards(*job, answer.zorbCards);
  if (!written) co_return failCards(written.error().describe());
  for (const CardSwitch& setting : settings) {
    for (const models::ZorbCard& card : answer.zorbCards) {
      if (!switches(card, setting.key) || !cardView(run, card.id)) continue;
      bool tapped = false;
      if (!co_await chooseSetting(*job, card.id, setting, tapped)) {
        co_return failCards("the setting " + setting.key + " did not switch back");
      }
      break;
    }
  }
  printNow("cards: " + std::to_string(answer.zorbCards.size()) + " cards, " + std::to_string(*written) +
            " pictures written to " + job->directory.string() + "\n");
  co_return 0;
}

}  // namespace

void startCardsJob(JobStart start, const CardsCommand& command) {
  auto job = std::make_shared<CardsJob>();
  job->prompt = command.prompt.value_or(kCardsPrompt);
  job->directory = command.directory;
  if (!foundation::isValidUtf8(job->prompt)) return start.done(failCards("the prompt is not valid UTF-8"));
  if (!start.fonts) return start.done(failCards("no fonts to draw with"));
  // In the home's root: the app empties its temporary folder as it starts.
  job->logPath = start.home.root() / "cards-app.log";
  job->log = std::shared_ptr<std::FILE>(std::fopen(job->logPath.c_str(), "w+"), [](std::FILE* f) {
    if (f) std::fclose(f);
  });
  if (!job->log) return start.done(failCards("cannot write " + job->logPath.string()));
  AppRunOptions runOptions{
      .backend = command.backend, .look = galleryLooks().front().look, .manualTime = true, .logFile = job->log.get()};
  runAppJob(start, "cards", std::move(runOptions), [job](AppRun& run) {
    job->run = &run;
    return showCards(job);
  });
}

}  // namespace zorb::tools
