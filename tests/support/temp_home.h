#pragma once
// A private HOME and XDG folders for one test, so no test reads or writes the
// user's own settings, logs or runtime folder.
#include <string>
#include <vector>
#include <utility>

namespace testsupport {

// Makes a fresh folder under $TMPDIR (or /tmp) and returns its path; empty on failure.
std::string make_temp_dir(const std::string& prefix);
// Removes a folder tree; ignores errors.
void remove_tree(const std::string& path);
// A whole file's bytes; empty when it cannot be read.
std::string read_file(const std::string& path);
// Writes a file anew and gives it the mode; false when either fails.
bool write_file(const std::string& path, const std::string& text, unsigned mode = 0644);

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& path() const { return root_; }
    std::string runtimeDir() const { return root_ + "/run"; }
    std::string configDir() const { return root_ + "/config"; }

private:
    std::string root_;
    std::vector<std::pair<std::string, std::string>> saved_;  // name, old value ("\x01" = unset)
};

}  // namespace testsupport
