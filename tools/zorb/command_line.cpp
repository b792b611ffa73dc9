/*
 * Turns the words of a command line into one command value by describing the command line to CLI11
 * and letting it parse the words twice. The first pass reads the words alone and settles which
 * command was meant, help, version, unknown options and mistyped names. The second builds a fresh
 * description with value checks and callbacks, and the callback of the chosen command fills the
 * result. Options write through references into fields of the description object, so that object
 * has to live as long as its parse. A refusal travels as a CLI11 exception and leaves as a usage
 * error in the program's own words; the usage line shown with errors comes from a parse of the
 * first kind.
 */
#include "tools/zorb/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "platform/foundation/percent_encoding.h"
#include "tools/cli/nearest_names.h"
#include "tools/cli/program_options.h"

namespace zorb::tools {

namespace {

// The errors parseCommandLine returns are all made here, so a caller can tell them by the one kind
// "usage".
Error usageError(std::string message) { return Error("usage", std::move(message)); }

// A refusal of a command's options taken together, said as it stands.
[[noreturn]] void refuse(std::string message) { throw CLI::ValidationError("", std::move(message)); }

// The whole of `text` as a number, nothing before or after it.
template <class Number>
std::optional<Number> wholeNumber(std::string_view text) {
  // from_chars leaves its target alone when it fails, so the value starts at zero instead of
  // unset.
  Number value{};
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use and still reports success, so "12x"
  // would pass as 12 without the test of where it stopped. It skips no leading space and takes no
  // plus sign, so " 5" and "+5" are refused too, and a number too large for the type comes back as
  // an error.
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  // For floating types from_chars also reads "inf" and "nan". Without this test "0:inf" would pass
  // as a trim, since 0 is below infinity.
  if constexpr (std::is_floating_point_v<Number>) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

// "A<separator>B", both whole numbers that `fits` takes.
template <class Number, class Fits>
std::optional<std::pair<Number, Number>> numberPair(std::string_view text, char separator, Fits fits) {
  // The split is at the first separator. In "1:2:3" the second half is "2:3", which is not a whole
  // number, so the pair is refused; so is one with an empty half, such as ":3".
  const auto at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  auto a = wholeNumber<Number>(text.substr(0, at));
  auto b = wholeNumber<Number>(text.substr(at + 1));
  // `fits` is asked last, so it can rely on two finite numbers and need look at nothing but their
  // ranges.
  if (!a || !b || !fits(*a, *b)) return std::nullopt;
  return std::pair{*a, *b};
}

// "FROM:TO" in seconds, FROM < TO: both from the review's start (0 <= FROM),
// or, FROM negative, both from the end of the review's last words ("-6.5:-3",
// "-2:0.5").
std::optional<std::pair<double, double>> parseTrim(std::string_view text) {
  // The comparison is strict: "-6.5:-3" gives -6.5 and -3, while "3:3" is refused because nothing
  // would be left between the ends.
  return numberPair<double>(text, ':', [](double from, double to) { return from < to; });
}

// "WIDTHxHEIGHT" in points, each from 1 to 10000.
std::optional<std::pair<double, double>> parseSize(std::string_view text) {
  // Fractions are allowed, so "100.5x200" is a size. The separator is a lower-case x; "100X200"
  // has none and is refused.
  return numberPair<double>(text, 'x',
                            [](double w, double h) { return w >= 1 && h >= 1 && w <= 10000 && h <= 10000; });
}

// "K/N" with 0 <= K < N <= 64.
std::optional<std::pair<int, int>> parsePart(std::string_view text) {
  // K counts from 0, so the shares of N = 4 are 0/4 to 3/4 and "4/4" is refused. "0/1" is the
  // whole in one share.
  return numberPair<int>(text, '/', [](int k, int n) { return n >= 1 && n <= 64 && k >= 0 && k < n; });
}

// A count from `least` to `most`.
std::optional<int> parseCount(std::string_view text, int least, int most) {
  // Both bounds are included. Text that is no number, a number beyond int and one outside the
  // bounds give the same empty result, so callers word one refusal for them.
  auto n = wholeNumber<int>(text);
  if (!n || *n < least || *n > most) return std::nullopt;
  return n;
}

// "a, b or c".
std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The joint goes in front of a name, and the first name is tested before the last, so a list
    // of one is the name alone. With two names the second is already the last: "a or b". An empty
    // list gives empty text.
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  }
  return text;
}

// What is wrong with an option's value (the whole sentence), or "".
using Check = std::function<std::string(const std::string& value)>;

// The sentence is copied into the check because CLI11 keeps the check and runs it later, during
// the parse, when this call has long returned.
Check utf8(std::string wrong) {
  return [wrong](const std::string& v) { return foundation::isValidUtf8(v) ? std::string() : wrong; };
}

// One of `names`, in any letter case with `anyCase`.
Check oneOf(std::string option, std::vector<std::string> names, bool anyCase = false) {
  // The names and the option are held by copy, since the check runs during the parse. The refusal
  // quotes the value as it was typed, not in its lowered form.
  return [option, names, anyCase](const std::string& given) -> std::string {
    std::string value = given;
    // Lowering serves the comparison alone: "--model FAST" passes the check, but what gets stored
    // is still "FAST". The names have to be given in lower case for this to match.
    if (anyCase) {
      // The characters go through unsigned char because tolower is undefined for negative values,
      // which bytes above 127 can be where char is signed.
      std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
    }
    if (std::find(names.begin(), names.end(), value) != names.end()) return "";
    return option + " takes " + listed(names) + ", not " + given;
  };
}

// The help's layout: the program's usage line as its usage errors give it,
// and its commands before the chat job's options; a command's usage line
// is the form its usage errors give. An option shows its value's name
// alone: what it needs or excludes is said in its text.
class HelpFormatter : public CLI::Formatter {
 public:
  // The usage form of each command by the address of its CLI11 app. CommandForms::command fills it
  // as it makes the command; an app that is not in it gets a usage line with its name alone.
  std::map<const CLI::App*, std::string> forms;

  std::string make_usage(const CLI::App* app, std::string name) const override {
    // The program itself is the one app without a parent. Its line is fixed here, so that it shows
    // the prompt and the options in the order the usage errors use.
    if (!app->get_parent()) return "Usage: zorb [COMMAND] [OPTIONS] [PROMPT]\n";
    const auto form = forms.find(app);
    // A command may have an empty form, as sign-out does; the line then ends after the name,
    // without a trailing space.
    if (form == forms.end() || form->second.empty()) return "Usage: " + name + "\n";
    return "Usage: " + name + " " + form->second + "\n";
  }
  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
    // The order of parts is changed for the program's own page alone; a command's page keeps the
    // layout CLI11 gives it, with make_usage and make_option_opts still taken from here.
    if (app->get_parent() || mode == CLI::AppFormatMode::Sub) return CLI::Formatter::make_help(app, name, mode);
    return make_description(app) + make_usage(app, name) + make_subcommands(app, mode) + make_positionals(app) +
           make_groups(app, mode) + "\n" + make_footer(app);
  }
  std::string make_option_opts(const CLI::Option* option) const override {
    // A flag takes no value and has type size 0, and the positionals are given an empty type name,
    // so neither shows anything after its name. An option without an upper limit on its values,
    // such as --pick, gets "..." after the value's name.
    if (option->get_type_size() == 0 || option->get_type_name().empty()) return "";
    return " " + option->get_type_name() +
           (option->get_expected_max() == CLI::detail::expected_max_vector_size ? " ..." : "");
  }
};

