/*
 * Looks up printer models in one static table and derives a model's capabilities as a bit mask.
 * Name queries go through findByName, while isDADFPrinter matches rows by USB ids or sysObjectID;
 * both then test the row's flags with containsFlagToken. getModelSerial works mostly from the text
 * of makeAndModel and asks the table just for the DADF flag. The tables are constant, so no call
 * depends on an earlier one.
 */
#include "modelsupport.h"

#include "device/printer_struct.h"

#include <cstring>

// Row order matters because lookups stop at the first hit: ids may repeat, as 0x0340 does, and
// then the earlier row answers. Write flags without blanks around the comma, since
// containsFlagToken accepts a token only between commas or the ends of the text.
const ModelSupportEntry kModelSupportTable[] = {
    {"Zelmar Generic Driver", 0, 0, nullptr, nullptr},
    {"YT Generic Driver", 0, 0, nullptr, nullptr},
    {"Zelmar PZ2934DN", kPartnerUsbVendorId, 0x0301, "1.3.6.1.4.1.917421.2.1.1", "R72"},
    {"Zelmar PZ2934DN_V1", kPartnerUsbVendorId, 0x0302, "1.3.6.1.4.1.917421.2.1.2", "R72"},
    {"Zelmar PZ3004DW", kPartnerUsbVendorId, 0x0303, "1.3.6.1.4.1.917421.2.1.3", "R72"},
    {"Zelmar PZ3074DNW", kPartnerUsbVendorId, 0x0304, "1.3.6.1.4.1.917421.2.1.4", "R72"},
    {"Zelmar PZ3144D", kPartnerUsbVendorId, 0x0305, "1.3.6.1.4.1.917421.2.1.5", "R72"},
    {"Zelmar MZ0934DW", kPartnerUsbVendorId, 0x0306, "1.3.6.1.4.1.917421.2.1.6", "R72"},
    {"Zelmar MZ0934DW_V1", kPartnerUsbVendorId, 0x0307, "1.3.6.1.4.1.917421.2.1.7", "R72"},
    {"Zelmar MZ1004DN", kPartnerUsbVendorId, 0x0308, "1.3.6.1.4.1.917421.2.1.8", "R72"},
    {"Zelmar MZ1074DNW", kPartnerUsbVendorId, 0x0309, "1.3.6.1.4.1.917421.2.1.9", "R72"},
    {"Zelmar MZ1634DNS", kPartnerUsbVendorId, 0x030A, "1.3.6.1.4.1.917421.2.1.10", "R72"},
    {"Zelmar MZ2334DW Plus", kPartnerUsbVendorId, 0x030B, "1.3.6.1.4.1.917421.2.1.11", "R72"},
    {"Zelmar MZ3034DN", kPartnerUsbVendorId, 0x030C, "1.3.6.1.4.1.917421.2.1.12", "R72"},
    {"Zelmar MZ3734DNF", kPartnerUsbVendorId, 0x030D, "1.3.6.1.4.1.917421.2.1.13", "R72"},
    {"Zelmar MZ4434DNF", kPartnerUsbVendorId, 0x030E, "1.3.6.1.4.1.917421.2.1.14", "R72,DADF"},
    {"Zelmar Image PZ3214DN", kPartnerUsbVendorId, 0x030F, "1.3.6.1.4.1.917421.2.1.15", "R72"},
    {"Zelmar Image PZ3284DW", kPartnerUsbVendorId, 0x0310, "1.3.6.1.4.1.917421.2.1.16", "R72"},
    {"Zelmar Image GMZ3074DW", kPartnerUsbVendorId, 0x0311, "1.3.6.1.4.1.917421.2.1.17", "R72"},
    {"Zelmar Image GMZ3144DN", kPartnerUsbVendorId, 0x0312, "1.3.6.1.4.1.917421.2.1.18", "R72"},
    {"Zelmar Image GMZ3214DNW", kPartnerUsbVendorId, 0x0313, "1.3.6.1.4.1.917421.2.1.19", "R72"},
    {"Zelmar GMZ3354ADN", kPartnerUsbVendorId, 0x0314, "1.3.6.1.4.1.917421.2.1.20", "R72"},
    {"Zelmar GMZ3424DW", kPartnerUsbVendorId, 0x0315, "1.3.6.1.4.1.917421.2.1.21", "R72"},
    {"Zelmar PZ3494DN", kPartnerUsbVendorId, 0x0316, "1.3.6.1.4.1.917421.2.1.22", "R72"},
    {"YT PZ2934DN", kPartnerUsbVendorId, 0x0317, "1.3.6.1.4.1.917421.2.1.23", "R72"},
    {"YT PZ3004DW", kPartnerUsbVendorId, 0x0318, "1.3.6.1.4.1.917421.2.1.24", "R72"},
    {"YT PZ3074DNW", kPartnerUsbVendorId, 0x0319, "1.3.6.1.4.1.917421.2.1.25", "R72"},
    {"YT MZ0934DW", kPartnerUsbVendorId, 0x031A, "1.3.6.1.4.1.917421.2.1.26", "R72"},
    {"YT MZ1004DN", kPartnerUsbVendorId, 0x031B, "1.3.6.1.4.1.917421.2.1.27", "R72"},
    {"YT MZ1074DNW", kPartnerUsbVendorId, 0x031C, "1.3.6.1.4.1.917421.2.1.28", "R72"},
    {"YT GMZ3074DW", kPartnerUsbVendorId, 0x031D, "1.3.6.1.4.1.917421.2.1.29", "R72"},
    {"YT GMZ3144DN", kPartnerUsbVendorId, 0x031E, "1.3.6.1.4.1.917421.2.1.30", "R72"},
    {"YT MZ3034ADN", kPartnerUsbVendorId, 0x031F, "1.3.6.1.4.1.917421.2.1.31", "R72"},
    {"YT PZ3564D", kPartnerUsbVendorId, 0x0320, "1.3.6.1.4.1.917421.2.1.32", "R72"},
    {"Zelmar MZ1144ADW", kPartnerUsbVendorId, 0x0321, "1.3.6.1.4.1.917421.2.1.33", "R72"},
    {"Zelmar MZ1214DW", kPartnerUsbVendorId, 0x0322, "1.3.6.1.4.1.917421.2.1.34", "R72"},
    {"Zelmar Image MZ1284DNW", kPartnerUsbVendorId, 0x0323, "1.3.6.1.4.1.917421.2.1.35", "R72"},
    {"Zelmar Image MZ1354DN", kPartnerUsbVendorId, 0x0324, "1.3.6.1.4.1.917421.2.1.36", "R72"},
    {"Zelmar Image PZ3634DNW", kPartnerUsbVendorId, 0x0325, "1.3.6.1.4.1.917421.2.1.37", "R72"},
    {"YT PZ3704DN", kPartnerUsbVendorId, 0x0326, "1.3.6.1.4.1.917421.2.1.38", "R72"},
    {"Zelmar MZ3734DNF", kPartnerUsbVendorId, 0x0327, "1.3.6.1.4.1.917421.2.1.39", "R72,DADF"},
    {"Zelmar R5", kPartnerUsbVendorId, 0x0340, "1.3.6.1.4.1.917420.1.1.60", nullptr},
    {"YT R5", kPartnerUsbVendorId, 0x0340, "1.3.6.1.4.1.917420.1.1.61", nullptr},
    {"Corvane CVZ5934", kPartnerUsbVendorId, 0x0341, "1.3.6.1.4.1.917420.1.1.62", nullptr},
    {"Zelmar Image GMZ6934DW", kMakerUsbVendorId, 0x0101, "1.3.6.1.4.1.917421.2.1.17", nullptr},
    {"Zelmar Image PZ8304", 0, 0, nullptr, "noChip"},
    {"Zelmar Image PZ8374W", 0, 0, nullptr, "noChip"},
    {"Zelmar Image PZ8444N", 0, 0, nullptr, "noChip"},
    {"Zelmar PZ8514D", 0, 0, nullptr, "noChip"},
    {"Zelmar PZ8584DW", 0, 0, nullptr, "noChip"},
    {"Zelmar MZ8654", 0, 0, nullptr, "noChip"},
    {"Zelmar MZ8724W", 0, 0, nullptr, "noChip"},
    {"Zelmar MZ8794DN", 0, 0, nullptr, "noChip"},
    {"YT PZ8304", 0, 0, nullptr, "noChip"},
    {"YT PZ8374W", 0, 0, nullptr, "noChip"},
    {"YT MZ8654", 0, 0, nullptr, "noChip"},
    {"YT MZ8724W", 0, 0, nullptr, "noChip"},
    {"Zelmar PZ4*70 Series", 0, 0, nullptr, "noChip"},
    {"YT PZ4*70 Series", 0, 0, nullptr, "noChip"},
    {"Zelmar MZ4*70 Series", 0, 0, nullptr, "noChip"},
    {"Zelmar KC61", 0, 0, nullptr, nullptr},
    {"Zelmar KC62", 0, 0, nullptr, nullptr},
    {"Zelmar KS61", 0, 0, nullptr, nullptr},
    {"YT KC61W", 0, 0, nullptr, nullptr},
    {"Zelmar Image PZ8804", 0, 0, nullptr, nullptr},
    {"Zelmar Image PZ8874W", 0, 0, nullptr, nullptr},
    {"Zelmar Image MZ8944", 0, 0, nullptr, nullptr},
    {"Zelmar Image MZ9014W", 0, 0, nullptr, nullptr},
    {"Zelmar PZ9084D", 0, 0, nullptr, nullptr},
    {"Zelmar MZ9154DW", 0, 0, nullptr, nullptr},
    {"YT PZ8804", 0, 0, nullptr, nullptr},
    {"YT PZ8874W", 0, 0, nullptr, nullptr},
    {"YT MZ8944", 0, 0, nullptr, nullptr},
    {"YT MZ9014W", 0, 0, nullptr, nullptr},
    {"Zelmar GMZ9224", 0, 0, nullptr, nullptr},
    {"Zelmar GMZ9294W", 0, 0, nullptr, nullptr},
    {"Zelmar Image GMZ9364DN", 0, 0, nullptr, nullptr},
    {"YT GMZ9224", 0, 0, nullptr, nullptr},
    {"YT GMZ9294W", 0, 0, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

// A new row needs kModelSupportRowCount raised too. The check counts elements only, so the null
// row must be kept last by hand: the lookup loops stop at a null modelName.
static_assert(sizeof(kModelSupportTable) / sizeof(kModelSupportTable[0]) == kModelSupportRowCount + 1,
              "the table holds its rows and one end row");

const char* const kTonerWithDrumModels[] = {"<just place hold>", nullptr};
const char* const kAdfModelNames[] = {"MZ0934DW_V1", "MZ1634DNS", "MZ2334DW Plus", nullptr};
const char* const kFullFeatureModelNames[] = {"R5", "CVZ5934", nullptr};

namespace {

// The row's name has to occur in productName, not the reverse, so "Zelmar PZ3144D series" finds
// the PZ3144D row. The comparison is case-sensitive and literal, without wildcards. Empty or
// unknown names give null, which callers must handle.
const ModelSupportEntry* findByName(const QString& productName) {
    if (productName.isEmpty()) return nullptr;
    for (const ModelSupportEntry* row = kModelSupportTable; row->modelName; ++row) {
        if (productName.contains(QString::fromUtf8(row->modelName), Qt::CaseSensitive)) return row;
    }
    return nullptr;
}

// The list must end in null, or the loop runs past the array. An empty entry would match every
// text.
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

// Only a row with the noChip flag gives false, so unknown and empty names count as having a chip.
bool hasIDChip(const QString& productName) {
    const ModelSupportEntry* row = findByName(productName);
    return !(row && containsFlagToken(row->flags, "noChip"));
}

bool hasTonerWithDrum(const QString& productName) { return containsAny(productName, kTonerWithDrumModels); }

// When both USB ids are non-zero they alone decide, and an unknown pair gives false without a look
// at sysObjectID. A name would not be enough here: MZ3734DNF has two rows, 0x030D without DADF and
// 0x0327 with it.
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
        // The whole identifier must be equal, so one ending in 2.1.1 does not match the row ending
        // in 2.1.14.
        if (row->sysObjectID && oid == row->sysObjectID) return containsFlagToken(row->flags, "DADF");
    }
    return false;
}

// Finds token as a complete entry of the list. In "R72,DADF", DADF is found at offset 4, after a
// comma and before the terminator, and counts; ADF is found at offset 5, after a D, and does not.
bool containsFlagToken(const char* flags, const char* token) {
    if (!flags || !token) return false;
    const size_t len = strlen(token);
    // strstr finds an empty token at every position, so the loop below could step past the
    // terminator.
    if (len == 0) return false;
    for (const char* p = strstr(flags, token); p; p = strstr(p + 1, token)) {
        const bool startsToken = p == flags || p[-1] == ',';
        const bool endsToken = p[len] == '\0' || p[len] == ',';
        if (startsToken && endsToken) return true;
    }
    return false;
}

// Cleans the name, chooses a device class, adds feature bits and lets the special list override
// them. MZ1074DNW with its own USB ids gives 2 + 4 + 8 + 16 = 30. A null printer gives 0, which no
// other input does, as a class bit is otherwise set.
int getModelSerial(const Printer_struct* printer) {
    if (!printer) return 0;
    QString t = printer->makeAndModel;
    const QString kNetSuffix = QStringLiteral("AirPrint");
    // The suffix holds a capital A, which could set the ADF bit below if it stayed in the name.
    if (t.endsWith(kNetSuffix)) t = t.left(t.indexOf(kNetSuffix));
    // A doubled brand would defeat the prefix tests below. Seven characters are the brand and its
    // blank, so one brand remains.
    if (t.startsWith(QLatin1String("Zelmar Zelmar"))) t.remove(0, 7);
    if (t.startsWith(QLatin1String("YT YT"))) t.remove(0, 3);

    int mask;
    // Exactly one branch sets the class. KC61, KC62 and KS61 get Wi-Fi here because these names
    // hold no W; for KC61W the later W test sets the same bit again.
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

    // DADF and ADF exclude each other, with DADF tested first. MZ4434DNF at 0x2F5D/0x030E gets 2 +
    // 4 + 16 + 64 = 86, while MZ3034ADN gets 2 + 4 + 16 + 32 = 54 from its A.
    if (isDADFPrinter(printer->vid, printer->pid, printer->miboid))
        mask |= kModelDADF;
    else if (t.contains(QLatin1Char('A')) || containsAny(t, kAdfModelNames))
        mask |= kModelADF;

    // This assigns instead of adding, so it has to come last: R5 has no feature letters and would
    // stay at 1, but ends at 2 + 4 + 8 = 14.
    if (containsAny(t, kFullFeatureModelNames)) mask = kModelMFP | kModelDuplex | kModelWifi;
    return mask;
}

bool isInkjetPrinter(const Printer_struct* printer) {
    return (getModelSerial(printer) & (kModelInkjetMFP | kModelInkjetSFP)) != 0;
}
