#pragma once
// A pair of private network namespaces for one test: "client" and "printer",
// joined by a veth pair (198.51.100.1/24 + fd42::1/64 on the client end,
// .2 and fd42::2 on the printer end), loopback up in both. Traffic between
// them never leaves the machine, so code that sends on every interface can
// run inside. Needs root; torn down by the destructor.
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "run_command.h"

namespace testsupport {

class NetnsPair {
public:
    static constexpr const char* kClient4 = "198.51.100.1";
    static constexpr const char* kPrinter4 = "198.51.100.2";
    static constexpr const char* kClient6 = "fd42::1";
    static constexpr const char* kPrinter6 = "fd42::2";
    static constexpr const char* kClientIf = "veth-c";
    static constexpr const char* kPrinterIf = "veth-p";

    NetnsPair();
    ~NetnsPair();
    NetnsPair(const NetnsPair&) = delete;
    NetnsPair& operator=(const NetnsPair&) = delete;

    // Root, the ip tool and namespace support; whyNot says what is missing.
    static bool available(std::string* whyNot = nullptr);

    bool create(std::string* error = nullptr);
    void destroy();

    const std::string& client() const { return client_; }
    const std::string& printer() const { return printer_; }

    // Runs a program inside a namespace and waits for it.
    CommandResult runIn(const std::string& ns, const std::vector<std::string>& argv,
                        const CommandOptions& options = {}) const;
    // `ip <args>` inside a namespace; false (with the error text) when it fails.
    bool ip(const std::string& ns, const std::vector<std::string>& args,
            std::string* error = nullptr) const;
    // Starts a long-running program inside a namespace (stdout and stderr to
    // logFile when given); returns its pid, or -1. The program gets SIGTERM when
    // the calling thread ends, so call it from the test's own thread.
    pid_t spawnIn(const std::string& ns, const std::vector<std::string>& argv,
                  const std::vector<std::pair<std::string, std::string>>& env = {},
                  const std::string& logFile = std::string()) const;

    // Runs fn on a fresh thread that has joined the namespace (setns), and
    // waits for it. False when the thread could not join.
    bool runOnThreadIn(const std::string& ns, const std::function<void()>& fn) const;

private:
    std::string client_;
    std::string printer_;
    bool created_ = false;
};

// Stops a process started by a test: SIGTERM, up to waitMs for it to end,
// then SIGKILL. Reaps it.
void stop_process(pid_t pid, int waitMs = 3000);

}  // namespace testsupport
