#pragma once
// The inbound message catalogue: which worker command (printer, payload) or
// direct action a QML message becomes. Pure: no threads, no device.
#include <QJsonObject>
#include <QString>
#include <QVariant>

struct InboundAction {
    enum Kind {
        Ignore,            // id not in the catalogue: no command, no reply
        Nothing,           // listed, does nothing (kMsgZShellCmd)
        Command,           // emit cmdToWorker(cmd, printer, payload)
        ScanCancel,        // cancel_work on the GUI thread
        FolderOpen,        // desktop_show_in_folder(text)
        PelkUpdateCancel,  // cancel_PelkUpdate on the GUI thread
    };
    Kind kind = Ignore;
    int cmd = 0;
    QString printer;
    QVariant payload;
    QString text;                 // FolderOpen: the file
    bool setsCurrentPrinter = false;  // kMsgSetCurrentPrinter: currentDeviceId = deviceID first
    bool wipePayload = false;     // the payload holds a password
};

// `deviceID` as the page sent it; `currentDeviceId` stands in for an empty one.
InboundAction catalogueAction(const QString& deviceID, const QString& msgID, const QString& msgJsonContent,
                              const QString& currentDeviceId);

// The message text as an object: empty or not an object gives an empty object.
QJsonObject messageObject(const QString& msgJsonContent);

// Resolution text to the scan request's index ("600" -> 3); anything else 2.
int scanResolutionIndex(const QString& text);
