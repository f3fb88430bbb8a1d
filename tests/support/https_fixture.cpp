#include "https_fixture.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "run_command.h"
#include "temp_home.h"

namespace testsupport {

namespace {

const char* const kServer = R"PY(
import http.server, ssl, sys, time, os
root, bytes_per_step, pause_ms = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
log = open(os.path.join(root, "requests.log"), "a", buffering=1)
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a):
        pass
    def do_GET(self):
        log.write(self.path + "\n")
        path = os.path.join(root, "files", os.path.basename(self.path.split("?")[0]))
        if not os.path.isfile(path):
            self.send_error(404)
            return
        data = open(path, "rb").read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        step = bytes_per_step if bytes_per_step > 0 else len(data)
        try:
            for i in range(0, len(data), step):
                self.wfile.write(data[i:i + step])
                self.wfile.flush()
                if pause_ms:
                    time.sleep(pause_ms / 1000.0)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(os.path.join(root, "server.pem"), os.path.join(root, "server.key"))
server.socket = ctx.wrap_socket(server.socket, server_side=True)
with open(os.path.join(root, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(root, "port.tmp"), os.path.join(root, "port"))
server.serve_forever()
)PY";

bool openssl(const std::vector<std::string>& args, std::string* error)
{
    std::vector<std::string> argv{"openssl"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = run_command(argv);
    if (r.exitCode != 0 && error)
        *error = r.err;
    return r.exitCode == 0;
}

}  // namespace

HttpsFixture::HttpsFixture() : root_(make_temp_dir("https-fixture"))
{
    ::mkdir((root_ + "/files").c_str(), 0700);
}

HttpsFixture::~HttpsFixture()
{
    stop();
    remove_tree(root_);
}

bool HttpsFixture::available(std::string* whyNot)
{
    if (::access("/usr/bin/python3", X_OK) != 0 || ::access("/usr/bin/openssl", X_OK) != 0) {
        if (whyNot)
            *whyNot = "python3 or openssl is missing";
        return false;
    }
    return true;
}

void HttpsFixture::addFile(const std::string& name, const std::string& bytes)
{
    write_file(root_ + "/files/" + name, bytes, 0600);
}

void HttpsFixture::setTrickle(int bytesPerStep, int pauseMs)
{
    bytesPerStep_ = bytesPerStep;
    pauseMs_ = pauseMs;
}

std::string HttpsFixture::url(const std::string& name) const
{
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + name;
}

std::string HttpsFixture::requestLog() const
{
    return read_file(root_ + "/requests.log");
}

bool HttpsFixture::start(std::string* error, int timeoutMs)
{
    const std::string& r = root_;
    if (!openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test Only CA",
                  "-keyout", r + "/ca.key", "-out", r + "/ca.pem", "-addext", "basicConstraints=critical,CA:TRUE",
                  "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                 error) ||
        !openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", r + "/server.key",
                  "-out", r + "/server.csr"},
                 error))
        return false;
    write_file(r + "/ext.cnf", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    if (!openssl({"x509", "-req", "-in", r + "/server.csr", "-CA", r + "/ca.pem", "-CAkey", r + "/ca.key",
                  "-CAcreateserial", "-days", "2", "-extfile", r + "/ext.cnf", "-out", r + "/server.pem"},
                 error))
        return false;
    write_file(r + "/server.py", kServer, 0600);
    // Everything the child needs is made before fork: it only execs.
    const std::string script = r + "/server.py", steps = std::to_string(bytesPerStep_),
                      pause = std::to_string(pauseMs_);
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::execl("/usr/bin/python3", "python3", script.c_str(), r.c_str(), steps.c_str(), pause.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    pid_ = pid;
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        const std::string p = read_file(r + "/port");
        if (!p.empty()) {
            port_ = static_cast<uint16_t>(std::stoi(p));
            return true;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            if (error)
                *error = "the server ended at once";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (error)
        *error = "the server did not say its port";
    stop();
    return false;
}

void HttpsFixture::stop()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace testsupport
