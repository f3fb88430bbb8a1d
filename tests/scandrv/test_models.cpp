// The model table: its shape (counts, irregularities) and the four lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "model_table.h"

namespace {

TEST(ModelTable, HasTheProductLinesShape) {
    int maker = 0, partner = 0, withOid = 0, noOid = 0, none = 0, adfRear = 0, all = 0;
    std::map<std::string, int> names, oids;
    std::map<std::pair<uint32_t, uint32_t>, int> pairs;
    for (const auto& e : kScannerModelTable) {
        const size_t len = std::strlen(e.modelName);
        EXPECT_GE(len, 2u) << e.modelName;
        EXPECT_LE(len, 15u) << e.modelName;
        EXPECT_LE(std::strlen(e.objectId), 33u) << e.objectId;
        maker += e.vendorId == kScannerMakerVendorId;
        partner += e.vendorId == kScannerPartnerVendorId;
        (*e.objectId ? withOid : noOid)++;
        const int flags = e.isSupportADF * 4 + e.isRightRearBP * 2 + e.isSupportDADF;
        none += flags == 0;
        adfRear += flags == 6;
        all += flags == 7;
        names[e.modelName]++;
        if (*e.objectId) oids[e.objectId]++;
        pairs[{e.vendorId, e.productId}]++;
    }
    EXPECT_EQ(kScannerModelCount, 73);
    EXPECT_NE(kScannerMakerVendorId, kScannerPartnerVendorId);
    EXPECT_EQ(maker, 27);
    EXPECT_EQ(partner, 46);
    EXPECT_EQ(withOid, 63);
    EXPECT_EQ(noOid, 10);
    EXPECT_EQ(none, 49);
    EXPECT_EQ(adfRear, 22);
    EXPECT_EQ(all, 2);
    auto twice = [](const auto& m) {
        int n = 0;
        for (const auto& kv : m) {
            EXPECT_LE(kv.second, 2);
            n += kv.second == 2;
        }
        return n;
    };
    EXPECT_EQ(twice(pairs), 1);
    EXPECT_EQ(twice(names), 5);
    EXPECT_EQ(twice(oids), 2);
    // Names that begin an earlier row's longer name.
    std::set<std::string> prefixes;
    for (int i = 0; i < kScannerModelCount; ++i)
        for (int j = 0; j < i; ++j) {
            const std::string a = kScannerModelTable[i].modelName, b = kScannerModelTable[j].modelName;
            if (a != b && b.compare(0, a.size(), a) == 0) prefixes.insert(a);
        }
    EXPECT_EQ(prefixes, (std::set<std::string>{"ZX2300", "ZX7000", "KP310"}));
    // A duplicated name has different ids in its two rows.
    for (const auto& kv : names) {
        if (kv.second < 2) continue;
        const int a = model_find_by_name(kv.first.c_str());
        int b = -1;
        for (int i = a + 1; i < kScannerModelCount; ++i)
            if (kv.first == kScannerModelTable[i].modelName) b = i;
        ASSERT_GE(b, 0);
        EXPECT_NE(kScannerModelTable[a].productId, kScannerModelTable[b].productId) << kv.first;
    }
}

struct TextCase {
    const char* query;
    int32_t row;  // -2: the row whose text equals the query
};

int32_t rowNamed(const char* name) {
    for (int i = 0; i < kScannerModelCount; ++i)
        if (std::strcmp(kScannerModelTable[i].modelName, name) == 0) return i;
    return -1;
}

TEST(ModelTable, NameLookupPrefersAnExactRowThenTheFirstItBegins) {
    const TextCase cases[] = {
        {"ZX2300", 64},      // its own row, not the earlier "ZX2300DW" (4)
        {"ZX2300DW", 4},
        {"ZX7000", 65},
        {"KP310", 66},
        {"ZX2200W", 3},      // a name in two rows: the first
        {"KP540DN", rowNamed("KP540DN")},
        {"ZX23", 4},         // prefix queries: the first row they begin
        {"KP", 27},
        {"", 0},
        {"ZX2100DNXXXXXXXX", -1},
        {"zx2100", -1},      // no case folding
        {"QQ", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(model_find_by_name(c.query), c.row) << c.query;
    EXPECT_EQ(model_find_by_name(nullptr), -1);
    // The own row's feeder flags, not those of the longer name.
    const ScannerModelEntry e = model_get_entry(model_find_by_name("ZX7000"));
    EXPECT_STREQ(e.modelName, "ZX7000");
    EXPECT_EQ(e.isSupportADF, 0);
    EXPECT_EQ(model_get_entry(model_find_by_name("ZX7000DNF")).isSupportADF, 1);
}

TEST(ModelTable, ObjectIdLookupPrefersAnExactRowThenTheFirstItBegins) {
    const TextCase cases[] = {
        {"1.3.6.1.4.1.59311.2.1", 0},    // not "...2.10" or later rows
        {"1.3.6.1.4.1.59311.2.10", 9},
        {"1.3.6.1.4.1.59311.2.9", 8},    // an object id in two rows: the first
        {"1.3.6.1.4.1.59312.5.1", 27},
        {"1.3.6.1.4.1.59312", 27},       // prefix
        {"", 0},
        {"1.3.6.1.4.1.59311.2.99", -1},
        {"1.3.6.1.4.1.59311.2.1.0", -1}, // longer than every object id it begins
    };
    for (const auto& c : cases) EXPECT_EQ(model_find_by_oid(c.query), c.row) << c.query;
}

TEST(ModelTable, UsbLookupNeedsBothIdsAndTakesTheFirstOfTwoRows) {
    struct Case {
        uint32_t vid, pid;
        int32_t row;
    } const cases[] = {
        {kScannerMakerVendorId, 0x0101, 0},
        {kScannerMakerVendorId, 0x011B, 26},
        {kScannerPartnerVendorId, 0x2001, 27},
        {kScannerPartnerVendorId, 0x200C, 38},  // the pair in two rows
        {kScannerMakerVendorId, 0x2001, -1},    // vendor matches, product does not
        {0, 0, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(model_find_by_usb_id(c.vid, c.pid), c.row) << std::hex << c.pid;
    EXPECT_EQ(model_get_entry(38).isSupportDADF, 1);
    EXPECT_STREQ(model_get_entry(72).modelName, "KP880");
}

}  // namespace