// The command line as CLI11 reads it: the program (the chat job's options)
// and its commands, each option read into its command's struct. Checked, each
// option's value is checked as it is read (check), an option that goes
// with another needs it (or excludes it), an option given once only throws
// on a second, and a command's options taken together are checked in its
// callback, which answers the command (`chosen`). Unchecked, only the words
// are read: which command was meant, for the help and the usage line, and
// an unknown option, a word too many or a missing positional, said before
// anything is wrong with a value.
class CommandForms {
 public:
  // What parseCommandLine and handOnTheProgramsOptions need to know of one command beyond CLI11's
  // own record. The pointers lead into the CommandForms that made it, so an entry is of use only
  // while that object lives and cannot be carried from the first pass to the second.
  struct Command {
    CLI::App* app = nullptr;
    // The form its usage line shows ("DIR [--backend URL]").
    std::string form;
    // Its positional that names no prompt (its DIR, WAV, ...), if any.
    CLI::Option* needed = nullptr;
    // Where the program's own prompt and --backend go, when it takes them.
    std::optional<std::string>* prompt = nullptr;
    // Null means that a --backend given before the command's name is refused. It says nothing of
    // the command's own options: imagine has a --backend of its own and still leaves this null.
    std::optional<BackendOrigin>* backend = nullptr;
    // What it says of a prompt or a backend given to the program, when it
    // takes neither ("companion-screens takes nothing else").
    std::string alone;
  };

  // Declares the program's options and the commands. The options hold references to the fields of
  // this object and the callbacks hold `this`, so it must stay where it was built until the parse
  // is over.
  explicit CommandForms(bool checking);

  // Shared with CLI11's app, which uses it as its formatter. It is kept here under its own type so
  // that command() can add to `forms`.
  std::shared_ptr<HelpFormatter> formatter = std::make_shared<HelpFormatter>();
  CLI::App app{"Runs the Zorb app headless, as a person would use it: it signs in, types, taps and listens, "
               "against a development backend it starts in the program (or --backend URL), and prints what the "
               "app shows.\nWithout a command it runs the chat job: it sends PROMPT (by default a greeting) and "
               "prints the reply.",
               "zorb"};
  // A deque: each command stays where it was made.
  std::deque<Command> commands;
  // Kept so that parseCommandLine can count it after the first pass.
  CLI::Option* version = nullptr;
  // The command's options as checked and taken together.
  std::optional<tools::Command> chosen;
  // The --verbose flags of the program and of the commands write this one field, so the flag has
  // the same effect before or after a command's name. A flag that was not given writes nothing and
  // cannot undo the other.
  bool verboseGiven = false;

 private:
  // Set once, before anything is declared. Both kinds of description declare the same options
  // under the same names, so the two passes split the words alike; only checks, ties between
  // options and callbacks depend on it.
  bool checked_;
  // What each command reads its options into.
  ChatCommand program_, chat_;
  SessionCommand session_;
  SignInCommand signIn_;
  SidebarCommand sidebar_;
  ReportCommand report_;
  CardsCommand cards_;
  // The options of `screens` before it is known which of three commands they make. They are
  // optional so that the callback can tell what was given, refuse what does not go together, and
  // fold the rest into `drawn`, a SidebarCommand or a ScreenListCommand.
  struct Screens {
    ScreenCommand drawn;
    bool list = false;
    std::optional<std::string> png, screen, page, search;
    std::optional<int> longTurns;
    bool panel = false;
    bool signInWithGoogle = false;
    int seedConversations = 0;
  } screens_;
  GalleryCommand gallery_;
  ToolbarCommand toolbar_;
  DictateCommand dictate_;
  // `output` and `screens` stay outside the turn because one of them decides which command this
  // is: a folder in `screens` makes a VoiceScreensCommand, and otherwise `output` must be there to
  // be copied into the turn.
  struct Voice {
    VoiceCommand turn;
    std::optional<std::string> output, screens;
  } voice_;
  // The prompt and the folder are required or not depending on other options, so they are kept as
  // optionals and copied into `options` once the callback has seen that they are there.
  struct Imagine {
    ImagineJobOptions options;
    std::optional<std::string> prompt, out;
  } imagine_;
  CompanionCommand companion_;
  CompanionClipCommand companionClip_;
  ClipShareCommand clipShare_;
  CompanionScreensCommand companionScreens_;
  OpenCommand open_;
  WindowCommand window_;

  // CLI11 runs the check on a value before it hands the value on to be stored. Without checking
  // nothing is attached, so a bad value does not stop the first pass. The option comes back so
  // that calls can be chained.
  CLI::Option* checked(CLI::Option* option, Check check) {
    if (checked_) option->check(CLI::Validator(std::move(check), ""));
    return option;
  }
  CLI::Option* text(CLI::App& on, const std::string& name, std::optional<std::string>& into,
                    const std::string& valueName, const std::string& help) {
    // The function runs only for an option that was given, so an absent one leaves the optional
    // empty. `into` is held by reference and must outlive the parse.
    CLI::Option* option = on.add_option_function<std::string>(
        name, [&into](const std::string& value) { into = value; }, help);
    return option->type_name(valueName);
  }
  CLI::Option* text(CLI::App& on, const std::string& name, std::string& into, const std::string& help) {
    // A plain string cannot tell an absent positional from an empty one, so whether it was given
    // is read from the option's count. The empty type name makes the help show the positional's
    // name alone.
    return on.add_option(name, into, help)->type_name("");
  }
  CLI::Option* flag(CLI::App& on, const std::string& name, bool& into, const std::string& help) {
    return on.add_flag(name, into, help);
  }
  // A value taken apart by `read`; one it cannot take apart is refused as
  // `wrong` followed by the value.
  template <class Value, class Read>
  CLI::Option* parsed(CLI::App& on, const std::string& name, std::optional<Value>& into, const std::string& valueName,
                      const std::string& help, Read read, std::string wrong) {
    // `read` runs twice on a checked value, once in the check and once here to store the result,
    // so it must be free of side effects. In the first pass a value it cannot read simply leaves
    // the optional empty.
    CLI::Option* option = on.add_option_function<std::string>(
        name, [&into, read](const std::string& value) { into = read(value); }, help);
    option->type_name(valueName);
    return checked(option, [read, wrong](const std::string& value) {
      return read(value) ? std::string() : wrong + value;
    });
  }
  CLI::Option* backend(CLI::App& on, std::optional<BackendOrigin>& into) {
    CLI::Option* option = on.add_option_function<std::string>(
        "--backend",
        [&into](const std::string& value) {
          // A value that is no origin is passed over here. With checking the check below has
          // already refused it; in the first pass it is of no interest yet.
          if (Result<BackendOrigin> origin = parseBackendOrigin(value)) into = *origin;
        },
        "The backend: an http or https origin (http://127.0.0.1:8080). Without it a development backend runs "
        "in the program.");
    option->type_name("URL");
    // The sentence is the one parseBackendOrigin itself gives, so its rule and its wording stay in
    // one place.
    return checked(option, [](const std::string& value) {
      Result<BackendOrigin> origin = parseBackendOrigin(value);
      return origin ? std::string() : origin.error().message();
    });
  }
  CLI::Option* size(CLI::App& on, std::optional<std::pair<double, double>>& into, const std::string& help) {
    return parsed(on, "--size", into, "WxH", help, parseSize,
                  "--size takes WIDTHxHEIGHT in points, each from 1 to 10000, not ");
  }
  // --dark and --size of a picture drawn to --png.
  void look(CLI::App& on, LookOptions& into, CLI::Option* png) {
    CLI::Option* dark = flag(on, "--dark", into.dark, "Draws the dark look.");
    CLI::Option* sized =
        size(on, into.size, "Draws at this size in points (1024x1366 for the tablet); the phone's by default.");
    // With a png option, --dark and --size are refused without it. `screens` passes null because
    // its callback demands --png itself, unless --list is given. The ties are left out of the
    // first pass, where CLI11 would otherwise throw before help or an unknown option is looked at.
    if (checked_ && png) {
      dark->needs(png);
      sized->needs(png);
    }
  }
  CLI::Option* prompt(CLI::App& on, std::optional<std::string>& into, const std::string& help) {
    // A name without dashes makes this a positional in CLI11. The bytes are checked because shells
    // hand over whatever was typed.
    return checked(text(on, "PROMPT", into, "", help), utf8("the prompt is not valid UTF-8"));
  }
  CLI::Option* verbose(CLI::App& on) {
    return flag(on, "--verbose", verboseGiven,
                "Writes the app's log to standard error even on a terminal (else to zorb.log in the home).");
  }
  // The two options shared by the commands that can sign in or seed an account. They are written
  // to plain fields, where false and 0 stand for not given.
  void seeded(CLI::App& on, bool& google, int& seed) {
    flag(on, "--sign-in-google", google,
         "Signs in with Google: the ID token is read from $ZORB_GOOGLE_ID_TOKEN, else from the first line of "
         "standard input.");
    // A value out of range becomes 0 here, which matters in the first pass alone, as the check
    // refuses it in the second. "--seed-conversations 0" therefore reads the same as leaving the
    // option out, and goes together with --backend.
    CLI::Option* option = on.add_option_function<std::string>(
        "--seed-conversations", [&seed](const std::string& value) { seed = parseCount(value, 0, 100000).value_or(0); },
        "Gives a new account of the development backend N generated conversations.");
    option->type_name("N");
    checked(option, [](const std::string& value) {
      return parseCount(value, 0, 100000) ? std::string()
                                          : "--seed-conversations takes a count from 0 to 100000, not " + value;
    });
  }
  Command& command(const std::string& name, std::string form, const std::string& help);
  // Its positional the command cannot go without ("gallery needs DIR"),
  // missed among the words before any value is checked.
  void needed(Command& command, const std::string& name, std::string& into, const std::string& help) {
    // The positional is not marked as required in CLI11, whose error would come out of the parse
    // itself and so before --help is honoured. parseCommandLine looks at its count after help and
    // version.
    command.needed = text(*command.app, name, into, help);
  }
  // `then` once the command's options are read and checked one by one.
  void takenTogether(Command& command, std::function<tools::Command()> then) {
    // Without checking there is no callback, so the first pass refuses no combination and `chosen`
    // stays empty.
    if (!checked_) return;
    // CLI11 calls this when the words have been read and the single values checked. A refusal
    // thrown in `then` comes out of the parse like CLI11's own errors, and `chosen` is then left
    // unset.
    command.app->callback([this, then = std::move(then)] { chosen = then(); });
  }
  void chatOptions(CLI::App& on, ChatCommand& into, const std::string& group);
  void handOnTheProgramsOptions();
  void screensCommand();
  void voiceCommand();
  void imagineCommand();
  void companionCommands();
  void openCommand();
};

