#pragma once
// Print queues of the uninstaller's tests: the maker's (found by model name
// in their PPD) and others', made with lpadmin on the private cupsd.
#include "run_command.h"
#include "test_queues.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

inline std::string writePpd(const std::string& dir, const std::string& file, const std::string& nickName) {
    return testsupport::write_test_ppd(dir + "/" + file, nickName, nickName, "Test");
}

struct Queue {
    const char* name;
    const char* info;
    const char* model;  // NickName of its PPD; empty: raw
    const char* uri;
};

// Suite queues ("Office Printer #2" named by pelk's rule, one described with
// quotes, "Lab's #2" under a name of its own) and other makers' queues, one
// named as pelk's rule turns "Lab's #2".
inline const Queue kQueues[] = {
    {"Office_Printer__2", "Office Printer #2", "Zelmar PZ2934DN", "socket://127.0.0.1:9"},
    {"quoted", "Front \"desk\" \\ one", "Zelmar Image PZ3214DN, 2.0", "usb://Zelmar/PZ3214DN?serial=AB12&x=1"},
    {"lab2", "Lab's #2", "YT MZ1004DN", "socket://127.0.0.1:10"},
    {"Lab_s__2", "Other lab", "Acme Laser 100", "socket://127.0.0.1:11"},
    {"rawq", "", "", "socket://127.0.0.1:12"},
    {"lookalike", "", "Other Brand Zelmar PZ3004DW compatible", "socket://127.0.0.1:13"},
};

// Adds a queue; false (with lpadmin's words on stderr) when it fails.
inline bool add_queue(const std::string& dir, const Queue& q) {
    std::vector<std::string> argv{"lpadmin", "-p", q.name, "-E", "-v", q.uri, "-D", q.info};
    if (*q.model) {
        argv.push_back("-P");
        argv.push_back(writePpd(dir, std::string(q.name) + ".ppd", q.model));
    } else {
        argv.push_back("-m");
        argv.push_back("raw");
    }
    const auto r = testsupport::run_command(argv);
    if (r.exitCode != 0) std::fprintf(stderr, "lpadmin: %s\n", r.err.c_str());
    return r.exitCode == 0;
}

}  // namespace
