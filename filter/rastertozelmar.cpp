// CUPS filter: 8-bit grayscale CUPS raster in, the printer's PJL/JBIG job out.
#include "job.h"
#include "jobstream.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

int main(int argc, char* argv[])
{
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = cancelJob;
    sigemptyset(&action.sa_mask);
    // Reads and writes resume after the signal; the page loop looks at the flag.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);

    FdSink out(STDOUT_FILENO);
    return runFilter(argc, argv, out);
}
