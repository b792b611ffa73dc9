// The command line of a small program under tools/: its options, read by
// CLI11 in one source (program_options.cpp), so that the programs that use
// it do not each compile CLI11's headers.
//
// `--help` prints the options and `--version` the project's version, both
// on standard output; a usage error prints the error and one line pointing
// at --help on standard error. Values are kept as given: the program checks
// them and says what is wrong with a value itself.
//
// Not thread-safe; made, filled and read once in main().
//
//   zorb::cli::ProgramOptions options("devbackend", "Serves ...", "devbackend [OPTIONS]");
//   std::string port;
//   options.value("--port", port, "N", "The port.");
//   if (auto status = options.parse(argc, argv)) return *status;
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}  // namespace CLI

namespace zorb::cli {

class ProgramOptions {
 public:
  // `usage` is the form the line after a usage error shows
  // ("sharehost [OPTIONS] MANIFEST").
  ProgramOptions(std::string program, const std::string& description, std::string usage);
  ~ProgramOptions();
  ProgramOptions(const ProgramOptions&) = delete;
  ProgramOptions& operator=(const ProgramOptions&) = delete;

  // An option with one value, the last one given; untouched when not given.
  void value(const std::string& names, std::string& into, const std::string& valueName, const std::string& text);
  void value(const std::string& names, std::optional<std::string>& into, const std::string& valueName,
             const std::string& text);
  // An option given any number of times, its values in order.
  void values(const std::string& names, std::vector<std::string>& into, const std::string& valueName,
              const std::string& text);
  // A flag: true when given.
  void flag(const std::string& names, bool& into, const std::string& text);
  // A positional (NAME without dashes), required or not.
  void positional(const std::string& name, std::string& into, const std::string& text, bool required);

  // Reads the command line: none when the program goes on; else the status
  // to exit with, what was asked or what was wrong already printed.
  std::optional<int> parse(int argc, const char* const* argv);

  // Prints `problem` as a usage error with the pointer line; answers 2.
  int usageError(const std::string& problem) const;

 private:
  std::string program_;
  std::string usage_;
  std::unique_ptr<CLI::App> app_;
};

// A program's version line, "devbackend 0.1.0\n": the project's version.
std::string versionLine(std::string_view program);

}  // namespace zorb::cli
