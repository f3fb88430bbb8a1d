#pragma once
// Back end of the uninstaller's page: lists the maker's queues, runs the
// cleanup with administrator rights, removes the picked queues and, at the
// very end, the uninstaller's own bundle.
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "cleanupscript.h"
#include "uninstalllayout.h"

struct Printer_struct;

class UninstallManager : public QObject {
    Q_OBJECT
    // Why the last uninstallation failed, when there is more to say than that it did.
    Q_PROPERTY(QString failureText READ failureText NOTIFY failureTextChanged)
public:
    explicit UninstallManager(QObject* parent = nullptr);
    ~UninstallManager() override;

    Q_INVOKABLE void getLocalPrinters();
    // Queue names (the list's "queueName"); they go only after the cleanup succeeded.
    Q_INVOKABLE void uninstallDriver(const QStringList& printerNames);
    Q_INVOKABLE void scheduleSelfRemove();

    QString failureText() const { return failureText_; }

    // The printer list: [{"name", "deviceUri", "queueName"}...], compact JSON.
    QString buildPrintersJson();
    // Reads the package records, builds and runs the cleanup script, then
    // removes the named queues; 0 only when all of it succeeded.
    int runUninstall(const QStringList& printerNames, void* authRef);
    // Removes each named queue that CUPS still lists as one of the maker's;
    // true when none of them is left.
    bool removeLocalPrinters(const QStringList& printerNames);

    // Settings for tests and other layouts.
    void setLayout(const UninstallLayout& layout) { layout_ = layout; }
    const UninstallLayout& layout() const { return layout_; }
    void setScriptOptions(const CleanupScriptOptions& o) { scriptOptions_ = o; }
    void setLpadminTimeoutMs(int ms) { lpadminTimeoutMs_ = ms; }
    void setSelfRemoveDelay(const QString& seconds) { selfRemoveDelay_ = seconds; }
    // The running program's path (normally /proc/self/exe).
    void setExecutablePath(const QString& path) { exePath_ = path; }
    // The bundle that scheduleSelfRemove would remove; empty when the running
    // program is not the installed uninstaller.
    QString selfRemoveTarget() const;

signals:
    void printerListChanged(QString jsonData);
    void uninstallFinished(bool success);
    void failureTextChanged();

private:
    void releaseWatcher();
    void setFailureText(const QString& text);

    bool busy_ = false;
    QFutureWatcher<int>* watcher_ = nullptr;
    bool watcherIsList_ = false;
    std::function<void(QFutureWatcher<int>*)> uninstallDone_;  // frees the reference, reports
    QString failureText_;
    UninstallLayout layout_;
    CleanupScriptOptions scriptOptions_;
    int lpadminTimeoutMs_ = 60000;
    QString selfRemoveDelay_ = QStringLiteral("2");
    QString exePath_;
};
