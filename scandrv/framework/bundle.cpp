/*
 * Finds the driver's resource files, reads and writes property lists, looks up translated texts
 * and prepares a private temporary folder. A text lookup goes from the resource folder through the
 * preferred languages to a Localizable.plist, which PlistReadFile turns into a CFValue tree. Most
 * failures come back as an empty string or empty value, not as an exception. The only shared state
 * is the folder override, guarded by a mutex.
 */
#include "bundle.h"

#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

// Guards gOverride. It is not recursive, so code holding it must not call BundleResourceDir.
std::mutex gMutex;
std::string gOverride;

// readlink does not terminate its result, so one byte of the buffer is held back for the zero. If
// the link cannot be read, the current directory is used.
std::string exeDir() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    std::string p(buf);
    auto slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

bool isRegular(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Copies the node and its children, so the plist can be freed afterwards. Anything nested deeper
// than 64 levels becomes an empty value, which bounds the recursion.
CFValue fromPlist(plist_t node, int depth) {
    if (!node || depth > 64) return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return CFValue(b != 0);
    }
    case PLIST_UINT: {
        // Negative integers come back in two's complement.
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return CFValue(static_cast<long long>(v));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return CFValue(d);
    }
    case PLIST_STRING: {
        char* s = nullptr;
        plist_get_string_val(node, &s);
        CFValue v(s ? s : "");
        std::free(s);
        return v;
    }
    case PLIST_DATA: {
        char* d = nullptr;
        uint64_t n = 0;
        plist_get_data_val(node, &d, &n);
        CFValue v = CFValue::data(d, n);
        std::free(d);
        return v;
    }
    case PLIST_ARRAY: {
        CFValue a = CFValue::array();
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
            a.append(fromPlist(plist_array_get_item(node, i), depth + 1));
        return a;
    }
    case PLIST_DICT: {
        CFValue d = CFValue::dictionary();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t v = nullptr;
            plist_dict_next_item(node, it, &key, &v);
            // A null key marks the end of the dictionary; each key handed out before that is our
            // own copy and is freed after use.
            if (!key) break;
            d.set(key, fromPlist(v, depth + 1));
            std::free(key);
        }
        std::free(it);
        return d;
    }
    default: return {};
    }
}

// The caller owns the returned node; children pass to their container when added. A type without a
// plist form gives null, and containers leave such elements out.
plist_t toPlist(const CFValue& v) {
    switch (v.type()) {
    case CFValue::Type::Boolean: return plist_new_bool(v.toBool());
    case CFValue::Type::Integer:
        return plist_new_uint(static_cast<uint64_t>(v.toInt()));
    case CFValue::Type::Real: return plist_new_real(v.toReal());
    case CFValue::Type::String: return plist_new_string(v.toString().c_str());
    case CFValue::Type::Data:
        return plist_new_data(reinterpret_cast<const char*>(v.toData().data()), v.toData().size());
    case CFValue::Type::Array: {
        plist_t a = plist_new_array();
        for (const auto& e : v.items())
            if (plist_t n = toPlist(e)) plist_array_append_item(a, n);
        return a;
    }
    case CFValue::Type::Dictionary: {
        plist_t d = plist_new_dict();
        for (const auto& e : v.entries())
            if (plist_t n = toPlist(e.second)) plist_dict_set_item(d, e.first.c_str(), n);
        return d;
    }
    default: return nullptr;
    }
}

// The first variable that is set and not empty decides, and later ones are ignored. "de_AT.UTF-8"
// gives de_AT, de, en, while "C.UTF-8" gives only en.
std::vector<std::string> languages() {
    std::vector<std::string> out;
    const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* var : vars) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string l(v);
        l = l.substr(0, l.find_first_of(".@"));
        if (l == "C" || l == "POSIX") break;
        out.push_back(l);
        auto us = l.find('_');
        if (us != std::string::npos) out.push_back(l.substr(0, us));
        break;
    }
    out.push_back("en");
    return out;
}

// The language comes from the environment and becomes part of a path, so slashes and dots are
// refused.
bool safeLanguage(const std::string& l) {
    if (l.empty()) return false;
    for (char c : l)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

}  // namespace

std::string BundleResourceDir() {
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gOverride.empty()) return gOverride;
    return exeDir() + "/../share/scandrv";
}

// An empty dir switches back to the folder derived from the executable's place.
void BundleSetResourceDir(const std::string& dir) {
    std::lock_guard<std::mutex> lock(gMutex);
    gOverride = dir;
}

// A slash in either part is refused, so the result names an entry directly in the resource folder.
// The path is returned only if a regular file is there.
std::string BundlePathForResource(const std::string& name, const std::string& type) {
    if (name.find('/') != std::string::npos || type.find('/') != std::string::npos) return "";
    const std::string p = BundleResourceDir() + "/" + name + (type.empty() ? "" : "." + type);
    return isRegular(p) ? p : "";
}

std::string BundleLanguage() {
    std::string out;
    for (const auto& l : languages()) out += (out.empty() ? "" : ",") + l;
    return out;
}

// A language whose table or key is missing, or whose value is not a string, passes the search on
// to the next. The table is read again on each call, so changed files take effect at once.
std::string BundleLocalizedString(const std::string& key) {
    const std::string dir = BundleResourceDir();
    for (const auto& l : languages()) {
        if (!safeLanguage(l)) continue;
        const std::string p = dir + "/" + l + ".lproj/Localizable.plist";
        if (!isRegular(p)) continue;
        CFValue table = PlistReadFile(p);
        if (const CFValue* v = table.find(key))
            if (v->isString()) return v->toString();
    }
    return "";
}

CFValue PlistReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    // The 64 MiB limit also keeps the size within the uint32_t that the parser takes.
    if (text.empty() || text.size() > (64u << 20)) return {};
    plist_t root = nullptr;
    plist_from_memory(text.data(), uint32_t(text.size()), &root);
    if (!root) return {};
    CFValue v = fromPlist(root, 0);
    plist_free(root);
    return v;
}

bool PlistWriteFile(const std::string& path, const CFValue& value) {
    // Converting before the file is opened means that a value without a plist form leaves an
    // existing file untouched.
    plist_t root = toPlist(value);
    if (!root) return false;
    char* xml = nullptr;
    uint32_t n = 0;
    plist_to_xml(root, &xml, &n);
    plist_free(root);
    if (!xml) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(xml, n);
    std::free(xml);
    return bool(out);
}

// For user id 1000 and no TMPDIR this gives /tmp/scandrv-1000. A relative TMPDIR is ignored.
std::string ICDTemporaryFolder() {
    std::string base = "/tmp";
    if (const char* t = std::getenv("TMPDIR"); t && t[0] == '/') base = t;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const uid_t uid = ::geteuid();
    const std::string dir = base + "/scandrv-" + std::to_string(uid);
    // A folder left from an earlier run is accepted here, so the checks below have to establish
    // what it is.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
    struct stat st;
    // lstat looks at the name itself, so a symbolic link fails the directory test even if it leads
    // to a directory.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid) return "";
    // The mask 077 picks the group and other bits: 0755 leaves 055, so the mode is tightened to
    // 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return "";
    return dir;
}