// Makes a command with what they have in common: its group, its help flag, the log flag and its
// usage form. The caller then adds the options and sets `needed`, `prompt`, `backend` and `alone`
// on the entry returned, which keeps its address when later commands are made.
CommandForms::Command& CommandForms::command(const std::string& name, std::string form, const std::string& help) {
  CLI::App* sub = app.add_subcommand(name, help);
  sub->group("Commands");
  // A plain flag that is merely counted. CLI11's own help flag would end the parse with an
  // exception instead.
  sub->add_flag("-h,--help")->description("Prints this help and exits.");
  // Every job follows the log rule; chat lists it with its own options.
  if (name != "chat") verbose(*sub);
  // The form is copied here before the next statement moves it into the entry; the other way round
  // the help would show an empty form.
  formatter->forms[sub] = form;
  commands.push_back({sub, std::move(form)});
  return commands.back();
}

// Called twice, for the program and for the chat command, each with its own struct. Words before
// "chat" therefore land in program_ and words after it in chat_, and handOnTheProgramsOptions
// merges them.
void CommandForms::chatOptions(CLI::App& on, ChatCommand& into, const std::string& group) {
  prompt(on, into.prompt, "What is typed into the composer and sent (by default \"Hello Zorb! What can you do?\").");
  backend(on, into.backend)->group(group);
  // The value is stored in the case it was typed in, so a reader of the model has to compare
  // without regard to case.
  checked(text(on, "--model", into.model, "MODE",
               "Picks the first model of this mode in the model menu first: auto, fast, expert or brontal."),
          oneOf("--model", {"auto", "fast", "expert", "brontal"}, true))
      ->group(group);
  text(on, "--read-aloud", into.readAloudWav, "FILE", "Has the reply read aloud and writes what played to FILE (WAV).")
      ->group(group);
  checked(text(on, "--conversation", into.conversationId, "ID", "Continues the stored conversation ID."),
          [](const std::string& v) {
            // An empty id is refused too, so an id that was given holds at least one byte.
            return !v.empty() && foundation::isValidUtf8(v) ? std::string() : "--conversation takes a conversation's id";
          })
      ->group(group);
  flag(on, "--json", into.json, "Prints one JSON object per event instead of text.")->group(group);
  verbose(on)->group(group);
}

// The program's own options (the chat job's) given with a command: the
// prompt and --backend go to a command that takes them, --verbose goes with
// every command, and the chat job's own go with the chat job alone.
void CommandForms::handOnTheProgramsOptions() {
  // Runs when the words have been read and before the command's callback, so that the callback's
  // tests see a prompt or backend handed on as if it had been given to the command itself. At most
  // one command can have been parsed, so the loop finds that one or none.
  const Command* to = nullptr;
  for (const Command& command : commands) {
    if (command.app->parsed()) to = &command;
  }
  // Without a command the options are already where they belong: the program's callback takes
  // program_ as the chat job.
  if (!to) return;
  const std::string name = to->app->get_name();
  // This list holds the options given to the program itself, in the order they came, so the first
  // one that does not fit is the one named. "-h" is listed as "--help", as CLI11 prefers the long
  // name.
  for (const CLI::Option* option : app.parse_order()) {
    const std::string given = option->get_name();
    if (given == "--verbose" || given == "--help" || given == "--version") continue;
    if (name == "chat") continue;
    if (given == "PROMPT") {
      // A command with a sentence of its own in `alone` uses that one; for the others the refusal
      // is built from the name, as in "a prompt cannot go with session".
      if (!to->prompt) refuse(to->alone.empty() ? "a prompt cannot go with " + name : to->alone);
      // The count is asked rather than the value, so a second prompt is refused even when one of
      // the two is empty.
      if (to->app->get_option("PROMPT")->count() > 0) refuse("one prompt only; quote a prompt of several words");
      *to->prompt = program_.prompt;
    } else if (given == "--backend") {
      if (!to->backend) refuse(to->alone.empty() ? "--backend cannot go with " + name : to->alone);
      // The command's own --backend wins over the program's: in "--backend A session --backend B"
      // the session gets B. Unlike two prompts, this is not refused.
      if (!*to->backend) *to->backend = program_.backend;
    } else if (given == "--read-aloud") {
      refuse("--read-aloud cannot go with " + name);
    } else {
      // What is left by now is --model, --conversation and --json.
      refuse(given + " goes with the chat job");
    }
  }
  // The loop above passes over everything for chat; here each value missing after the name is
  // filled from before it. With "--model fast chat --model expert" the model is expert, while
  // "--model fast chat" keeps fast.
  if (name == "chat") {
    // The chat command reads the program's options as its own.
    if (program_.prompt && chat_.prompt) refuse("one prompt only; quote a prompt of several words");
    if (!chat_.prompt) chat_.prompt = program_.prompt;
    if (!chat_.backend) chat_.backend = program_.backend;
    if (!chat_.model) chat_.model = program_.model;
    if (!chat_.readAloudWav) chat_.readAloudWav = program_.readAloudWav;
    if (!chat_.conversationId) chat_.conversationId = program_.conversationId;
    // A flag has no way to say no, so it counts when given in either place.
    chat_.json = chat_.json || program_.json;
  }
}

