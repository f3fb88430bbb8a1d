#pragma once
// Runs a program with an argument list (never a shell), feeds it standard input
// and collects its output, with a time-out after which it is killed.
#include <string>
#include <vector>
#include <utility>

namespace testsupport {

struct CommandResult {
    int exitCode = -1;      // exit status; 128 + signal when killed by one; -1 when it could not start
    bool timedOut = false;
    std::string out;
    std::string err;
};

struct CommandOptions {
    std::string input;                                        // written to standard input
    std::vector<std::pair<std::string, std::string>> env;     // added to (or replacing in) the environment
    std::vector<std::string> unsetEnv;                        // removed from the environment
    int timeoutMs = 60000;
    std::string workDir;
};

CommandResult run_command(const std::vector<std::string>& argv, const CommandOptions& options = {});

// Path of a program in the build's bin folder (set at compile time, or
// $PELK_TEST_BIN_DIR for a copy of it), e.g. bin_path("rastertozelmar").
std::string bin_path(const std::string& name);
// Path of a helper program the tests start (a QML test host, a probe): the build's
// tests folder beside its bin folder, so a copy of both moves along (closed-folder run).
std::string helper_path(const std::string& name);
// A folder of the build given at compile time (pictures, say), moved into the copy
// of the build when $PELK_TEST_BIN_DIR names one: a copy run at the same time as
// the original then never writes over the original's files.
std::string build_path(const std::string& builtIn);
// Path inside the source tree (or $PELK_TEST_SOURCE_DIR), e.g. source_path("tests/filter/data").
std::string source_path(const std::string& relative);

}  // namespace testsupport
