// The model support table's shape, its name lookups, the flag tokens and the
// capability mask.
#include "app/modelsupport.h"
#include "device/printer_struct.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Walks the table up to the row with a null name, which ends it. The pointers lead into the table
// itself, so order is kept and two rows with equal names can still be told apart by address.
std::vector<const ModelSupportEntry*> rows() {
    std::vector<const ModelSupportEntry*> out;
    for (const ModelSupportEntry* r = kModelSupportTable; r->modelName; ++r) out.push_back(r);
    return out;
}

// The tests' own model of the name lookup: the first row in table order whose name occurs anywhere
// in the text, with case respected. Null means that no row matched.
const ModelSupportEntry* firstNameMatch(const QString& text) {
    for (const ModelSupportEntry* r : rows())
        if (text.contains(QString::fromUtf8(r->modelName))) return r;
    return nullptr;
}

// Rows without flags are counted under "-", which gives the null pointer a key of its own in the
// flag counts.
QString flagsOf(const ModelSupportEntry* r) { return r->flags ? QString::fromUtf8(r->flags) : QStringLiteral("-"); }

}  // namespace

TEST(ModelTable, HasTheFixedShape) {
    const auto all = rows();
    // Has to stop the test on failure, since the next line reads index 79 directly and relies on
    // the end row being there.
    ASSERT_EQ(all.size(), 79u);
    const ModelSupportEntry& end = kModelSupportTable[79];
    EXPECT_TRUE(!end.modelName && !end.usbVid && !end.usbPid && !end.sysObjectID && !end.flags);

    EXPECT_STREQ(all[0]->modelName, "Zelmar Generic Driver");
    EXPECT_STREQ(all[1]->modelName, "YT Generic Driver");
    for (int i : {0, 1}) EXPECT_TRUE(!all[i]->usbVid && !all[i]->usbPid && !all[i]->sysObjectID && !all[i]->flags);

    QMap<QString, int> flagCounts;
    int withIds = 0, partner = 0, maker = 0;
    for (const ModelSupportEntry* r : all) {
        flagCounts[flagsOf(r)]++;
        const bool ids = r->usbVid && r->usbPid && r->sysObjectID;
        const bool none = !r->usbVid && !r->usbPid && !r->sysObjectID;
        EXPECT_TRUE(ids || none) << r->modelName << ": ids come all together or not at all";
        if (ids) {
            ++withIds;
            // Each comparison adds 0 or 1. The totals below, 42 + 1 = 43, leave no row with ids
            // from a third vendor.
            partner += r->usbVid == kPartnerUsbVendorId;
            maker += r->usbVid == kMakerUsbVendorId;
            const QString oid = QString::fromLatin1(r->sysObjectID);
            EXPECT_TRUE(oid.startsWith(QLatin1String("1.3.6.1.4.1."))) << r->modelName;
        }
        const QString name = QString::fromUtf8(r->modelName);
        const bool branded = name.startsWith(QLatin1String("Zelmar ")) || name.startsWith(QLatin1String("YT ")) ||
                             name.startsWith(QLatin1String("Corvane "));
        EXPECT_TRUE(branded) << r->modelName;
    }
    EXPECT_EQ(withIds, 43);
    EXPECT_EQ(partner, 42);
    EXPECT_EQ(maker, 1);
    // The four counts add up to 79, so every row is covered, and any other flag text would add a
    // key and break the comparison.
    EXPECT_EQ(flagCounts, (QMap<QString, int>{{"R72", 37}, {"R72,DADF", 2}, {"noChip", 15}, {"-", 25}}));
    EXPECT_NE(kMakerUsbVendorId, kPartnerUsbVendorId);
}

