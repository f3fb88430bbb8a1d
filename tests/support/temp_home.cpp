/*
 * Creates throwaway folders and points HOME and the XDG variables at one of them for the lifetime
 * of a TempHome. The constructor saves the old values before it sets new ones, and the destructor
 * puts them back before it deletes the tree. The environment belongs to the whole process, so code
 * that reads these variables must run while the object lives, and nested objects must end in
 * reverse order.
 */
#include "temp_home.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace testsupport {

namespace {
// Stands for a variable that did not exist, so that the destructor can tell it from one set to an
// empty string.
const char kUnset[] = "\x01";

void set_env(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }
}  // namespace

std::string make_temp_dir(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        return {};
    return std::string(buf.data());
}

void remove_tree(const std::string& path) {
    // An empty path, as make_temp_dir() returns on failure, removes nothing.
    if (path.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool write_file(const std::string& path, const std::string& text, unsigned mode) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    // Closing before the test makes a failed final flush count as an error. The chmod then sets
    // the exact mode, whatever the umask.
    f.close();
    return f && ::chmod(path.c_str(), mode_t(mode)) == 0;
}

TempHome::TempHome() : root_(make_temp_dir("pelk-home")) {
    const char* names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"};
    for (const char* n : names) {
        const char* old = std::getenv(n);
        saved_.emplace_back(n, old ? old : kUnset);
    }
    for (const char* sub : {"/config", "/cache", "/data", "/run"}) {
        std::string d = root_ + sub;
        ::mkdir(d.c_str(), 0700);
    }
    set_env("HOME", root_);
    set_env("XDG_CONFIG_HOME", root_ + "/config");
    set_env("XDG_CACHE_HOME", root_ + "/cache");
    set_env("XDG_DATA_HOME", root_ + "/data");
    set_env("XDG_RUNTIME_DIR", root_ + "/run");
}

TempHome::~TempHome() {
    for (const auto& [name, value] : saved_) {
        if (value == kUnset)
            ::unsetenv(name.c_str());
        else
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    remove_tree(root_);
}

}  // namespace testsupport
