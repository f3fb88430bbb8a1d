#pragma once
// Worker results into QML messages and network forwards. Pure: the bridge
// applies the effects (signals, file watcher, scan cancel) itself.
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

struct OutboundMessage {
    QString deviceID;
    QString msgID;
    QJsonDocument doc;
    QString text() const { return QString::fromUtf8(doc.toJson(QJsonDocument::Indented)); }
};

struct ResultContext {
    QString currentDeviceId;
    // At least 200 MiB free where the scan writes (the folder is never empty).
    std::function<bool(const QString& folder)> enoughScanSpace;
};

struct ResultEffects {
    QList<OutboundMessage> messages;  // in order of sending
    bool forwardToNet = false;        // netCmdResult after the messages
    bool cancelScan = false;
    QString watchPath;                // a saved scan file to put under watch
    bool printerListReplaced = false; // command 1 with data: the list below is the bridge's now
    QVariant printerList;
    bool statusResult = false;        // command 2 (restarts the dormant poll timer)
};

ResultEffects translateResult(int cmd, int result, const QVariant& data, const ResultContext& context);

// The text of a fixed-size field, up to its first zero byte, never past its end.
QString fieldText(const char* field, int size);