void CommandForms::screensCommand() {
  Command& c = command("screens", "(--png FILE [--screen NAME] [--dark] [--size WxH] [OPTIONS] [PROMPT] | --list)",
                       "Draws one screen to a PNG file, or lists the screens' names.");
  CLI::App& on = *c.app;
  Screens& s = screens_;
  text(on, "--png", s.png, "FILE", "Where the picture goes.");
  text(on, "--screen", s.screen, "NAME",
       "The screen drawn (by default the app's chat page as it opens, or once the reply to PROMPT has finished; "
       "--list names them all).");
  flag(on, "--list", s.list, "Prints every screen's name, one a line.");
  // No png option is passed: --png is demanded by the callback below, which also has to let --list
  // go without it.
  look(on, s.drawn.look, nullptr);
  text(on, "--attach", s.drawn.attach, "PATH", "The file the composer-* screens attach (else a small text file).");
  parsed(on, "--long", s.longTurns, "N",
         "Draws a conversation of N turns (1 to 5000): its top, or its end with --screen conversation-long-bottom.",
         [](const std::string& v) { return parseCount(v, 1, 5000); }, "--long takes a count of turns from 1 to 5000, not ");
  checked(text(on, "--page", s.page, "PAGE",
               "Draws the main screen's page after a chat turn: sidebar, ask, lumora or companions."),
          oneOf("--page", {"sidebar", "ask", "lumora", "companions"}));
  flag(on, "--panel", s.panel, "With --page ask: its drop-down panel open.");
  checked(text(on, "--search", s.search, "TEXT", "With --page sidebar: types TEXT into its search field."),
          utf8("--search takes text in UTF-8"));
  seeded(on, s.signInWithGoogle, s.seedConversations);
  backend(on, s.drawn.backend);
  prompt(on, s.drawn.prompt, "What the screens that send a turn send.");
  // Lets a prompt or a --backend given before the command's name reach these fields.
  c.prompt = &s.drawn.prompt;
  c.backend = &s.drawn.backend;
  // The choices are made in an order that matters: --list first, then --page, which may settle the
  // screen, then --long, then the default screen, and last the options that nothing before has
  // used. `on` refers to the command's app, which lives as long as this object.
  takenTogether(c, [this, &on]() -> tools::Command {
    Screens& s = screens_;
    if (s.list) {
      // The list holds what was given after the command's name, so one look at it covers the
      // options and the prompt without naming them.
      for (const CLI::Option* option : on.parse_order()) {
        if (option->get_name() != "--verbose" && option->get_name() != "--list") refuse("screens --list takes nothing else");
      }
      return ScreenListCommand{};
    }
    // Comes after --list has been answered, since a list needs no file.
    if (!s.png) refuse("screens needs --png FILE (or --list)");
    s.drawn.pngPath = *s.png;
    // Tested on its own because the tests of the page's name below run only when there is a page.
    if (s.panel && !s.page) refuse("--panel goes with --page ask");
    // The sidebar drawn: --page sidebar; the main screen's other pages: the
    // main scene's screens, the full bar for a signed-in account
    // (--sign-in-google), the anonymous one otherwise.
    if (s.page) {
      if (s.screen) refuse("--page cannot go with --screen");
      // The sidebar is drawn by the sidebar command, so what SidebarCommand has no place for is
      // refused here instead of being dropped.
      if (*s.page == "sidebar") {
        if (s.panel) refuse("--panel goes with --page ask");
        if (s.longTurns) refuse("--long goes with --png");
        if (s.drawn.attach) refuse("--attach goes with --png");
        if (s.drawn.prompt) refuse("a prompt cannot go with sidebar");
        if (s.seedConversations && s.drawn.backend) refuse("--seed-conversations cannot go with --backend");
        return SidebarCommand{.search = s.search,
                              .signInWithGoogle = s.signInWithGoogle,
                              .seedConversations = s.seedConversations,
                              .backend = s.drawn.backend,
                              .pngPath = s.drawn.pngPath,
                              .look = s.drawn.look};
      }
      if (s.panel && *s.page != "ask") refuse("--panel goes with --page ask");
      if (s.panel && !s.signInWithGoogle) refuse("--panel needs --sign-in-google");
      // Without a Google sign-in ask, lumora and companions all come to "main-anonymous". With it,
      // ask gives "main-chat", or "main-panel" with --panel, and lumora gives "main-lumora".
      if (!s.signInWithGoogle) {
        s.screen = "main-anonymous";
      } else if (s.panel) {
        s.screen = "main-panel";
      } else {
        s.screen = *s.page == "ask" ? "main-chat" : "main-" + *s.page;
      }
      // The sign-in has done its work by choosing the screen's name. Left set, it would be refused
      // at the end as an option without --page.
      s.signInWithGoogle = false;
    }
    // The long conversation drawn: its top after paging unless --screen
    // picks its end.
    if (s.longTurns) {
      if (s.drawn.backend) refuse("--long cannot go with --backend");
      // With --page a screen has been set by now, so the default does not apply, and the test
      // below refuses --long for it: "main-chat" is no conversation-long-* screen.
      if (!s.screen) s.screen = "conversation-long-paged";
      if (!s.screen->starts_with("conversation-long-")) {
        refuse("--long goes with the conversation-long-* screens, not " + *s.screen);
      }
      s.drawn.longTurns = *s.longTurns;
    }
    // A screen drawn without a name: the app's chat page, once the reply has
    // finished when there is a prompt, else as the app opens on it.
    s.drawn.screen = s.screen.value_or(s.drawn.prompt ? "conversation-finished" : "main-anonymous");
    // These three have a use only with --page. The sidebar has returned by now and another page
    // has cleared the sign-in, so whatever is still set here was given where it has no meaning.
    // --search with --page ask ends here as well.
    if (s.search) refuse("--search goes with --page sidebar");
    if (s.seedConversations) refuse("--seed-conversations goes with --page sidebar");
    if (s.signInWithGoogle) refuse("--sign-in-google goes with --page");
    return s.drawn;
  });
}

void CommandForms::voiceCommand() {
  Command& c = command("voice", "(--input WAV | --text TEXT) --output WAV [OPTIONS] | --png DIR",
                       "One turn of a realtime voice conversation, or with --png the voice-mode screens.");
  CLI::App& on = *c.app;
  Voice& v = voice_;
  text(on, "--input", v.turn.inputWav, "WAV", "Plays WAV into the microphone.");
  checked(text(on, "--text", v.turn.text, "TEXT", "Types TEXT into the voice bar instead."),
          utf8("the text is not valid UTF-8"));
  text(on, "--output", v.output, "WAV", "Where what played is written.");
  text(on, "--camera", v.turn.camera, "SOURCE",
       "Films \"pattern\" (a test pattern) or the images of a folder while the reply comes.");
  backend(on, v.turn.backend);
  checked(text(on, "--voice-url", v.turn.voiceUrl, "WSURL", "With --backend: the realtime socket (ws:// or wss://)."),
          [](const std::string& url) {
            return url.starts_with("ws://") || url.starts_with("wss://")
                       ? std::string()
                       : "--voice-url takes a ws:// or wss:// address, not " + url;
          });
  text(on, "--png", v.screens, "DIR", "Draws the voice-mode screen's states in the four looks into DIR instead.");
  // The program's --backend is accepted, but `prompt` stays null: a text for the voice bar has to
  // come through --text.
  c.backend = &v.turn.backend;
  takenTogether(c, [this, &on]() -> tools::Command {
    Voice& v = voice_;
    // With --png this is another command altogether, so it is settled before the tests of a turn,
    // which would ask for --output.
    if (v.screens) {
      for (const CLI::Option* option : on.parse_order()) {
        if (option->get_name() != "--verbose" && option->get_name() != "--png") refuse("voice --png DIR takes nothing else");
      }
      return VoiceScreensCommand{*v.screens};
    }
    // Equal means both or neither, so one comparison refuses the two cases.
    if (v.turn.inputWav.has_value() == v.turn.text.has_value()) refuse("voice takes one of --input WAV and --text TEXT");
    if (!v.output) refuse("voice needs --output WAV");
    // Tested here and not as a tie in CLI11, which would see only the command's own option. By now
    // a --backend given before "voice" has been handed on, and it counts.
    if (v.turn.voiceUrl && !v.turn.backend) refuse("--voice-url goes with --backend");
    v.turn.outputWav = *v.output;
    return v.turn;
  });
}

