#include "tools/cli/program_options.h"

#include <cstdio>

#include <CLI/CLI.hpp>

namespace zorb::cli {

ProgramOptions::ProgramOptions(std::string program, const std::string& description, std::string usage)
    : program_(std::move(program)), usage_(std::move(usage)), app_(std::make_unique<CLI::App>(description, program_)) {
  app_->set_help_flag("-h,--help", "Prints this help and exits.");
  app_->set_version_flag("--version", versionLine(program_), "Prints the version and exits.");
}

ProgramOptions::~ProgramOptions() = default;

void ProgramOptions::value(const std::string& names, std::string& into, const std::string& valueName,
                           const std::string& text) {
  app_->add_option(names, into, text)->type_name(valueName)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void ProgramOptions::value(const std::string& names, std::optional<std::string>& into, const std::string& valueName,
                           const std::string& text) {
  app_->add_option_function<std::string>(names, [&into](const std::string& given) { into = given; }, text)
      ->type_name(valueName)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void ProgramOptions::values(const std::string& names, std::vector<std::string>& into, const std::string& valueName,
                            const std::string& text) {
  app_->add_option(names, into, text)->type_name(valueName)->allow_extra_args(false);
}

void ProgramOptions::flag(const std::string& names, bool& into, const std::string& text) {
  app_->add_flag(names, into, text);
}

void ProgramOptions::positional(const std::string& name, std::string& into, const std::string& text, bool required) {
  app_->add_option(name, into, text)->required(required);
}

std::optional<int> ProgramOptions::parse(int argc, const char* const* argv) {
  try {
    app_->parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app_->help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion& version) {
    std::fputs(version.what(), stdout);
    return 0;
  } catch (const CLI::ParseError& error) {
    return usageError(error.what());
  }
  return std::nullopt;
}

int ProgramOptions::usageError(const std::string& problem) const {
  std::fprintf(stderr, "%s: %s\nusage: %s; run '%s --help' for more.\n", program_.c_str(), problem.c_str(),
               usage_.c_str(), program_.c_str());
  return 2;
}

std::string versionLine(std::string_view program) { return std::string(program) + " " + ZORB_VERSION + "\n"; }

}  // namespace zorb::cli
