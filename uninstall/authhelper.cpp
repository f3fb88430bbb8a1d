/*
 * Gets the right to run a script as root and runs it. A request yields a reference that records
 * either direct root or the pkexec path; the caller passes it to the execution and then has to
 * free it. The active helper is a process-wide pointer, with a built-in one used while none is
 * set.
 */
#include "authhelper.h"

#include "app/logtofile.h"
#include "processrunner.h"

#include <atomic>
#include <unistd.h>

namespace {

struct AuthRef {
    bool direct = false;  // already root
    QString pkexec;
};

std::atomic<AuthHelper*> gInstance{nullptr};

}  // namespace

AuthHelper::AuthHelper() = default;
AuthHelper::~AuthHelper() = default;

AuthHelper* AuthHelper::instance() {
    static AuthHelper fallback;
    AuthHelper* h = gInstance.load();
    return h ? h : &fallback;
}

// The helper is not owned here: it must outlive its use, and null brings back the built-in one.
void AuthHelper::setInstance(AuthHelper* helper) { gInstance.store(helper); }

void* AuthHelper::requestAuthorization(const QString& prompt) {
    Q_UNUSED(prompt);
    auto* ref = new AuthRef;
    if (::geteuid() == 0) {
        ref->direct = true;
        return ref;
    }
    if (::access(pkexec_.toLocal8Bit().constData(), X_OK) == 0) {
        ref->pkexec = pkexec_;
        return ref;
    }
    delete ref;
    tqlog("No administrator rights: not root, and %s cannot be run", qUtf8Printable(pkexec_));
    return nullptr;
}

int AuthHelper::executeWithAuthorization(void* authRef, const QString& script) {
    const auto* ref = static_cast<const AuthRef*>(authRef);
    if (!ref) return -1;
    // Measured in UTF-8 bytes, since paths with non-ASCII letters take more bytes than characters.
    if (script.toUtf8().size() > kMaxScriptBytes) {
        tqlog("Cleanup script too long to start: %d bytes", int(script.toUtf8().size()));
        return -1;
    }
    ProcessRun run;
    if (!ref->direct) run.argv << ref->pkexec;
    run.argv << QStringLiteral("/bin/sh") << QStringLiteral("-c") << script;
    // A fixed PATH and locale make the script independent of the user's environment.
    run.env = QStringList{QStringLiteral("PATH=/usr/sbin:/usr/bin:/sbin:/bin"), QStringLiteral("LC_ALL=C")};
    run.onLine = [](const QByteArray& line) { tqlog("cleanup: %s", line.constData()); };
    const ProcessResult r = runProcess(run);
    if (!r.started) {
        tqlog("Cleanup script could not be started");
        return -1;
    }
    return r.exitCode;
}

void AuthHelper::freeAuthorization(void* authRef) { delete static_cast<AuthRef*>(authRef); }
