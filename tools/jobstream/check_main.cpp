// jobstream-check: parses a printer job stream, prints its records and can
// write each page's JBIG data to DIR/page-N.jbg for jbgtopbm.
#include "job_stream.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

using namespace jobstream;

// Exits with 0 when the stream is accepted, 1 when the parser rejects it and 2 when a file cannot
// be opened or written, so scripts can tell a bad job from a bad path.
int main(int argc, char** argv) {
    std::string in = "-", extract;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--extract" && i + 1 < argc) extract = argv[++i];
        else if (a == "-q") quiet = true;
        else if (a == "-h" || a == "--help") {
            std::printf("usage: jobstream-check [-q] [--extract DIR] [FILE|-]\n");
            return 0;
        } else in = a;
    }
    std::string data;
    if (in == "-") {
        data.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        // Binary mode matters because the parser checks CR LF pairs and reports byte offsets.
        std::ifstream f(in, std::ios::binary);
        if (!f) { std::fprintf(stderr, "jobstream-check: cannot open %s\n", in.c_str()); return 2; }
        std::stringstream s;
        s << f.rdbuf();
        data = s.str();
    }
    JobStream job;
    std::string err;
    if (!parseJobStream(data, &job, &err)) {
        std::fprintf(stderr, "jobstream-check: %s\n", err.c_str());
        return 1;
    }
    if (!quiet) std::fputs(describe(job).c_str(), stdout);
    if (!extract.empty()) {
        for (size_t i = 0; i < job.pages.size(); ++i) {
            // Pages are numbered from 1, as in describe(). The directory is not created here, so
            // it must exist.
            std::string path = extract + "/page-" + std::to_string(i + 1) + ".jbg";
            std::ofstream f(path, std::ios::binary | std::ios::trunc);
            f.write(job.pages[i].bie.data(), std::streamsize(job.pages[i].bie.size()));
            // Catches a failed open as well as a failed write, since writing to an unopened stream
            // leaves it in a failed state.
            if (!f) { std::fprintf(stderr, "jobstream-check: cannot write %s\n", path.c_str()); return 2; }
        }
    }
    return 0;
}
