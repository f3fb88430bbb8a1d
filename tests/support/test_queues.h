#pragma once
// Print queues on a test's private cupsd: a small PPD with the names a test
// needs, and lpadmin with an argument list.
#include <string>
#include <vector>

namespace testsupport {

// A minimal A4 grey PPD at `path` with these names; the path.
std::string write_test_ppd(const std::string& path, const std::string& modelName, const std::string& nickName,
                           const std::string& manufacturer = "Zelmar");
// The simulator's PPD (tests/core/data/zelmar-sim.ppd) for another model of the
// table, written into `dir`; its path.
std::string write_sim_ppd(const std::string& dir, const std::string& model);
// lpadmin with these arguments; on failure the tool's output is in *error.
bool run_lpadmin(const std::vector<std::string>& args, std::string* error = nullptr);

}  // namespace testsupport
