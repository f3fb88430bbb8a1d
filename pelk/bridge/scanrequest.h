#pragma once
// The scan request the bridge builds for kMsgScanImage, and its reading back
// in the scan replies.
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <cstdint>

// A ScanSettings in a QVariant, filled from the message's keys.
QVariant scanRequestFromMessage(const QJsonObject& message);

// "resolution" of the scan replies for a request's resolution index.
int scanReplyResolution(int resolutionIndex);

// What the scan replies read of a request carried in a result.
struct ScanReplyView {
    bool present = false;    // the result carried a request
    int source = 0;
    int resolutionIndex = 0;
    QString resultPath;      // the page file saved last
    QString saveToFolder;
};
ScanReplyView scanReplyView(const QVariant& data);

// The folder a scan writes into: the request's, or the temporary folder when empty.
QString scanTargetFolder(const QString& saveToFolder);
void stampScanRequest(QVariant* request, uint64_t cancelCount);