void CommandForms::imagineCommand() {
  Command& c = command("imagine", "PROMPT|--speak TEXT --out DIR [OPTIONS]",
                       "Opens the image page, types PROMPT, generates and prints the feed's events.");
  CLI::App& on = *c.app;
  ImagineJobOptions& o = imagine_.options;
  // A path the tab's options take: no option in its place.
  auto path = [&](const std::string& name, std::optional<std::string>& into, const std::string& valueName,
                  const std::string& help, const std::string& what) {
    return checked(text(on, name, into, valueName, help), [name, what](const std::string& value) {
      return value.empty() || value.starts_with("--") ? name + " needs " + what : std::string();
    });
  };
  auto words = [&](const std::string& name, std::optional<std::string>& into, const std::string& help) {
    // Unlike `path`, a text may begin with dashes; it only has to be there and be UTF-8.
    return checked(text(on, name, into, "TEXT", help), [name](const std::string& value) {
      if (value.empty()) return name + " needs a text";
      return foundation::isValidUtf8(value) ? std::string() : std::string("the text is not valid UTF-8");
    });
  };
  auto folder = [&](const std::string& name, std::optional<std::string>& into, const std::string& help) {
    // Unlike `path`, a folder here is refused only when it is empty.
    return checked(text(on, name, into, "DIR", help), [name](const std::string& value) {
      return value.empty() ? name + " needs a folder" : std::string();
    });
  };
  // No check is attached to the prompt. The callback tests it, so that giving it together with
  // --speak, or leaving it empty, is said first.
  text(on, "PROMPT", imagine_.prompt, "", "What is typed into the image page's input bar.");
  CLI::Option* speak = words("--speak", o.speak, "Has espeak-ng say TEXT into the microphone, in place of PROMPT.");
  CLI::Option* out = path("--out", imagine_.out, "DIR", "Where the pictures go, each as a new file (required).", "a folder");
  flag(on, "--more", o.more, "Asks for more pictures of the prompt once the first are in.");
  flag(on, "--save", o.save, "Saves the first picture as a media post.");
  CLI::Option* video = flag(on, "--video", o.video, "Makes a video of the first picture.");
  CLI::Option* speech = words("--speech", o.speech, "With --video: the video says TEXT.");
  words("--edit", o.edit, "Uploads the first picture and edits it with TEXT.");
  path("--png-feed", o.tab.pngFeed, "DIR",
       "Draws the feed into DIR: its first page, the prompt's pictures, the camera popover, the first picture open.",
       "a folder");
  path("--png-input", o.tab.pngInput, "DIR", "Draws the input bar into DIR: connected, focused, with a typed prompt.",
       "a folder");
  folder("--png-library", o.library.pngDirectory,
         "Draws the saved-media library, then the feed scrolled to the prompt's tiles, into DIR.");
  CLI::Option* pick = on.add_option("--pick", o.tab.pick, "Uploads the pictures through the photo picker.");
  // One --pick takes the words after it up to the next option, and a second --pick adds to the
  // first, because TakeAll replaces the program-wide rule that the last one wins. A prompt placed
  // straight after the pictures would be read as one more picture.
  pick->type_name("PICTURE")
      ->expected(1, CLI::detail::expected_max_vector_size)
      ->allow_extra_args()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  checked(pick, [](const std::string& picture) {
    return picture.empty() || picture.starts_with("--") ? std::string("--pick needs at least one picture") : "";
  });
  path("--camera", o.tab.camera, "PICTURE", "Uploads PICTURE through the camera (access granted).", "a picture");
  path("--photos", o.tab.photos, "DIR", "The photo library's folder the pictures are put into.", "a folder");
  checked(text(on, "--share", o.library.shareDestination, "DEST",
               "Shares the first picture: vane, instagram, tiktok, copy or more."),
          [](const std::string& to) {
            return to == "vane" || to == "instagram" || to == "tiktok" || to == "copy" || to == "more"
                       ? std::string()
                       : "--share takes vane, instagram, tiktok, copy or more";
          });
  // Pictures are numbered from 1. The upper bound is that of int, so a number too large is refused
  // by the same check as 0.
  CLI::Option* open = on.add_option_function<std::string>(
      "--open",
      [&o](const std::string& value) { o.viewer.open = parseCount(value, 1, std::numeric_limits<int>::max()); },
      "Opens the N-th picture in the full-screen viewer (with --png-viewer).");
  checked(open->type_name("N"), [](const std::string& value) {
    return parseCount(value, 1, std::numeric_limits<int>::max()) ? "" : std::string("--open needs a picture number from 1");
  });
  folder("--png-viewer", o.viewer.pngDirectory, "Draws the viewer's states into DIR (with --open).");
  CLI::Option* saveToPhotos =
      flag(on, "--save-to-photos", o.viewer.saveToPhotos, "With --open: saves the shown media to the photo library.");
  CLI::Option* backendOption = backend(on, o.backend);
  CLI::Option* feed = checked(
      text(on, "--feed-url", o.feedURL, "WSURL",
           "With --backend: the image feed's socket (ws:// or wss://; by default /ws/lumora/listen on the backend's "
           "origin)."),
      [](const std::string& url) {
        return url.starts_with("ws://") || url.starts_with("wss://") ? std::string()
                                                                      : "--feed-url needs a ws:// or wss:// URL";
      });
  // These ties can be left to CLI11 because imagine takes no --backend from before its name: its
  // own option is the one that can count here.
  if (checked_) {
    feed->needs(backendOption);
    speech->needs(video);
    saveToPhotos->needs(open);
  }
  takenTogether(c, [this, speak, out]() -> tools::Command {
    ImagineJobOptions& o = imagine_.options;
    const std::optional<std::string>& prompt = imagine_.prompt;
    if (speak->count() > 0 && prompt) refuse("imagine takes a prompt or --speak, not both");
    // --speak stands in for the prompt. Its own check has refused an empty text, so a value in
    // `speak` is enough.
    if (!o.speak && (!prompt || prompt->empty())) refuse("imagine needs a prompt");
    // The name and the value's name are read from the option, giving "imagine needs --out DIR", so
    // the sentence follows the declaration.
    if (!imagine_.out) refuse("imagine needs " + out->get_name() + " " + out->get_type_name());
    // Unequal means that one was given without the other. CLI11's ties run one way, so this would
    // otherwise take two of them.
    if (o.viewer.open.has_value() != o.viewer.pngDirectory.has_value()) refuse("--open and --png-viewer go together");
    if (prompt && !foundation::isValidUtf8(*prompt)) refuse("the prompt is not valid UTF-8");
    // With --speak the prompt is the empty string, so a reader of the options has to look at
    // `speak` to tell where the words come from.
    o.prompt = prompt.value_or("");
    o.outDirectory = *imagine_.out;
    return o;
  });
}

