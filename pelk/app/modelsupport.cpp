#include "modelsupport.h"

#include "device/printer_struct.h"

#include <cstring>

const ModelSupportEntry kModelSupportTable[] = {
    {"Zelmar Generic Driver", 0, 0, nullptr, nullptr},
    {"YT Generic Driver", 0, 0, nullptr, nullptr},
    {"Zelmar P3100DN", kPartnerUsbVendorId, 0x0301, "1.3.6.1.4.1.48211.2.1.1", "R72"},
    {"Zelmar P3100DN_V1", kPartnerUsbVendorId, 0x0302, "1.3.6.1.4.1.48211.2.1.2", "R72"},
    {"Zelmar P3110DW", kPartnerUsbVendorId, 0x0303, "1.3.6.1.4.1.48211.2.1.3", "R72"},
    {"Zelmar P3120DNW", kPartnerUsbVendorId, 0x0304, "1.3.6.1.4.1.48211.2.1.4", "R72"},
    {"Zelmar P3130D", kPartnerUsbVendorId, 0x0305, "1.3.6.1.4.1.48211.2.1.5", "R72"},
    {"Zelmar M7100DW", kPartnerUsbVendorId, 0x0306, "1.3.6.1.4.1.48211.2.1.6", "R72"},
    {"Zelmar M7100DW_V1", kPartnerUsbVendorId, 0x0307, "1.3.6.1.4.1.48211.2.1.7", "R72"},
    {"Zelmar M7110DN", kPartnerUsbVendorId, 0x0308, "1.3.6.1.4.1.48211.2.1.8", "R72"},
    {"Zelmar M7120DNW", kPartnerUsbVendorId, 0x0309, "1.3.6.1.4.1.48211.2.1.9", "R72"},
    {"Zelmar M7200DNS", kPartnerUsbVendorId, 0x030A, "1.3.6.1.4.1.48211.2.1.10", "R72"},
    {"Zelmar M7300DW Plus", kPartnerUsbVendorId, 0x030B, "1.3.6.1.4.1.48211.2.1.11", "R72"},
    {"Zelmar M7400DN", kPartnerUsbVendorId, 0x030C, "1.3.6.1.4.1.48211.2.1.12", "R72"},
    {"Zelmar M7500DNF", kPartnerUsbVendorId, 0x030D, "1.3.6.1.4.1.48211.2.1.13", "R72"},
    {"Zelmar M7600DNF", kPartnerUsbVendorId, 0x030E, "1.3.6.1.4.1.48211.2.1.14", "R72,DADF"},
    {"Zelmar Image P3140DN", kPartnerUsbVendorId, 0x030F, "1.3.6.1.4.1.48211.2.1.15", "R72"},
    {"Zelmar Image P3150DW", kPartnerUsbVendorId, 0x0310, "1.3.6.1.4.1.48211.2.1.16", "R72"},
    {"Zelmar Image GM3120DW", kPartnerUsbVendorId, 0x0311, "1.3.6.1.4.1.48211.2.1.17", "R72"},
    {"Zelmar Image GM3130DN", kPartnerUsbVendorId, 0x0312, "1.3.6.1.4.1.48211.2.1.18", "R72"},
    {"Zelmar Image GM3140DNW", kPartnerUsbVendorId, 0x0313, "1.3.6.1.4.1.48211.2.1.19", "R72"},
    {"Zelmar GM3160ADN", kPartnerUsbVendorId, 0x0314, "1.3.6.1.4.1.48211.2.1.20", "R72"},
    {"Zelmar GM3170DW", kPartnerUsbVendorId, 0x0315, "1.3.6.1.4.1.48211.2.1.21", "R72"},
    {"Zelmar P3180DN", kPartnerUsbVendorId, 0x0316, "1.3.6.1.4.1.48211.2.1.22", "R72"},
    {"YT P3100DN", kPartnerUsbVendorId, 0x0317, "1.3.6.1.4.1.48211.2.1.23", "R72"},
    {"YT P3110DW", kPartnerUsbVendorId, 0x0318, "1.3.6.1.4.1.48211.2.1.24", "R72"},
    {"YT P3120DNW", kPartnerUsbVendorId, 0x0319, "1.3.6.1.4.1.48211.2.1.25", "R72"},
    {"YT M7100DW", kPartnerUsbVendorId, 0x031A, "1.3.6.1.4.1.48211.2.1.26", "R72"},
    {"YT M7110DN", kPartnerUsbVendorId, 0x031B, "1.3.6.1.4.1.48211.2.1.27", "R72"},
    {"YT M7120DNW", kPartnerUsbVendorId, 0x031C, "1.3.6.1.4.1.48211.2.1.28", "R72"},
    {"YT GM3120DW", kPartnerUsbVendorId, 0x031D, "1.3.6.1.4.1.48211.2.1.29", "R72"},
    {"YT GM3130DN", kPartnerUsbVendorId, 0x031E, "1.3.6.1.4.1.48211.2.1.30", "R72"},
    {"YT M7400ADN", kPartnerUsbVendorId, 0x031F, "1.3.6.1.4.1.48211.2.1.31", "R72"},
    {"YT P3190D", kPartnerUsbVendorId, 0x0320, "1.3.6.1.4.1.48211.2.1.32", "R72"},
    {"Zelmar M7130ADW", kPartnerUsbVendorId, 0x0321, "1.3.6.1.4.1.48211.2.1.33", "R72"},
    {"Zelmar M7140DW", kPartnerUsbVendorId, 0x0322, "1.3.6.1.4.1.48211.2.1.34", "R72"},
    {"Zelmar Image M7150DNW", kPartnerUsbVendorId, 0x0323, "1.3.6.1.4.1.48211.2.1.35", "R72"},
    {"Zelmar Image M7160DN", kPartnerUsbVendorId, 0x0324, "1.3.6.1.4.1.48211.2.1.36", "R72"},
    {"Zelmar Image P3200DNW", kPartnerUsbVendorId, 0x0325, "1.3.6.1.4.1.48211.2.1.37", "R72"},
    {"YT P3210DN", kPartnerUsbVendorId, 0x0326, "1.3.6.1.4.1.48211.2.1.38", "R72"},
    {"Zelmar M7500DNF", kPartnerUsbVendorId, 0x0327, "1.3.6.1.4.1.48211.2.1.39", "R72,DADF"},
    {"Zelmar R5", kPartnerUsbVendorId, 0x0340, "1.3.6.1.4.1.48211.2.1.60", nullptr},
    {"YT R5", kPartnerUsbVendorId, 0x0340, "1.3.6.1.4.1.48211.2.1.61", nullptr},
    {"Corvane CV2100", kPartnerUsbVendorId, 0x0341, "1.3.6.1.4.1.48211.2.1.62", nullptr},
    {"Zelmar Image GM5100DW", kMakerUsbVendorId, 0x0101, "1.3.6.1.4.1.48211.2.1.17", nullptr},
    {"Zelmar Image P1010", 0, 0, nullptr, "noChip"},
    {"Zelmar Image P1020W", 0, 0, nullptr, "noChip"},
    {"Zelmar Image P1030N", 0, 0, nullptr, "noChip"},
    {"Zelmar P1040D", 0, 0, nullptr, "noChip"},
    {"Zelmar P1050DW", 0, 0, nullptr, "noChip"},
    {"Zelmar M1060", 0, 0, nullptr, "noChip"},
    {"Zelmar M1070W", 0, 0, nullptr, "noChip"},
    {"Zelmar M1080DN", 0, 0, nullptr, "noChip"},
    {"YT P1010", 0, 0, nullptr, "noChip"},
    {"YT P1020W", 0, 0, nullptr, "noChip"},
    {"YT M1060", 0, 0, nullptr, "noChip"},
    {"YT M1070W", 0, 0, nullptr, "noChip"},
    {"Zelmar P2*00 Series", 0, 0, nullptr, "noChip"},
    {"YT P2*00 Series", 0, 0, nullptr, "noChip"},
    {"Zelmar M2*00 Series", 0, 0, nullptr, "noChip"},
    {"Zelmar KC61W", 0, 0, nullptr, nullptr},
    {"Zelmar KC62DW", 0, 0, nullptr, nullptr},
    {"Zelmar KS61W", 0, 0, nullptr, nullptr},
    {"YT KC61W", 0, 0, nullptr, nullptr},
    {"Zelmar Image P2510", 0, 0, nullptr, nullptr},
    {"Zelmar Image P2520W", 0, 0, nullptr, nullptr},
    {"Zelmar Image M2530", 0, 0, nullptr, nullptr},
    {"Zelmar Image M2540W", 0, 0, nullptr, nullptr},
    {"Zelmar P2550D", 0, 0, nullptr, nullptr},
    {"Zelmar M2560DW", 0, 0, nullptr, nullptr},
    {"YT P2510", 0, 0, nullptr, nullptr},
    {"YT P2520W", 0, 0, nullptr, nullptr},
    {"YT M2530", 0, 0, nullptr, nullptr},
    {"YT M2540W", 0, 0, nullptr, nullptr},
    {"Zelmar GM2570", 0, 0, nullptr, nullptr},
    {"Zelmar GM2580W", 0, 0, nullptr, nullptr},
    {"Zelmar Image GM2590DN", 0, 0, nullptr, nullptr},
    {"YT GM2570", 0, 0, nullptr, nullptr},
    {"YT GM2580W", 0, 0, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

static_assert(sizeof(kModelSupportTable) / sizeof(kModelSupportTable[0]) == kModelSupportRowCount + 1,
              "the table holds its rows and one end row");

const char* const kTonerWithDrumModels[] = {"<just place hold>", nullptr};
const char* const kAdfModelNames[] = {"M7100DW_V1", "M7200DNS", "M7300DW Plus", nullptr};
const char* const kFullFeatureModelNames[] = {"R5", "CV2100", nullptr};

namespace {

const ModelSupportEntry* findByName(const QString& productName) {
    if (productName.isEmpty()) return nullptr;
    for (const ModelSupportEntry* row = kModelSupportTable; row->modelName; ++row) {
        if (productName.contains(QString::fromUtf8(row->modelName), Qt::CaseSensitive)) return row;
    }
    return nullptr;
}

bool containsAny(const QString& text, const char* const* names) {
    for (; *names; ++names) {
        if (text.contains(QString::fromUtf8(*names), Qt::CaseSensitive)) return true;
    }
    return false;
}

}  // namespace

bool isMatchedDevice(const QString& productName) { return findByName(productName) != nullptr; }

QString deviceNameFromSupportList(const QString& productName) {
    const ModelSupportEntry* row = findByName(productName);
    return row ? QString::fromUtf8(row->modelName) : productName;
}

bool isR72Series(const QString& productName) {
    const ModelSupportEntry* row = findByName(productName);
    return row && containsFlagToken(row->flags, "R72");
}

bool hasIDChip(const QString& productName) {
    const ModelSupportEntry* row = findByName(productName);
    return !(row && containsFlagToken(row->flags, "noChip"));
}

bool hasTonerWithDrum(const QString& productName) { return containsAny(productName, kTonerWithDrumModels); }

bool isDADFPrinter(int vid, int pid, const QString& sysObjectID) {
    if (vid != 0 && pid != 0) {
        for (const ModelSupportEntry* row = kModelSupportTable; row->modelName; ++row) {
            if (row->usbPid != 0 && row->usbPid == pid && row->usbVid == vid)
                return containsFlagToken(row->flags, "DADF");
        }
        return false;
    }
    if (sysObjectID.isEmpty()) return false;
    const QByteArray oid = sysObjectID.toUtf8();
    for (const ModelSupportEntry* row = kModelSupportTable; row->modelName; ++row) {
        if (row->sysObjectID && oid == row->sysObjectID) return containsFlagToken(row->flags, "DADF");
    }
    return false;
}

bool containsFlagToken(const char* flags, const char* token) {
    if (!flags || !token) return false;
    const size_t len = strlen(token);
    if (len == 0) return false;
    for (const char* p = strstr(flags, token); p; p = strstr(p + 1, token)) {
        const bool startsToken = p == flags || p[-1] == ',';
        const bool endsToken = p[len] == '\0' || p[len] == ',';
        if (startsToken && endsToken) return true;
    }
    return false;
}

int getModelSerial(const Printer_struct* printer) {
    if (!printer) return 0;
    QString t = printer->makeAndModel;
    const QString kNetSuffix = QStringLiteral("AirPrint");
    if (t.endsWith(kNetSuffix)) t = t.left(t.indexOf(kNetSuffix));
    if (t.startsWith(QLatin1String("Zelmar Zelmar"))) t.remove(0, 7);
    if (t.startsWith(QLatin1String("YT YT"))) t.remove(0, 3);

    int mask;
    if (t.startsWith(QLatin1String("Zelmar M")) || t.startsWith(QLatin1String("Zelmar Image GM")) ||
        t.startsWith(QLatin1String("Zelmar GM")) || t.startsWith(QLatin1String("YT M")) ||
        t.startsWith(QLatin1String("YT GM")))
        mask = kModelMFP;
    else if (t.contains(QLatin1String("KC61")) || t.contains(QLatin1String("KC62")))
        mask = kModelInkjetMFP | kModelWifi;
    else if (t.contains(QLatin1String("KS61")))
        mask = kModelInkjetSFP | kModelWifi;
    else
        mask = kModelSFP;

    if (t.contains(QLatin1Char('D'))) mask |= kModelDuplex;
    if (t.contains(QLatin1Char('W'))) mask |= kModelWifi;
    if (t.contains(QLatin1Char('N'))) mask |= kModelWired;

    if (isDADFPrinter(printer->vid, printer->pid, printer->miboid))
        mask |= kModelDADF;
    else if (t.contains(QLatin1Char('A')) || containsAny(t, kAdfModelNames))
        mask |= kModelADF;

    if (containsAny(t, kFullFeatureModelNames)) mask = kModelMFP | kModelDuplex | kModelWifi;
    return mask;
}

bool isInkjetPrinter(const Printer_struct* printer) {
    return (getModelSerial(printer) & (kModelInkjetMFP | kModelInkjetSFP)) != 0;
}