TEST(ModelTable, KeepsItsDuplicatesAndShadowedRows) {
    const auto all = rows();
    // One name twice: first "R72", later "R72,DADF" with other ids.
    QMap<QString, QList<const ModelSupportEntry*>> byName;
    // Rows are appended in table order, so at(0) is the earlier of two equal names. The checks
    // below depend on this: the plain row must come first and the one with DADF second.
    for (const ModelSupportEntry* r : all) byName[QString::fromUtf8(r->modelName)] << r;
    int twice = 0;
    for (auto it = byName.begin(); it != byName.end(); ++it) {
        if (it->size() < 2) continue;
        ++twice;
        ASSERT_EQ(it->size(), 2);
        EXPECT_STREQ(it->at(0)->flags, "R72");
        EXPECT_STREQ(it->at(1)->flags, "R72,DADF");
        EXPECT_NE(it->at(0)->usbPid, it->at(1)->usbPid);
        EXPECT_STRNE(it->at(0)->sysObjectID, it->at(1)->sysObjectID);
    }
    EXPECT_EQ(twice, 1);

    // Two rows of different vendor ids share one OID.
    int sharedOid = 0;
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            if (all[i]->sysObjectID && all[j]->sysObjectID && !strcmp(all[i]->sysObjectID, all[j]->sysObjectID)) {
                // Each pair is visited once because j starts after i. Three rows sharing an OID
                // would count as 3 here, so the expected 1 means a single pair.
                ++sharedOid;
                EXPECT_NE(all[i]->usbVid, all[j]->usbVid);
            }
    EXPECT_EQ(sharedOid, 1);

    // R5 of both brands: one id pair, two OIDs.
    const auto r5 = byName.value("Zelmar R5"), ytR5 = byName.value("YT R5");
    // value() returns an empty list for an unknown name, so both sizes are asserted before index 0
    // is used.
    ASSERT_EQ(r5.size(), 1);
    ASSERT_EQ(ytR5.size(), 1);
    EXPECT_EQ(r5[0]->usbVid, ytR5[0]->usbVid);
    EXPECT_EQ(r5[0]->usbPid, ytR5[0]->usbPid);
    EXPECT_STRNE(r5[0]->sysObjectID, ytR5[0]->sysObjectID);

    // Literal "*" names of a series.
    int series = 0;
    for (const ModelSupportEntry* r : all) {
        const QString n = QString::fromUtf8(r->modelName);
        // The star is an ordinary character in the table, not a wildcard; the lookup test below
        // shows that a digit in its place does not match.
        if (n.contains('*')) {
            ++series;
            EXPECT_TRUE(n.endsWith(QLatin1String(" Series"))) << r->modelName;
        }
    }
    EXPECT_GE(series, 1);

    // Exactly three rows are never the first match of their own name.
    QStringList shadowed;
    // Compares addresses, not names. A row is shadowed when an earlier row's name is contained in
    // its own, as a plain name is in the same name with "_V1" added, or when an earlier row has
    // the identical name.
    for (const ModelSupportEntry* r : all)
        if (firstNameMatch(QString::fromUtf8(r->modelName)) != r) shadowed << QString::fromUtf8(r->modelName);
    ASSERT_EQ(shadowed.size(), 3) << shadowed.join(", ").toStdString();
    EXPECT_TRUE(shadowed[0].endsWith(QLatin1String("_V1")));
    EXPECT_TRUE(shadowed[1].endsWith(QLatin1String("_V1")));
    // The third is the later of the two twin rows. A name lookup finds its plain twin first, so
    // its DADF flag can be reached only through the ids or the OID.
    EXPECT_EQ(byName.value(shadowed[2]).size(), 2);
}

TEST(ModelTable, FeatureNameListsHaveTheirShape) {
    int count = 0, v1 = 0, dns = 0, plus = 0;
    // The list ends with a null pointer. The names are stored without a brand, so one is put in
    // front before the lookup.
    for (const char* const* n = kAdfModelNames; *n; ++n, ++count) {
        const QString s = QString::fromUtf8(*n);
        // Names on this list have no capital A. The mask test shows a model with "ADN" in its name
        // getting the same bit, 32, although it can't be on this list.
        EXPECT_FALSE(s.contains('A')) << *n;
        v1 += s.endsWith(QLatin1String("_V1"));
        dns += s.endsWith(QLatin1String("DNS"));
        plus += s.endsWith(QLatin1String(" Plus"));
        EXPECT_TRUE(isMatchedDevice(QStringLiteral("Zelmar ") + s)) << *n;
    }
    EXPECT_EQ(count, 3);
    // The three endings exclude one another, so a sum of 3 over 3 names means that each name has
    // one of them.
    EXPECT_EQ(v1 + dns + plus, 3);
    EXPECT_STREQ(kFullFeatureModelNames[0], "R5");
    ASSERT_TRUE(kFullFeatureModelNames[1]);
    EXPECT_TRUE(isMatchedDevice(QStringLiteral("Corvane ") + QString::fromUtf8(kFullFeatureModelNames[1])));
    // The list's single entry is a placeholder, so hasTonerWithDrum() is true only for a text that
    // contains this literal string, as the lookup test checks at its end.
    EXPECT_STREQ(kTonerWithDrumModels[0], "<just place hold>");
    EXPECT_EQ(kTonerWithDrumModels[1], nullptr);
}

