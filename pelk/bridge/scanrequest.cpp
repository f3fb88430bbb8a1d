/*
 * Carries a scan request from page message to worker and back. scanRequestFromMessage turns the
 * page's texts into the indexes of a ScanSettings, stampScanRequest adds the cancel count just
 * before sending, and scanReplyView reads the fields needed from the request that returns with a
 * result.
 */
#include "scanrequest.h"

#include <QDebug>
#include <QDir>

#include "bridge/messagecatalogue.h"
#include "scan/scansettings.h"

namespace {

// Matching is exact and case-sensitive. A missing key or a value that isn't a string reads as an
// empty text and gives def, so "a4" for the paper size gives def as well.
int textIndex(const QJsonObject& o, const char* key, std::initializer_list<std::pair<const char*, int>> table, int def)
{
    const QString v = o.value(QLatin1String(key)).toString();
    for (const auto& e : table)
        if (v == QLatin1String(e.first))
            return e.second;
    return def;
}

}  // namespace

QVariant scanRequestFromMessage(const QJsonObject& o)
{
    ScanSettings s;
    s.saveToFolder = o.value(QLatin1String("saveToFolder")).toString();
    s.reserved = 1;
    const QString resolution = o.value(QLatin1String("resolution")).toString();
    s.resolutionIndex = scanResolutionIndex(resolution);
    qDebug() << "resolution" << resolution << s.resolutionIndex;
    s.colorMode = textIndex(o, "color_mode", {{"Color", 0}, {"BlackWhite", 1}, {"Grayscale", 2}}, 0);
    // "4x6" and "Post Card" share index 6. An unknown size falls back to 1, A4, not to the 0 of
    // the other tables.
    s.paperSizeIndex = textIndex(o, "scan_size",
                                 {{"Full Size", 0}, {"A4", 1}, {"A5", 2}, {"B5", 3}, {"Letter", 4}, {"A6", 5},
                                  {"4x6", 6}, {"Post Card", 6}},
                                 1);
    s.rawFlag = 0;
    // A missing value, or a number sent as text such as "70", gives the middle value 50.
    s.contrast = o.value(QLatin1String("contrast")).toInt(50);
    s.brightness = o.value(QLatin1String("brightness")).toInt(50);
    // The indexes skip 2. translateResult tests for 0, 1 and 3, so both places must change
    // together.
    s.source = textIndex(o, "source", {{"Flatbed", 0}, {"ADF", 1}, {"DADF", 3}}, 0);
    s.duplexMode = textIndex(o, "OrgDuplexDoc", {{"Duplex_None", 0}, {"LongEdge", 1}, {"ShortEdge", 2}}, 0);
    s.resumeJob = o.value(QLatin1String("resumeJob")).toBool(false);
    return QVariant::fromValue(s);
}

// A null pointer or a payload of another type is left alone. The settings are copied out, changed
// and stored back, since value() returns a copy.
void stampScanRequest(QVariant* request, uint64_t cancelCount)
{
    if (!request || request->userType() != qMetaTypeId<ScanSettings>())
        return;
    ScanSettings s = request->value<ScanSettings>();
    s.cancelStamp = cancelCount;
    *request = QVariant::fromValue(s);
}

// Indexes 4 and 5 both report 1200, and an index outside the table reports 300, the same as index
// 2.
int scanReplyResolution(int resolutionIndex)
{
    switch (resolutionIndex) {
    case 0: return 100;
    case 1: return 200;
    case 2: return 300;
    case 3: return 600;
    case 4:
    case 5: return 1200;
    default: return 300;
    }
}

// Check present before the rest: without a request the view still says source 0, which would pass
// for a flatbed scan.
ScanReplyView scanReplyView(const QVariant& data)
{
    ScanReplyView v;
    if (data.userType() != qMetaTypeId<ScanSettings>())
        return v;
    const ScanSettings s = data.value<ScanSettings>();
    v.present = true;
    v.source = s.source;
    v.resolutionIndex = s.resolutionIndex;
    v.resultPath = s.resultFilePath;
    v.saveToFolder = s.saveToFolder;
    return v;
}

QString scanTargetFolder(const QString& saveToFolder)
{
    return saveToFolder.isEmpty() ? QDir::tempPath() : saveToFolder;
}