void CommandForms::companionCommands() {
  // `c` is pointed at one new entry after another. The callbacks do not hold it; they read the
  // fields through `this`.
  Command* c = &command("companion", "ID [--say TEXT]... [--silence] [--png FILE [--dark] [--size WxH]]",
                        "Calls companion ID (mirel, domric, tolbek) and types each TEXT once the previous reply has "
                        "played.");
  needed(*c, "ID", companion_.id, "The companion called.");
  // Each --say takes exactly one text, and TakeAll keeps them in the order given. Under the
  // program-wide rule only the last would remain.
  checked(c->app->add_option("--say", companion_.say, "What is typed to the companion, in order.")
              ->type_name("TEXT")
              ->expected(1)
              ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll),
          utf8("the text is not valid UTF-8"));
  flag(*c->app, "--silence", companion_.silence, "After the turns, waits for the companion's follow-up to the silence.");
  CLI::Option* png = text(*c->app, "--png", companion_.pngPath, "FILE", "Draws the call's screen as it ends to FILE.");
  look(*c->app, companion_.look, png);
  c->alone = "companion takes only --say, --silence and --png";
  takenTogether(*c, [this]() -> tools::Command { return companion_; });

  c = &command("companion-clip", "OUT.mp4 [--audio FILE] [--png FILE]",
               "A companion call in which the character speaks FILE, captured and exported.");
  needed(*c, "OUT", companionClip_.out, "The clip written (MP4).");
  text(*c->app, "--audio", companionClip_.audio, "FILE", "What the character says (the backend's own reply by default).");
  text(*c->app, "--png", companionClip_.pngPath, "FILE", "Draws the call's screen just before the capture.");
  c->alone = "companion-clip takes only --audio and --png";
  takenTogether(*c, [this]() -> tools::Command { return companionClip_; });

  c = &command("clip-share", "OUT.mp4 [--audio FILE] [--user-audio FILE] [--trim FROM:TO] [--uncaptioned FILE]",
               "What the clip share sheet does: a review trimmed, captioned and saved.");
  needed(*c, "OUT", clipShare_.out, "The clip written (MP4).");
  text(*c->app, "--audio", clipShare_.audio, "FILE", "The reply's speech.");
  text(*c->app, "--user-audio", clipShare_.userAudio, "FILE", "The user's voice heard before the reply.");
  // In the first pass a bad value leaves the trim empty; in the second the check below has run
  // before and refused it.
  CLI::Option* trim = c->app->add_option_function<std::string>(
      "--trim", [this](const std::string& value) { clipShare_.trim = parseTrim(value); },
      "The review trimmed to FROM:TO seconds (FROM negative: both from the end of its last words).");
  checked(trim->type_name("FROM:TO"), [](const std::string& value) {
    return parseTrim(value) ? std::string()
                            : "--trim takes FROM:TO, seconds with FROM below TO, both from the review's start or, "
                              "FROM negative, both from the end of its last words";
  });
  text(*c->app, "--uncaptioned", clipShare_.uncaptioned, "FILE", "Also writes the clip without captions.");
  c->alone = "clip-share takes only --audio, --user-audio, --trim and --uncaptioned";
  takenTogether(*c, [this]() -> tools::Command { return clipShare_; });

  c = &command("companion-screens", "DIR", "Draws every companion screen and state in the four looks into DIR.");
  needed(*c, "DIR", companionScreens_.directory, "Where the pictures go.");
  c->alone = "companion-screens takes nothing else";
  takenTogether(*c, [this]() -> tools::Command { return companionScreens_; });
}

void CommandForms::openCommand() {
  Command& c = command("open", "(--open-url URL | --universal-link URL | --notification FILE | --intent NAME)... [OPTIONS]",
                       "Starts the app as the system would with a link, a notification or an intent, and prints what "
                       "it opened.");
  CLI::App& on = *c.app;
  // Here a repeat is an error, where elsewhere the last one wins. CLI11 reports it as too many
  // arguments, which describeParseError turns into "--open-url is given once". The first pass lets
  // a repeat through, so an unknown option is said before it.
  auto once = [&](CLI::Option* option) {
    if (checked_) option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    return option;
  };
  checked(once(text(on, "--open-url", open_.openURL, "URL", "Opens URL (\"-\": read from standard input).")),
          utf8("--open-url takes a link in UTF-8"));
  checked(once(text(on, "--universal-link", open_.universalLink, "URL", "Opens the universal link URL.")),
          utf8("--universal-link takes a link in UTF-8"));
  once(text(on, "--notification", open_.notificationFile, "FILE",
            "Launches with the notification whose user info FILE holds (JSON)."));
  checked(once(text(on, "--intent", open_.intent, "NAME", "Runs an intent: ask, open, open-nolu, mute, deafen or close.")),
          oneOf("--intent", {"ask", "open", "open-nolu", "mute", "deafen", "close"}));
  flag(on, "--keep-running", open_.keepRunning, "Keeps running for the links and intents handed to it until interrupted.");
  backend(on, open_.backend);
  CLI::Option* png = text(on, "--png", open_.pngPath, "FILE", "Draws the window after.");
  look(on, open_.look, png);
  c.backend = &open_.backend;
  takenTogether(c, [this]() -> tools::Command {
    // At least one is needed, and different ones may be given together. --keep-running alone does
    // not count, since it starts nothing.
    if (!open_.openURL && !open_.universalLink && !open_.notificationFile && !open_.intent) {
      refuse("open needs --open-url, --universal-link, --notification or --intent");
    }
    return open_;
  });
}