TEST(ModelLookup, NameLookupsTakeTheFirstContainedRow) {
    struct Case {
        const char* text;
        bool matched;
        // An unmatched text comes back unchanged, so callers can't tell from this result alone
        // whether a row was found.
        const char* name;  // deviceNameFromSupportList
        bool r72;
        // True is the default: a text without a matching row counts as having the chip, and only a
        // row flagged noChip turns it off.
        bool idChip;
    };
    const Case cases[] = {
        {"", false, "", false, true},
        {"Zelmar PZ2934DN", true, "Zelmar PZ2934DN", true, true},
        {"Zelmar Zelmar PZ2934DN, 2.1", true, "Zelmar PZ2934DN", true, true},
        {"Zelmar PZ2934DN_V1", true, "Zelmar PZ2934DN", true, true},
        {"zelmar pz2934dn", false, "zelmar pz2934dn", false, true},
        {"Zelmar PZ293", false, "Zelmar PZ293", false, true},
        {"Zelmar MZ3734DNF", true, "Zelmar MZ3734DNF", true, true},
        {"Zelmar Image PZ8304 v2", true, "Zelmar Image PZ8304", false, false},
        {"YT PZ4*70 Series", true, "YT PZ4*70 Series", false, false},
        {"YT PZ4170 Series", false, "YT PZ4170 Series", false, true},
        {"Zelmar Generic Driver", true, "Zelmar Generic Driver", false, true},
        {"Acme LaserThing", false, "Acme LaserThing", false, true},
    };
    // All five lookups get the same text, which shows that they agree on the row. A doubled brand
    // or a trailing version still matches, while lower case or a name cut short does not.
    for (const Case& c : cases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(isMatchedDevice(t), c.matched) << c.text;
        EXPECT_EQ(deviceNameFromSupportList(t), QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(isR72Series(t), c.r72) << c.text;
        EXPECT_EQ(hasIDChip(t), c.idChip) << c.text;
        EXPECT_FALSE(hasTonerWithDrum(t)) << c.text;
    }
    EXPECT_TRUE(hasTonerWithDrum(QStringLiteral("a <just place hold> b")));
}

TEST(ModelLookup, FlagTokensAreWholeCommaSeparatedWords) {
    struct Case {
        const char* flags;
        const char* token;
        bool expected;
    };
    // The match must be bounded by a comma or the end of the text on both sides. "R720,R72" shows
    // that the search has to go on after a first hit that fails this test. Null on either side
    // gives false.
    const Case cases[] = {
        {"R72", "R72", true},        {"R72,DADF", "R72", true},   {"R72,DADF", "DADF", true},
        {"R72,DADF", "R7", false},   {"R72,DADF", "ADF", false},  {"xR72", "R72", false},
        {"R720", "R72", false},      {"R720,R72", "R72", true},   {"noChip", "R72", false},
        {nullptr, "R72", false},     {"R72", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(containsFlagToken(c.flags, c.token), c.expected)
            << (c.flags ? c.flags : "null") << " / " << (c.token ? c.token : "null");
}

TEST(ModelMask, GetModelSerialForMakeAndModelIdsAndOid) {
    const ModelSupportEntry* early = nullptr;
    const ModelSupportEntry* late = nullptr;
    // The conditional yields a variable to assign to: the first hit fills early, the next one
    // fills late. Table order therefore makes late the row with DADF.
    for (const ModelSupportEntry* r : rows())
        if (!strcmp(r->modelName, "Zelmar MZ3734DNF")) (early ? late : early) = r;
    ASSERT_TRUE(early && late);

    struct Case {
        const char* makeAndModel;
        int vid;
        int pid;
        QString oid;
        // A sum of bits. The twin rows differ by 64 alone: 22 is 16 + 4 + 2, and 86 is 64 + 16 + 4
        // + 2. Bit 32 marks the ADF and is left out when 64 is set, so the last case stays at 86
        // despite its "A".
        int mask;
    };
    // When vid and pid are both set they decide alone: the early twin's ids with the late twin's
    // OID give 22, and so do unknown ids. If either is 0, the OID is used and gives 86.
    const Case cases[] = {
        {"Zelmar Generic Driver", 0, 0, {}, 5},
        {"Zelmar MZ1074DNW", 0, 0, {}, 30},
        {"Zelmar KC61W", 0, 0, {}, 136},
        {"Zelmar KC62DW", 0, 0, {}, 140},
        {"Zelmar KS61W", 0, 0, {}, 264},
        {"YT YT MZ1004DN", 0, 0, {}, 22},
        {"YT MZ1004DN", 0, 0, {}, 22},
        {"Zelmar Zelmar PZ3004DW", 0, 0, {}, 13},
        {"Zelmar PZ3004DW AirPrint", 0, 0, {}, 13},
        {"Zelmar AirPrint PZ3004DW", 0, 0, {}, 45},
        {"Zelmar R5 ADN", 0, 0, {}, 14},
        {"YT R5", kPartnerUsbVendorId, late->usbPid, {}, 14},
        {"Corvane CVZ5934", 0, 0, {}, 14},
        {"Zelmar MZ1634DNS", 0, 0, {}, 54},
        {"Zelmar MZ2334DW Plus", 0, 0, {}, 46},
        {"Zelmar MZ0934DW_V1", 0, 0, {}, 46},
        {"Zelmar GMZ3354ADN", 0, 0, {}, 54},
        {"Zelmar Image GMZ3144DN", 0, 0, {}, 22},
        // The feeder variant of the duplicated name, by ids or by OID alone.
        {"Zelmar MZ3734DNF", late->usbVid, late->usbPid, {}, 86},
        {"Zelmar MZ3734DNF", early->usbVid, early->usbPid, QString::fromLatin1(late->sysObjectID), 22},
        {"Zelmar MZ3734DNF", 0, 0, QString::fromLatin1(late->sysObjectID), 86},
        {"Zelmar MZ3734DNF", late->usbVid, 0, QString::fromLatin1(late->sysObjectID), 86},
        {"Zelmar MZ3734DNF", 0x1234, 0x5678, QString::fromLatin1(late->sysObjectID), 22},
        // A feeder device never gets the ADF bit as well.
        {"Zelmar MZ3734DNF A", late->usbVid, late->usbPid, {}, 86},
    };
    for (const Case& c : cases) {
        Printer_struct p;
        p.makeAndModel = QString::fromUtf8(c.makeAndModel);
        p.vid = c.vid;
        p.pid = c.pid;
        p.miboid = c.oid;
        EXPECT_EQ(getModelSerial(&p), c.mask) << c.makeAndModel << " vid " << c.vid << " pid " << c.pid;
        // Either of the bits 128 and 256 makes an inkjet: 136 is 128 + 8 and 264 is 256 + 8, while
        // 30 has neither.
        EXPECT_EQ(isInkjetPrinter(&p), (c.mask & (128 | 256)) != 0) << c.makeAndModel;
    }
}

TEST(ModelMask, DadfLookupByIdsIgnoresTheOid) {
    const ModelSupportEntry* dadf = nullptr;
    // Keeps the last row that has the token; two rows carry it, and the cases need only one.
    for (const ModelSupportEntry* r : rows())
        if (containsFlagToken(r->flags, "DADF")) dadf = r;
    ASSERT_TRUE(dadf);
    struct Case {
        int vid, pid;
        QString oid;
        bool expected;
    };
    // Two nonzero ids settle the answer, so a foreign OID does no harm and a correct one does not
    // help unknown ids. With a zero vid the OID counts, and it must be equal as a whole: ".1"
    // added to it gives false.
    const Case cases[] = {
        {dadf->usbVid, dadf->usbPid, {}, true},
        {dadf->usbVid, dadf->usbPid, QStringLiteral("1.2.3"), true},
        {0x1111, 0x2222, QString::fromLatin1(dadf->sysObjectID), false},
        {0, dadf->usbPid, QString::fromLatin1(dadf->sysObjectID), true},
        {0, 0, QString::fromLatin1(dadf->sysObjectID) + QStringLiteral(".1"), false},
        {0, 0, {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(isDADFPrinter(c.vid, c.pid, c.oid), c.expected) << c.vid << "/" << c.pid;
}

// The Kaso inkjet models resolve to exactly the names the pages compare.
TEST(ModelTable, KasoModelsResolveToTheirPageNames) {
    // The first text of each pair is longer than or equal to the row name it contains, and the row
    // name is what comes back. Renaming a row, or putting a shorter matching name before it, would
    // change that result.
    const std::pair<const char*, const char*> cases[] = {
        {"Zelmar KC61W", "Zelmar KC61"}, {"Zelmar KC61W Printer", "Zelmar KC61"},
        {"Zelmar KC62DW", "Zelmar KC62"}, {"Zelmar KS61W", "Zelmar KS61"},
        {"Zelmar R5", "Zelmar R5"}, {"Zelmar R5 ADN", "Zelmar R5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deviceNameFromSupportList(QString::fromUtf8(c.first)), QString::fromUtf8(c.second)) << c.first;
}
