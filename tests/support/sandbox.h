#pragma once
// Removal tests run only inside a sandbox: a child in new mount and PID
// namespaces (the pelk-sandbox program) with overlays whose upper folders lie
// in the test's own folder, so that nothing changes in the real tree. The
// sandbox checks its namespaces and every mount before it runs anything.
#include "run_command.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct SandboxOptions {
    std::string state;                      // the test's folder for upper and work folders
    std::vector<std::string> overlays;      // folders that get an overlay
    std::vector<std::string> tmpfs;         // folders that get an empty tmpfs
    std::vector<std::pair<std::string, std::string>> binds;  // source, target
    int timeoutMs = 120000;                 // then every process inside is killed
};

// The suite's places (/opt, /usr/lib/cups/filter, /usr/share/ppd,
// /usr/share/applications, /var/lib) and the checkout with its build folder.
std::vector<std::string> sandbox_default_overlays();

// Root and the sandbox program; whyNot says what is missing.
bool sandbox_available(std::string* whyNot = nullptr);

CommandResult run_in_sandbox(const SandboxOptions& sandbox, const std::vector<std::string>& argv,
                             const CommandOptions& options = {});

struct MountEntry {
    std::string point, fstype, superOptions;  // superOptions end with ","
};
// /proc/self/mountinfo, in order; the last entry of a point is the one in force.
std::vector<MountEntry> read_mounts();
const MountEntry* mount_in_force(const std::vector<MountEntry>& all, const std::string& point);

// True only when each of the folders has an overlay in force (what a program
// that removes files checks before it starts).
bool overlays_in_force(const std::vector<std::string>& folders, std::string* whyNot = nullptr);

}  // namespace testsupport
