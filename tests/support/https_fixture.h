#pragma once
// A loopback HTTPS server for one test: a throwaway CA and a server
// certificate for 127.0.0.1 made with openssl, and Python's http.server over
// ssl serving files of the test's folder, slowly when asked, and playing the
// cloud services by routes (signature and token checks, hostile modes).
// Stopped by its pid.
#include <string>
#include <sys/types.h>

namespace testsupport {

class HttpsFixture {
public:
    HttpsFixture();
    ~HttpsFixture();
    HttpsFixture(const HttpsFixture&) = delete;
    HttpsFixture& operator=(const HttpsFixture&) = delete;

    static bool available(std::string* whyNot = nullptr);

    // Before start(): a certificate the client must refuse.
    enum class CertMode { Good, OtherCa, OtherHost };
    void setCertMode(CertMode mode) { certMode_ = mode; }

    // Any time: the service routes, read on every request. JSON of the form
    //   {"secrets": {"signing": s, "app": s, "apikey": k},
    //    "routes": {"/path": {"sign": "fw"|"app"|"token", "auth": token,
    //                         "reply": obj | "replies": [obj, ...] (one per request, the last repeated),
    //                         "status": 200, "mode": "silence"|"redirect-loop"|"redirect-http"|"endless"|"drip"}}}
    // A wrong signature gets 403; a wrong Authorization {"msg": "unauthorized"}.
    // Paths without a route serve the files.
    void setRoutes(const std::string& json);

    // Before start(): a file served under /name.
    void addFile(const std::string& name, const std::string& bytes);
    // Bytes sent per step and the pause between steps (0: all at once).
    void setTrickle(int bytesPerStep, int pauseMs);

    bool start(std::string* error = nullptr, int timeoutMs = 15000);
    void stop();

    uint16_t port() const { return port_; }
    std::string url(const std::string& name) const;
    // The CA that signed the server certificate (PEM), to trust in the test only.
    std::string caPemPath() const { return root_ + "/ca.pem"; }
    std::string root() const { return root_; }
    // Requests the server saw: one JSON object per line (method, path, auth, body, type).
    std::string requestLog() const;

private:
    std::string root_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    int bytesPerStep_ = 0;
    int pauseMs_ = 0;
    CertMode certMode_ = CertMode::Good;
};

}  // namespace testsupport
