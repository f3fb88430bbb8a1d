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

// The server script, started with the root directory, bytes per step and pause in milliseconds. A
// request is logged first, then matched by path without its query; a path with no route is looked
// up as a file. For a route, the mode is acted on first, then the signature, then the
// Authorization header, so a refused request does not use up a reply. Replies advance through a
// counter file per path: with two replies, the third request reads count 2 and takes index min(2,
// 1) = 1, the second reply again. The counter is kept when the routes are replaced.
const char* const kServer = R"PY(
import http.server, ssl, sys, time, os, json, hashlib, urllib.parse
root, bytes_per_step, pause_ms = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
log = open(os.path.join(root, "requests.log"), "a", buffering=1)

def config():
    try:
        with open(os.path.join(root, "routes.json")) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {"routes": {}}

def md5(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest()

def signed_ok(kind, items, secrets):
    # items: (key, value) pairs decoded, in order of the query
    given = dict(items).get("sign" if kind != "token" else "sign", "")
    if kind in ("fw", "app"):
        secret = secrets["signing" if kind == "fw" else "app"]
        text = secret + "".join(k + "=" + v for k, v in sorted(items, key=lambda i: i[0].encode("utf-16-be")) if k != "sign") + secret
        return given == md5(text)
    if kind == "token":
        d = dict(items)
        if "timeStamp" not in d or d.get("apikey") != secrets["apikey"]:
            return False
        secret = secrets["signing"]
        return given == md5(secret + "apikey" + d["apikey"] + "timestamp" + d["timeStamp"] + secret).upper()
    return True

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a):
        pass
    def do_POST(self):
        self.handle_any("POST")
    def do_GET(self):
        self.handle_any("GET")
    def handle_any(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        auth = self.headers.get("Authorization", "")
        log.write(json.dumps({"method": method, "path": self.path, "auth": auth,
                              "body": body.decode("utf-8", "replace"),
                              "type": self.headers.get("Content-Type", "")}) + "\n")
        cfg = config()
        parsed = urllib.parse.urlsplit(self.path)
        route = cfg.get("routes", {}).get(parsed.path)
        if route is None:
            return self.serve_file()
        mode = route.get("mode", "")
        if mode == "silence":
            time.sleep(3600)
            return
        if mode == "redirect-loop":
            self.send_response(302)
            self.send_header("Location", parsed.path + "?again=" + str(time.time()))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if mode == "redirect-http":
            self.send_response(302)
            self.send_header("Location", "http://127.0.0.1:9/" + parsed.path)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if mode in ("endless", "drip"):
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Connection", "close")
            self.end_headers()
            chunk = b"x" * (65536 if mode == "endless" else 1)
            try:
                while True:
                    self.wfile.write(chunk)
                    self.wfile.flush()
                    if mode == "drip":
                        time.sleep(0.05)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
                return
        items = urllib.parse.parse_qsl(parsed.query, keep_blank_values=True)
        check = route.get("sign", "")
        if check and not signed_ok(check, items, cfg.get("secrets", {})):
            return self.reply(403, {"code": 403, "msg": "bad signature"})
        need = route.get("auth")
        if need is not None and auth != need:
            return self.reply(200, {"msg": "unauthorized"})
        # A route may give a list of replies, one per request, the last repeated.
        replies = route.get("replies", [route.get("reply", {})])
        count = route.setdefault("_count", 0)
        state = os.path.join(root, "count-" + parsed.path.replace("/", "_"))
        try:
            count = int(open(state).read())
        except (OSError, ValueError):
            count = 0
        open(state, "w").write(str(count + 1))
        answer = replies[min(count, len(replies) - 1)]
        self.reply(route.get("status", 200), answer)
    def reply(self, status, obj):
        data = obj.encode("utf-8") if isinstance(obj, str) else json.dumps(obj).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def serve_file(self):
        path = os.path.join(root, "files", os.path.basename(urllib.parse.urlsplit(self.path).path))
        if not os.path.isfile(path):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        data = open(path, "rb").read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        per_step, pause = bytes_per_step, pause_ms
        try:
            per_step, pause = [int(v) for v in open(os.path.join(root, "trickle")).read().split()]
        except (OSError, ValueError):
            pass
        step = per_step if per_step > 0 else max(len(data), 1)
        try:
            for i in range(0, len(data), step):
                self.wfile.write(data[i:i + step])
                self.wfile.flush()
                if pause:
                    time.sleep(pause / 1000.0)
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

// Runs one openssl command from a vector of separate arguments and reports whether it exited with
// 0. The error text is the tool's own error output, stored only on failure and only if the caller
// passed a pointer.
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

// The root must exist before the body runs, because the "files" directory that the server reads
// from is made inside it.
HttpsFixture::HttpsFixture() : root_(make_temp_dir("https-fixture"))
{
    ::mkdir((root_ + "/files").c_str(), 0700);
}

HttpsFixture::~HttpsFixture()
{
    // The server must be gone before its directory is removed, since it still appends to the log
    // and writes counter files there while it handles requests.
    stop();
    remove_tree(root_);
}

// Lets a test skip when the tools are absent. The reason is written only when the result is false,
// and a null pointer is accepted.
bool HttpsFixture::available(std::string* whyNot)
{
    if (::access("/usr/bin/python3", X_OK) != 0 || ::access("/usr/bin/openssl", X_OK) != 0) {
        if (whyNot)
            *whyNot = "python3 or openssl is missing";
        return false;
    }
    return true;
}

// The server keeps only the last path component of a request when it looks for a file, so the name
// should be plain, without directories. A route with the same path takes precedence over the file.
void HttpsFixture::addFile(const std::string& name, const std::string& bytes)
{
    write_file(root_ + "/files/" + name, bytes, 0600);
}

// Slows down file downloads; replies from routes are not affected. With 1000 bytes per step and a
// pause of 50 ms, a 2500-byte file goes out as 1000, 1000 and 500 bytes with a pause after each,
// about 150 ms in all. A step of 0 or less sends the whole file in one write.
void HttpsFixture::setTrickle(int bytesPerStep, int pauseMs)
{
    // These two fields become the script's arguments at the next start; the file written below
    // overrides them for each file served.
    bytesPerStep_ = bytesPerStep;
    pauseMs_ = pauseMs;
    // Also read by a running server, on each file it serves.
    write_file(root_ + "/trickle", std::to_string(bytesPerStep) + " " + std::to_string(pauseMs), 0600);
}

// Needs a successful start first, as that is where the port is learned. The host is the numeric
// address because the normal certificate names that IP address.
std::string HttpsFixture::url(const std::string& name) const
{
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + name;
}

// Replaces the whole routing table, effective from the next request. Text that is not valid JSON
// counts as an empty table, so every path then falls through to the file lookup.
void HttpsFixture::setRoutes(const std::string& json)
{
    // Written under another name and then renamed, so a request handled at the same moment reads
    // either the old table or the new one, never half of one.
    write_file(root_ + "/routes.tmp", json, 0600);
    ::rename((root_ + "/routes.tmp").c_str(), (root_ + "/routes.json").c_str());
}

// One JSON object per line, in the order logged. Each entry is written before the request is
// answered, so requests to routes that stay silent or never finish appear too.
std::string HttpsFixture::requestLog() const
{
    return read_file(root_ + "/requests.log");
}

// Makes the certificates, writes the script, forks the server and waits until it publishes its
// port. The order matters: the script loads server.pem and server.key as it starts, so both must
// be complete before the fork.
bool HttpsFixture::start(std::string* error, int timeoutMs)
{
    const std::string& r = root_;
    const std::string subject = certMode_ == CertMode::OtherHost ? "/CN=other-host.invalid" : "/CN=127.0.0.1";
    // The keys are left without a passphrase (-nodes) so the server can load them unattended. The
    // first CA is made in every mode, even when another one signs the server certificate.
    if (!openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test Only CA",
                  "-keyout", r + "/ca.key", "-out", r + "/ca.pem", "-addext", "basicConstraints=critical,CA:TRUE",
                  "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                 error) ||
        !openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", subject, "-keyout", r + "/server.key",
                  "-out", r + "/server.csr"},
                 error))
        return false;
    // Hostile certificates: one for another host, or one signed by a CA the test does not trust.
    write_file(r + "/ext.cnf", std::string("subjectAltName=") +
                                   (certMode_ == CertMode::OtherHost ? "DNS:other-host.invalid" : "IP:127.0.0.1") +
                                   "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    // The common file name of the signing CA's .pem and .key, so the signing command below is the
    // same for both CAs.
    std::string signer = "ca";
    if (certMode_ == CertMode::OtherCa) {
        signer = "other-ca";
        if (!openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Other CA",
                      "-keyout", r + "/other-ca.key", "-out", r + "/other-ca.pem", "-addext",
                      "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                     error))
            return false;
    }
    // The extensions come from ext.cnf at signing time, as the request itself carries only the
    // subject. The host or address clients check is set here.
    if (!openssl({"x509", "-req", "-in", r + "/server.csr", "-CA", r + "/" + signer + ".pem", "-CAkey",
                  r + "/" + signer + ".key",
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
        // Standard input and output go to /dev/null, while standard error stays as inherited, so a
        // Python traceback can still be seen. If the exec fails, _exit ends the child without
        // running the exit handlers or flushing the buffers copied from the test process.
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::execl("/usr/bin/python3", "python3", script.c_str(), r.c_str(), steps.c_str(), pause.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Stored before the wait, because stop() needs it to end a server that never reports a port.
    pid_ = pid;
    // Only the sleeps are counted, so the real wait can be somewhat longer. A timeout of 50 gives
    // three tries, at 0, 20 and 40 ms.
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        const std::string p = read_file(r + "/port");
        // The script renames the finished file into place after its socket is listening, so any
        // content is the whole port number and clients can connect at once.
        if (!p.empty()) {
            port_ = static_cast<uint16_t>(std::stoi(p));
            return true;
        }
        int status = 0;
        // A match means the child has exited and has now been reaped. Its id is cleared so that
        // stop() cannot signal an unrelated process that later gets the same number.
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

// Asks the server to end, polls up to 100 times at 20 ms, about 2 seconds, and then kills it and
// waits for it to be reaped. Calling it again does nothing.
void HttpsFixture::stop()
{
    // Guards the signals as well as repeated calls: kill() with 0 or -1 would reach the process
    // group or every process the user may signal.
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
