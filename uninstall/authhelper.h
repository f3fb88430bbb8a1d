#pragma once
// Administrator rights for the cleanup script. As root the script runs
// directly; otherwise through pkexec, whose polkit agent asks for the password.
// The reference says which of the two; null when neither is possible.
#include <QString>

class AuthHelper {
public:
    static constexpr const char* kNoRightsText =
        "Administrator rights are needed: install pkexec or start the uninstaller as root.";
    // Arguments of one script longer than this cannot be handed to a program.
    static constexpr int kMaxScriptBytes = 128 * 1024 - 1;

    AuthHelper();
    virtual ~AuthHelper();

    // The one helper of the program (tests put a stand-in in its place).
    static AuthHelper* instance();
    static void setInstance(AuthHelper* helper);

    // A reference for executeWithAuthorization, or null (logged) when this
    // process can get no administrator rights. The prompt is the agent's.
    virtual void* requestAuthorization(const QString& prompt);
    // Runs /bin/sh -c script with administrator rights and waits for its end;
    // its output goes to the log. The script's exit status, or -1 when it
    // could not be started (null reference, no program).
    virtual int executeWithAuthorization(void* authRef, const QString& script);
    // Releases a reference; null is ignored.
    virtual void freeAuthorization(void* authRef);

    void setPkexecPath(const QString& path) { pkexec_ = path; }

private:
    QString pkexec_ = QStringLiteral("/usr/bin/pkexec");
};