// The settings down to the labels come before any command, because a command takes over the
// formatter, the help flag, the rule for extra words and the option defaults of the program at the
// moment it is made.
CommandForms::CommandForms(bool checking) : checked_(checking) {
  app.formatter(formatter);
  // Takes away CLI11's own help flag, which would end the parse with an exception and be passed on
  // to the commands. It also frees the name for the plain flag on the next line.
  app.set_help_flag();
  app.add_flag("-h,--help")->description("Prints this help and exits.");
  version = app.add_flag("--version")->description("Prints the program's version and exits.");
  // Words that fit nowhere are collected instead of throwing, so that parseCommandLine can find
  // them and word the refusal itself.
  app.allow_extras();
  // No command or one. chosenCommand and handOnTheProgramsOptions rely on there being no second.
  app.require_subcommand(0, 1);
  // A repeated option keeps its last value unless it sets another rule, as --say, --pick and the
  // links of `open` do.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.get_formatter()->column_width(36);
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  app.get_formatter()->label("SUBCOMMANDS", "COMMAND");
  chatOptions(app, program_, "Chat (the job without a command)");
  if (checked_) {
    // Before the command's own callback, which sees them as its own.
    app.parse_complete_callback([this] { handOnTheProgramsOptions(); });
    // CLI11 runs this after the command's own callback, so an empty `chosen` means that there was
    // no command, and the words are the chat job's.
    app.callback([this] {
      if (!chosen) chosen = program_;
    });
  }

  Command* c = &command("chat",
                        "[--backend URL] [--model MODE] [--read-aloud FILE] [--conversation ID] [--json] [--verbose] "
                        "[PROMPT]",
                        "Signs in (the stored session, else a new anonymous account), sends PROMPT and prints the "
                        "reply as it streams in, then the conversation's id.");
  chatOptions(*c->app, chat_, "Options");
  takenTogether(*c, [this]() -> tools::Command { return chat_; });

  c = &command("session", "[--sign-in-google] [--seed-conversations N] [--backend URL]",
               "Signs in as the chat job does, or with Google, and prints the session.");
  seeded(*c->app, session_.signInWithGoogle, session_.seedConversations);
  backend(*c->app, session_.backend);
  c->backend = &session_.backend;
  takenTogether(*c, [this]() -> tools::Command {
    // A backend given before the command's name counts here too, since it has been handed on by
    // now.
    if (session_.seedConversations && session_.backend) refuse("--seed-conversations cannot go with --backend");
    return session_;
  });

  c = &command("sign-out", "", "Signs out through the settings, reached from the sidebar.");
  takenTogether(*c, [] { return tools::Command(SignOutCommand{}); });

  c = &command("sign-in", "[--skip | --sign-in-email ADDRESS]",
               "Drives the onboarding screen against the development backend and its accounts site.");
  CLI::Option* skip = flag(*c->app, "--skip", signIn_.skip, "Continues anonymously.");
  CLI::Option* email = checked(text(*c->app, "--sign-in-email", signIn_.email, "ADDRESS",
                                    "Signs in with e-mail in the web sheet (+mfa, +unconfirmed or +deleted addresses go "
                                    "through that recovery)."),
                               [](const std::string& v) {
                                 return v.find('@') != std::string::npos
                                            ? std::string()
                                            : "--sign-in-email takes an e-mail address, not " + v;
                               });
  // Said once: CLI11 makes an exclusion hold in both directions.
  if (checked_) skip->excludes(email);
  takenTogether(*c, [this]() -> tools::Command { return signIn_; });

  c = &command("sidebar", "[--search TEXT] [--sign-in-google] [--seed-conversations N] [--backend URL] [--png FILE]",
               "Opens the conversation sidebar and prints its rows, or draws it with --png.");
  checked(text(*c->app, "--search", sidebar_.search, "TEXT", "Types TEXT into the sidebar's search field first."),
          utf8("--search takes text in UTF-8"));
  seeded(*c->app, sidebar_.signInWithGoogle, sidebar_.seedConversations);
  backend(*c->app, sidebar_.backend);
  CLI::Option* png =
      text(*c->app, "--png", sidebar_.pngPath, "FILE", "Draws the window with the sidebar open to FILE instead.");
  look(*c->app, sidebar_.look, png);
  c->backend = &sidebar_.backend;
  takenTogether(*c, [this]() -> tools::Command {
    if (sidebar_.seedConversations && sidebar_.backend) refuse("--seed-conversations cannot go with --backend");
    return sidebar_;
  });

  c = &command("report", "TEXT [--backend URL] [PROMPT]",
               "Sends PROMPT, then reports TEXT on the reply through its Report Issue sheet.");
  needed(*c, "TEXT", report_.text, "The report.");
  // The check is added afterwards because needed() attaches none of its own.
  checked(c->needed, utf8("the report is not valid UTF-8"));
  prompt(*c->app, report_.prompt, "What is sent before the report.");
  backend(*c->app, report_.backend);
  c->prompt = &report_.prompt;
  c->backend = &report_.backend;
  takenTogether(*c, [this]() -> tools::Command { return report_; });

  c = &command("cards", "DIR [--backend URL] [PROMPT]",
               "Sends PROMPT (by default one asking for every kind of answer card), prints each card and draws it "
               "into DIR.");
  needed(*c, "DIR", cards_.directory, "Where the card pictures go.");
  prompt(*c->app, cards_.prompt, "What is sent.");
  backend(*c->app, cards_.backend);
  c->prompt = &cards_.prompt;
  c->backend = &cards_.backend;
  takenTogether(*c, [this]() -> tools::Command { return cards_; });

  screensCommand();

  c = &command("gallery", "DIR [--gallery-part K/N] [--backend URL]",
               "Draws every screen in the four looks into DIR, with an index.html listing them.");
  needed(*c, "DIR", gallery_.directory, "Where the pictures go.");
  parsed(*c->app, "--gallery-part", gallery_.part, "K/N",
         "Draws only the K-th of N shares (what one worker process draws).", parsePart,
         "--gallery-part takes K/N with 0 <= K < N <= 64, not ");
  backend(*c->app, gallery_.backend);
  c->backend = &gallery_.backend;
  takenTogether(*c, [this]() -> tools::Command { return gallery_; });

  c = &command("toolbar", "DIR [--backend URL]",
               "Sends a turn and draws the toolbar's rows and panels in the four looks into DIR.");
  needed(*c, "DIR", toolbar_.directory, "Where the pictures go.");
  backend(*c->app, toolbar_.backend);
  c->backend = &toolbar_.backend;
  takenTogether(*c, [this]() -> tools::Command { return toolbar_; });

  c = &command("dictate", "WAV", "Taps the composer's microphone, plays WAV into it and prints the dictated text.");
  needed(*c, "WAV", dictate_.wav, "The sound the microphone hears.");
  takenTogether(*c, [this]() -> tools::Command { return dictate_; });

  voiceCommand();
  imagineCommand();
  companionCommands();
  openCommand();

  c = &command("window", "[--size WxH] [--dark | --light] [--backend URL]",
               "Opens the app in a window on the desktop, to use with the pointer, the wheel and the keyboard, "
               "until the window is closed.");
  CLI::Option* dark = flag(*c->app, "--dark", window_.look.dark, "The dark look (else the desktop's).");
  CLI::Option* light = flag(*c->app, "--light", window_.light, "The light look (else the desktop's).");
  // With neither given both fields stay false, which leaves the look to the desktop.
  if (checked_) dark->excludes(light);
  size(*c->app, window_.look.size, "The window's size in points (1024x1366 for the tablet); the phone's by default.");
  backend(*c->app, window_.backend);
  c->backend = &window_.backend;
  takenTogether(*c, [this]() -> tools::Command { return window_; });

  app.footer("Run 'zorb COMMAND --help' for a command's options. `--` ends the options: what follows is the "
             "prompt. The app keeps its files under $ZORB_HOME (by default $XDG_DATA_HOME/zorb, else "
             "~/.local/share/zorb).");
}

// The commands a single word may have meant: those within two edits of it
// (and no more than a third of the longer word, so that a short word such
// as "poem" stays a prompt), nearest first. None for a word with a space or
// an option's dash in front.
std::vector<std::string> mistypedCommand(const std::string& word, const std::vector<std::string>& names) {
  // The test for an empty word comes first, since front() may not be called on one.
  if (word.empty() || word.front() == '-' ||
      std::any_of(word.begin(), word.end(), [](unsigned char c) { return std::isspace(c); })) {
    return {};
  }
  std::vector<std::pair<std::size_t, std::string>> near;
  for (const std::string& name : names) {
    const std::size_t distance = cli::editDistance(word, name);
    // The second condition ties the distance to length: one edit needs a longer word of at least 3
    // letters, two edits one of at least 6. "gallry" is one edit from "gallery", and 3 is within
    // 7, so it is taken.
    if (distance <= 2 && distance * 3 <= std::max(word.size(), name.size())) near.emplace_back(distance, name);
  }
  // Names at the same distance keep the order in which the commands were made, as the sort is
  // stable.
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> meant;
  for (const auto& [distance, name] : near) {
    // Only the names at the smallest distance are kept: with one at 1 and another at 2, the second
    // is dropped. front() is reached only inside the loop, so an empty list does no harm.
    if (distance == near.front().first) meant.push_back(name);
  }
  return meant;
}

// CLI11's errors in the program's words: "--backend: 1 required URL missing"
// as "--backend needs a value", "--open-url: At Most 1 required but received
// 2" as "--open-url is given once", "--speech requires --video" as "--speech goes with --video", "--skip
// excludes --sign-in-email" as "--skip cannot go with --sign-in-email"; a
// check's sentence as it stands.
std::string describeParseError(const CLI::ParseError& error) {
  const std::string what = error.what();
  // The first ": " ends the option's name, so a later one inside a check's sentence stays part of
  // the sentence.
  const auto colon = what.find(": ");
  const auto named = [&](const std::string& joint) -> std::optional<std::pair<std::string, std::string>> {
    const auto at = what.find(joint);
    if (at == std::string::npos) return std::nullopt;
    return std::pair{what.substr(0, at), what.substr(at + joint.size())};
  };
  // The phrases looked for here and below are CLI11's own wording. Should that change, an error
  // would fall through to the last line and be shown as CLI11 words it.
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && colon != std::string::npos) {
    if (what.find(" required ", colon) != std::string::npos && what.ends_with(" missing")) {
      return what.substr(0, colon) + " needs a value";
    }
    if (what.find(": At Most 1 required") != std::string::npos) return what.substr(0, colon) + " is given once";
  }
  // A check's error reads "--size: sentence", and one thrown by refuse() reads ": sentence", its
  // name being empty. Cutting two characters past the colon leaves the sentence in both cases.
  if (dynamic_cast<const CLI::ValidationError*>(&error) && colon != std::string::npos) return what.substr(colon + 2);
  if (dynamic_cast<const CLI::RequiresError*>(&error)) {
    if (auto both = named(" requires ")) return both->first + " goes with " + both->second;
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&error)) {
    if (auto both = named(" excludes ")) return both->first + " cannot go with " + both->second;
  }
  return what;
}

