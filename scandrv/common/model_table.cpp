/*
 * Holds the fixed list of scanner models and searches it by USB ids, object id or name. A search
 * walks the rows from the top and returns a row index or -1, and model_get_entry turns such an
 * index into a copy of the row. The two text searches share findText, which learns the column to
 * compare from a pointer to member. Nothing here writes to the table, so calls need no lock and no
 * set-up. Where several rows match, the earliest wins, so moving or inserting rows can change
 * results as well as indexes.
 */
#include "model_table.h"

#include <cstring>

// The array bound is kScannerModelCount, so a surplus row fails to compile, while a missing one
// compiles and leaves a last row with null texts that findText would pass to strcmp. Change the
// count together with the rows. Names may repeat: KP220 stands in rows 28 and 59, counted from 0,
// under different product ids.
const ScannerModelEntry kScannerModelTable[kScannerModelCount] = {
    {"ZX2100", kScannerMakerVendorId, 0x0101, "1.3.6.1.4.1.59311.2.1", 0, 0, 0},
    {"ZX2100DN", kScannerMakerVendorId, 0x0102, "1.3.6.1.4.1.59311.2.2", 1, 1, 0},
    {"ZX2200", kScannerMakerVendorId, 0x0103, "1.3.6.1.4.1.59311.2.3", 0, 0, 0},
    {"ZX2200W", kScannerMakerVendorId, 0x0104, "1.3.6.1.4.1.59311.2.4", 0, 0, 0},
    {"ZX2300DW", kScannerMakerVendorId, 0x0105, "1.3.6.1.4.1.59311.2.5", 1, 1, 0},
    {"ZX3100", kScannerMakerVendorId, 0x0106, "1.3.6.1.4.1.59311.2.6", 0, 0, 0},
    {"ZX3100ADN", kScannerMakerVendorId, 0x0107, "1.3.6.1.4.1.59311.2.7", 1, 1, 0},
    {"ZX3200", kScannerMakerVendorId, 0x0108, "1.3.6.1.4.1.59311.2.8", 0, 0, 0},
    {"ZX3200W", kScannerMakerVendorId, 0x0109, "1.3.6.1.4.1.59311.2.9", 0, 0, 0},
    {"ZX4000DNF", kScannerMakerVendorId, 0x010A, "1.3.6.1.4.1.59311.2.10", 1, 1, 1},
    {"ZX4100", kScannerMakerVendorId, 0x010B, "1.3.6.1.4.1.59311.2.11", 0, 0, 0},
    {"ZX4100W", kScannerMakerVendorId, 0x010C, "1.3.6.1.4.1.59311.2.12", 0, 0, 0},
    {"ZX5000ADW", kScannerMakerVendorId, 0x010D, "1.3.6.1.4.1.59311.2.13", 1, 1, 0},
    {"ZX5100", kScannerMakerVendorId, 0x010E, "1.3.6.1.4.1.59311.2.14", 0, 0, 0},
    {"ZX5100W", kScannerMakerVendorId, 0x010F, "1.3.6.1.4.1.59311.2.15", 0, 0, 0},
    {"ZX6000DN", kScannerMakerVendorId, 0x0110, "1.3.6.1.4.1.59311.2.16", 1, 1, 0},
    {"ZX6100", kScannerMakerVendorId, 0x0111, "1.3.6.1.4.1.59311.2.17", 0, 0, 0},
    {"ZX6200", kScannerMakerVendorId, 0x0112, "1.3.6.1.4.1.59311.2.18", 0, 0, 0},
    {"ZX7000DNF", kScannerMakerVendorId, 0x0113, "1.3.6.1.4.1.59311.2.19", 1, 1, 0},
    {"ZX7100", kScannerMakerVendorId, 0x0114, "", 0, 0, 0},
    {"ZX7200", kScannerMakerVendorId, 0x0115, "", 0, 0, 0},
    {"ZM10", kScannerMakerVendorId, 0x0116, "1.3.6.1.4.1.59311.2.20", 0, 0, 0},
    {"ZM20", kScannerMakerVendorId, 0x0117, "1.3.6.1.4.1.59311.2.21", 0, 0, 0},
    {"ZM30W", kScannerMakerVendorId, 0x0118, "1.3.6.1.4.1.59311.2.22", 1, 1, 0},
    {"ZM40ADF", kScannerMakerVendorId, 0x0119, "1.3.6.1.4.1.59311.2.23", 1, 1, 0},
    {"ZM50", kScannerMakerVendorId, 0x011A, "", 0, 0, 0},
    {"ZM60DW", kScannerMakerVendorId, 0x011B, "1.3.6.1.4.1.59311.2.24", 1, 1, 0},
    {"KP210", kScannerPartnerVendorId, 0x2001, "1.3.6.1.4.1.59312.5.1", 0, 0, 0},
    {"KP220", kScannerPartnerVendorId, 0x2002, "1.3.6.1.4.1.59312.5.2", 0, 0, 0},
    {"KP230DN", kScannerPartnerVendorId, 0x2003, "1.3.6.1.4.1.59312.5.3", 1, 1, 0},
    {"KP240", kScannerPartnerVendorId, 0x2004, "1.3.6.1.4.1.59312.5.4", 0, 0, 0},
    {"KP250W", kScannerPartnerVendorId, 0x2005, "1.3.6.1.4.1.59312.5.5", 1, 1, 0},
    {"KP310ADN", kScannerPartnerVendorId, 0x2006, "1.3.6.1.4.1.59312.5.6", 1, 1, 0},
    {"KP320", kScannerPartnerVendorId, 0x2007, "1.3.6.1.4.1.59312.5.7", 0, 0, 0},
    {"KP330", kScannerPartnerVendorId, 0x2008, "1.3.6.1.4.1.59312.5.8", 0, 0, 0},
    {"KP340DW", kScannerPartnerVendorId, 0x2009, "1.3.6.1.4.1.59312.5.9", 1, 1, 0},
    {"KP350", kScannerPartnerVendorId, 0x200A, "1.3.6.1.4.1.59312.5.10", 0, 0, 0},
    {"KP410", kScannerPartnerVendorId, 0x200B, "1.3.6.1.4.1.59312.5.11", 0, 0, 0},
    {"KP420DNF", kScannerPartnerVendorId, 0x200C, "1.3.6.1.4.1.59312.5.12", 1, 1, 1},
    {"KP430", kScannerPartnerVendorId, 0x200C, "1.3.6.1.4.1.59312.5.13", 0, 0, 0},
    {"KP440", kScannerPartnerVendorId, 0x200E, "1.3.6.1.4.1.59312.5.14", 0, 0, 0},
    {"KP450W", kScannerPartnerVendorId, 0x200F, "1.3.6.1.4.1.59312.5.15", 1, 1, 0},
    {"KP510ADW", kScannerPartnerVendorId, 0x2010, "1.3.6.1.4.1.59312.5.16", 1, 1, 0},
    {"KP520", kScannerPartnerVendorId, 0x2011, "1.3.6.1.4.1.59312.5.17", 0, 0, 0},
    {"KP530", kScannerPartnerVendorId, 0x2012, "1.3.6.1.4.1.59312.5.18", 0, 0, 0},
    {"KP540DN", kScannerPartnerVendorId, 0x2013, "1.3.6.1.4.1.59312.5.19", 1, 1, 0},
    {"KP550", kScannerPartnerVendorId, 0x2014, "1.3.6.1.4.1.59312.5.20", 0, 0, 0},
    {"KP610", kScannerPartnerVendorId, 0x2015, "1.3.6.1.4.1.59312.5.21", 0, 0, 0},
    {"KP620", kScannerPartnerVendorId, 0x2016, "1.3.6.1.4.1.59312.5.22", 0, 0, 0},
    {"KP630ADN", kScannerPartnerVendorId, 0x2017, "1.3.6.1.4.1.59312.5.23", 1, 1, 0},
    {"KP640", kScannerPartnerVendorId, 0x2018, "1.3.6.1.4.1.59312.5.24", 0, 0, 0},
    {"KP650", kScannerPartnerVendorId, 0x2019, "1.3.6.1.4.1.59312.5.25", 1, 1, 0},
    {"KP710", kScannerPartnerVendorId, 0x201A, "", 0, 0, 0},
    {"KP720", kScannerPartnerVendorId, 0x201B, "", 0, 0, 0},
    {"KP730DW", kScannerPartnerVendorId, 0x201C, "1.3.6.1.4.1.59312.5.26", 1, 1, 0},
    {"KP740", kScannerPartnerVendorId, 0x201D, "", 0, 0, 0},
    {"KP750", kScannerPartnerVendorId, 0x201E, "", 0, 0, 0},
    {"ZX2200W", kScannerPartnerVendorId, 0x2021, "1.3.6.1.4.1.59312.5.27", 0, 0, 0},
    {"ZX5100W", kScannerPartnerVendorId, 0x2022, "1.3.6.1.4.1.59312.5.28", 0, 0, 0},
    {"KP220", kScannerPartnerVendorId, 0x2023, "1.3.6.1.4.1.59312.5.29", 0, 0, 0},
    {"KP540DN", kScannerPartnerVendorId, 0x2024, "1.3.6.1.4.1.59312.5.30", 1, 1, 0},
    {"ZM20", kScannerPartnerVendorId, 0x2025, "1.3.6.1.4.1.59312.5.31", 0, 0, 0},
    {"KP810", kScannerPartnerVendorId, 0x2026, "1.3.6.1.4.1.59312.5.1", 0, 0, 0},
    {"KP820", kScannerPartnerVendorId, 0x2027, "1.3.6.1.4.1.59311.2.9", 0, 0, 0},
    {"ZX2300", kScannerPartnerVendorId, 0x2028, "1.3.6.1.4.1.59312.5.32", 0, 0, 0},
    {"ZX7000", kScannerPartnerVendorId, 0x2029, "1.3.6.1.4.1.59312.5.33", 0, 0, 0},
    {"KP310", kScannerPartnerVendorId, 0x202A, "1.3.6.1.4.1.59312.5.34", 0, 0, 0},
    {"KP830ADF", kScannerPartnerVendorId, 0x202B, "1.3.6.1.4.1.59312.5.35", 1, 1, 0},
    {"KP840", kScannerPartnerVendorId, 0x202C, "", 0, 0, 0},
    {"KP850", kScannerPartnerVendorId, 0x202D, "", 0, 0, 0},
    {"KP860DW", kScannerPartnerVendorId, 0x202E, "1.3.6.1.4.1.59312.5.36", 1, 1, 0},
    {"KP870", kScannerPartnerVendorId, 0x202F, "", 0, 0, 0},
    {"KP880", kScannerPartnerVendorId, 0x2030, "1.3.6.1.4.1.59312.5.37", 0, 0, 0},
};

