#pragma once
// One pelk per user: the first start listens on a local socket named after the
// application; a later start hands it "--show" and ends.
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

class SingleApplicationHelper : public QObject {
    Q_OBJECT
public:
    enum Mode { NoMode = 0, UserOnly = 1 };

    explicit SingleApplicationHelper(QObject* parent = nullptr);
    ~SingleApplicationHelper() override;

    // True when this process is now the first instance (listening or not),
    // false when another instance answered within timeout ms.
    bool registerApplication(const QString& name, Mode mode, int timeout);
    // True when the text could be handed to the running instance.
    bool sendSecondApplicationArguments(const QString& name, const QString& text, int timeout);
    // Reports "addprint" as the first argument after the program path.
    void receiveComPara(const QStringList& arguments);

    // Where the socket of `name` lies: $XDG_RUNTIME_DIR, else a 0700 folder of our own.
    static QString socketPath(const QString& name);
    static QString runtimeFolder();

    bool isListening() const { return m_server.isListening(); }

    // How long an accepted connection may take to deliver its text, and how
    // long a sender waits for its bytes to leave.
    int readTimeoutMs = 500;
    int writeTimeoutMs = 30000;

signals:
    void sigSecondApplicationArguments(const QString& arguments);
    void sigSendAddPrint(int curPage);

public slots:
    void slotNewLocalConnect();

private:
    QLocalServer m_server;
};