// The words before any "--help" ("zorb" first), and whether there was one:
// --help ends the command line, and what follows it is not read.
std::vector<const char*> wordsBeforeHelp(std::span<const char* const> arguments, bool& help) {
  // "zorb" takes the place of the program's name, which CLI11 skips as the first word. The list
  // holds pointers and no copies, so the arguments have to outlive it.
  std::vector<const char*> words{"zorb"};
  help = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i] ? arguments[i] : "";
    // From here on the words are copied without being looked at, "--" included, so "-- --help" is
    // a prompt and no call for help. A null argument counts as an empty word.
    if (argument == "--") {
      for (; i < arguments.size(); ++i) words.push_back(arguments[i] ? arguments[i] : "");
      break;
    }
    if (argument == "--help" || argument == "-h") {
      help = true;
      break;
    }
    words.push_back(arguments[i] ? arguments[i] : "");
  }
  return words;
}

// Null when the words name no command. The pointer leads into `forms` and is of use only as long
// as that lives.
const CommandForms::Command* chosenCommand(const CommandForms& forms) {
  const CommandForms::Command* chosen = nullptr;
  for (const CommandForms::Command& command : forms.commands) {
    if (command.app->parsed()) chosen = &command;
  }
  return chosen;
}

}  // namespace

// The order of the tests below is the order in which mistakes are said: what CLI11 cannot read, a
// mistyped command, a leftover word, then help and version, then a missing positional, and only
// then the values.
Result<CommandLine> parseCommandLine(std::span<const char* const> arguments) {
  bool help = false;
  std::vector<const char*> words = wordsBeforeHelp(arguments, help);
  // First the words alone, so that an unknown option, a second prompt or a
  // mistyped command is said before what is wrong with the options' values,
  // and --help is the help whatever the options before it.
  CommandForms forms(false);
  try {
    forms.app.parse(static_cast<int>(words.size()), words.data());
  } catch (const CLI::ParseError& error) {
    return usageError(describeParseError(error));
  }
  const CommandForms::Command* chosen = chosenCommand(forms);
  CommandLine line;
  if (chosen) line.name = chosen->app->get_name();
  // A single word where the command goes, before any "--": "help" is the
  // help, and a command's name mistyped is named, not sent as a prompt.
  if (const CLI::Option* given = forms.app.get_option("PROMPT"); given->count() > 0) {
    // The option belongs to the program, so this is a word before a command's name or without one;
    // a prompt after "chat" is not seen here.
    const std::string& word = given->results().front();
    const auto end = std::find_if(arguments.begin(), arguments.end(),
                                  [](const char* argument) { return argument && std::string_view(argument) == "--"; });
    // CLI11 no longer tells on which side of "--" a word stood, so the word is looked for again
    // among the arguments before it. "zorb -- help" thus sends "help" as the prompt.
    const bool beforeEnd = std::any_of(arguments.begin(), end, [&](const char* argument) {
      return argument && word == argument;
    });
    // A command found beside the word keeps its place in `chosen`, so its help is shown and not
    // the program's.
    if (beforeEnd && word == "help") {
      help = true;
    } else if (beforeEnd && !chosen) {
      // The names come from the commands themselves, so a new command is suggested without a
      // change here.
      std::vector<std::string> names;
      for (const CommandForms::Command& command : forms.commands) names.push_back(command.app->get_name());
      const std::vector<std::string> meant = mistypedCommand(word, names);
      if (!meant.empty()) {
        return usageError("no command called " + word + "; did you mean " + listed(meant) + "? ('zorb -- " + word +
                          "' sends it as a prompt)");
      }
    }
  }
  // "--help=..." and the like reach the parse.
  help = help || forms.app.get_option("--help")->count() > 0 ||
         (chosen && chosen->app->get_option("--help")->count() > 0);
  // Leftover words are kept by the app that was reading when they came, so both lists are
  // gathered, the program's first.
  std::vector<std::string> extras = forms.app.remaining();
  if (chosen) {
    for (std::string& extra : chosen->app->remaining()) extras.push_back(std::move(extra));
  }
  // CLI11 hands "--" on with the extras: what follows it is no option.
  const bool ended = !extras.empty() && extras.front() == "--";
  if (ended) extras.erase(extras.begin());
  if (!extras.empty()) {
    const std::string& extra = extras.front();
    // After "--" a word with a dash is an ordinary word, and so is a single "-", which the length
    // test lets by.
    if (!ended && extra.size() > 1 && extra[0] == '-') return usageError("unknown option " + extra);
    // What is said depends on what the command can take. Where a PROMPT exists, or there is no
    // command, the word is a second prompt; elsewhere it is an argument too many, as in "gallery
    // takes no further argument like more", or without "further" where the command takes none at
    // all.
    return usageError(chosen && !chosen->app->get_option_no_throw("PROMPT")
                          ? line.name + " takes no " + (chosen->needed ? "further " : "") + "argument like " + extra
                          : "one prompt only; quote a prompt of several words");
  }
  if (help) {
    // The name passed in goes in front of the command's own, so the usage line reads "zorb chat"
    // and so on.
    line.command = HelpCommand{chosen ? chosen->app->help("zorb") : forms.app.help()};
    return line;
  }
  // Help comes first, so with both given the help is shown. The version travels in a HelpCommand
  // as well, being no more than a text to print.
  if (forms.version->count() > 0) {
    line.command = HelpCommand{cli::versionLine("zorb")};
    return line;
  }
  // Tested after help, so that "gallery --help" is answered without a DIR.
  if (chosen && chosen->needed && chosen->needed->count() == 0) {
    return usageError(line.name + " needs " + chosen->needed->get_name());
  }
  // The image job's options follow its name; --verbose goes anywhere.
  if (line.name == "imagine") {
    // --help and --version given to the program have returned by now, so --verbose is the one
    // option left to let through.
    for (const CLI::Option* option : forms.app.parse_order()) {
      if (option->get_name() != "--verbose") return usageError(option->get_name() + " cannot go with imagine");
    }
  }
  // Then the options read and checked, each command's in its struct.
  CommandForms read(true);
  // The same words are parsed again from the start into a new object; nothing the first pass
  // stored is carried over. Errors from the values, the ties between options and the callbacks
  // come out here.
  try {
    read.app.parse(static_cast<int>(words.size()), words.data());
  } catch (const CLI::ParseError& error) {
    return usageError(describeParseError(error));
  }
  line.verbose = read.verboseGiven;
  // After a parse that did not throw, `chosen` holds a value: the command's callback has set it,
  // or the program's has put the chat job there.
  line.command = std::move(*read.chosen);
  return line;
}

// Gives the usage line that goes with an error. It parses the words once more without checks, as
// the arguments are all it is given.
std::string usagePointer(std::span<const char* const> arguments) {
  // The command as far as the parse got, up to any "--" or "--help".
  std::vector<const char*> words{"zorb"};
  for (const char* argument : arguments) {
    const std::string_view word = argument ? argument : "";
    if (word == "--" || word == "--help" || word == "-h") break;
    words.push_back(argument ? argument : "");
  }
  CommandForms forms(false);
  // An error is expected here, since this is asked for when the words were wrong. A command counts
  // as parsed as soon as CLI11 starts on it, so one named before the error is still found.
  try {
    forms.app.parse(static_cast<int>(words.size()), words.data());
  } catch (const CLI::ParseError&) {
  }
  if (const CommandForms::Command* command = chosenCommand(forms)) {
    const std::string name = "zorb " + command->app->get_name();
    // The space goes in only when there is a form; for sign-out, which has none, the name is
    // followed directly by the semicolon.
    return "usage: " + name + (command->form.empty() ? "" : " ") + command->form + "; run '" + name +
           " --help' for more.";
  }
  return "usage: zorb [COMMAND] [OPTIONS] [PROMPT]; run 'zorb --help' for more.";
}

}  // namespace zorb::tools