namespace {

using Field = const char* ScannerModelEntry::*;

// An exact row first, so a name that begins an earlier row's longer name finds its own
// row; else the first row that the query begins (prefix queries and "" keep working).
int32_t findText(const char* query, Field field) {
    // A null query is turned away here because strcmp and strlen need a real string.
    if (!query) return -1;
    // "" is a prefix query (row 0), not a match for rows without an object id.
    if (*query)
        for (int32_t i = 0; i < kScannerModelCount; ++i)
            if (std::strcmp(kScannerModelTable[i].*field, query) == 0) return i;
    // Reached when no row equals the query in full. For example "ZX2300" never gets here, since
    // row 64 equals it; without the exact pass, ZX2300DW in row 4 would have answered.
    const size_t n = std::strlen(query);
    // Comparing only the query's n characters makes it a prefix test: "ZX22" gives row 2, ZX2200.
    // With n equal to 0 strncmp compares nothing and reports a match at once. Letter case counts
    // in both passes.
    for (int32_t i = 0; i < kScannerModelCount; ++i)
        if (std::strncmp(kScannerModelTable[i].*field, query, n) == 0) return i;
    // A query longer than the stored text does not match, because the stored terminator differs
    // from the query's next character.
    return -1;
}

}  // namespace

// Both ids must agree in the same row, as the search does not treat a product id as unique across
// vendors. For example kScannerMakerVendorId with 0x0102 gives row 1, while the same product id
// with the partner's vendor id gives -1.
int32_t model_find_by_usb_id(uint32_t vendorId, uint32_t productId) {
    for (int32_t i = 0; i < kScannerModelCount; ++i)
        if (kScannerModelTable[i].vendorId == vendorId && kScannerModelTable[i].productId == productId) return i;
    // -1 lies outside the table, so it cannot be mistaken for row 0, which is a valid result.
    return -1;
}

// The id is compared as plain text, not number by number. "1.3.6.1.4.1.59312" gives row 27, the
// first one that starts so, while "1.3.6.1.4.1.59311.2.1.0" gives -1 because its extra ending is
// in no row.
int32_t model_find_by_oid(const char* objectId) { return findText(objectId, &ScannerModelEntry::objectId); }

// A repeated name gives its first row: "KP220" returns 28, so row 59 has to be found by its USB
// ids or its object id.
int32_t model_find_by_name(const char* modelName) { return findText(modelName, &ScannerModelEntry::modelName); }

// The struct is copied, but its two text pointers still point at string literals. They stay valid
// for the whole run and must not be freed.
ScannerModelEntry model_get_entry(int32_t index) {
    // Covers the -1 of a failed search, so a caller may pass a search result straight in and
    // recognise a miss by the zero ids. The texts are empty strings rather than null, so they can
    // be read as usual.
    if (index < 0 || index >= kScannerModelCount) return ScannerModelEntry{"", 0, 0, "", 0, 0, 0};
    return kScannerModelTable[index];
}
