/*
 * Turns PPD defaults and the job's option text into one PrintOptions record. Both sources feed
 * updateOption key by key, so whatever is applied later overwrites what came before; parseOptions
 * therefore runs the PPD first, the job's text second and reviseOptions last, when size, type,
 * tray and duplex hold their final requested values. The dictionaries map option names to the
 * numeric codes that the correction rules and heavyPaperRefused compare against.
 */
#include "options.h"

#include "debuglog.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cups/cups.h>
#include <cups/ppd.h>
#include <strings.h>

// reviseOptions tests these codes as a range, so a new size needs a look at its 3 to 15 rule,
// which turns duplex off.
const OptionDictEntry paperSizeDic[15] = {
    {"Letter", 1}, {"A4", 2}, {"A5", 3}, {"A6", 4}, {"B5", 5}, {"B6", 6}, {"Executive", 7}, {"16K", 8},
    {"Legal", 9}, {"A5L", 10}, {"B6L", 11}, {"IndiaLegal", 12}, {"ISOB5", 13}, {"16KR", 14}, {"Cheque", 15},
};

// Thick and Check share code 3, which is also the type reviseOptions gives a cheque.
const OptionDictEntry paperTypeDic[11] = {
    {"Plain", 1}, {"Recycled", 2}, {"Thick", 3}, {"Check", 3}, {"Thin", 4}, {"LaserLabels", 5},
    {"Thick2", 6}, {"IvoryBoard", 7}, {"Bond", 8}, {"Colour", 9}, {"TransFilm", 10},
};

const OptionDictEntry brightnessLevelDic[11] = {
    {"Level0", -75}, {"Level1", -60}, {"Level2", -45}, {"Level3", -30}, {"Level4", -15}, {"Level5", 0},
    {"Level6", 15}, {"Level7", 30}, {"Level8", 45}, {"Level9", 60}, {"Level10", 75},
};

const OptionDictEntry contrastLevelDic[11] = {
    {"Level0", -75}, {"Level1", -60}, {"Level2", -45}, {"Level3", -30}, {"Level4", -15}, {"Level5", 0},
    {"Level6", 15}, {"Level7", 30}, {"Level8", 45}, {"Level9", 60}, {"Level10", 75},
};

const OptionDictEntry shiftLevelDic[9] = {
    {"Level0", -8}, {"Level1", -6}, {"Level2", -4}, {"Level3", -2}, {"Level4", 0},
    {"Level5", 2}, {"Level6", 4}, {"Level7", 6}, {"Level8", 8},
};

// Linear scan in which the first exact, case-sensitive match wins; "a4" does not match "A4" and
// yields the default, as does a null name.
int getValueWithName(const OptionDictEntry* table, int rowCount, const char* name, int defaultValue)
{
    if (!name)
        return defaultValue;
    for (int i = 0; i < rowCount; ++i) {
        if (std::strcmp(table[i].name, name) == 0)
            return table[i].value;
    }
    return defaultValue;
}

namespace {

template <size_t N>
int lookup(const OptionDictEntry (&table)[N], const char* value, int defaultValue)
{
    return getValueWithName(table, static_cast<int>(N), value, defaultValue);
}

int isTrue(const char* value) { return value && strcasecmp(value, "true") == 0 ? 1 : 0; }

}  // namespace

// A recognised key always writes its field: an unknown value replaces an earlier setting with the
// default instead of leaving it alone.
void updateOption(PrintOptions* o, const char* key, const char* value)
{
    if (!key)
        return;
    if (!strcasecmp(key, "PageSize") || !strcasecmp(key, "media")) {
        // "Custom" is tested as a prefix because dimensions can follow it, as in "Custom.200x300";
        // an unknown name becomes A4.
        if (!value || !strncasecmp(value, "Custom", 6))
            o->paperSize = kPaperCustom;
        else
            o->paperSize = lookup(paperSizeDic, value, kPaperA4);
    } else if (!strcasecmp(key, "MediaType")) {
        o->paperType = lookup(paperTypeDic, value, 1);
    } else if (!strcasecmp(key, "Duplex")) {
        if (value && !strcasecmp(value, "DuplexTumble"))
            o->duplex = 2;
        else if (value && !strcasecmp(value, "DuplexNoTumble"))
            o->duplex = 1;
        else
            o->duplex = 0;
    } else if (!strcasecmp(key, "ZBrightness")) {
        o->brightness = lookup(brightnessLevelDic, value, 0);
    } else if (!strcasecmp(key, "ZContrast")) {
        o->contrast = lookup(contrastLevelDic, value, 0);
    } else if (!strcasecmp(key, "TonerSave")) {
        o->tonerSave = isTrue(value);
    } else if (!strcasecmp(key, "Collate")) {
        o->collate = isTrue(value);
    } else if (!strcasecmp(key, "FirstPageSimplex")) {
        o->firstPageSimplex = static_cast<uint8_t>(isTrue(value));
    } else if (!strcasecmp(key, "ZShift")) {
        o->shift = lookup(shiftLevelDic, value, 0);
    } else if (!strcasecmp(key, "InputSlot")) {
        if (value && !strcasecmp(value, "Tray"))
            o->tray = kTrayTray;
        else if (value && !strcasecmp(value, "Manual"))
            o->tray = kTrayManual;
        else
            o->tray = kTrayAuto;
    }
}

void reviseOptions(PrintOptions* o)
{
    // A cheque skips the tray rule and takes type 3, so the block for types 3 to 10 below also
    // clears firstPageSimplex.
    if (o->paperSize == kPaperCheque) {
        o->paperType = 3;
        o->duplex = 0;
    } else {
        const int t = o->paperType;
        if (t == 5 || t == 6 || t == 7 || t == 9 || t == 10 || o->paperSize == kPaperLegal ||
            o->paperSize == kPaperIndiaLegal)
            o->tray = kTrayManual;
        // Only custom, Letter and A4 can go through the duplex unit.
        if (o->paperSize >= 3 && o->paperSize <= 15)
            o->duplex = 0;
    }
    // Types 3 to 10 lose duplex whatever the size, so A4 on type 4 with duplex 1 ends with duplex
    // 0. firstPageSimplex survives only while duplex is on.
    if (o->paperType >= 3 && o->paperType <= 10) {
        o->duplex = 0;
        o->firstPageSimplex = 0;
    } else if (o->duplex == 0) {
        o->firstPageSimplex = 0;
    }
}

void applyPpdOptions(PrintOptions* o, ppd_file_t* ppd)
{
    for (int i = 0; i < ppd->num_attrs; ++i) {
        const ppd_attr_t* attr = ppd->attrs[i];
        // Skipping the seven letters of "Default" leaves the option key: "DefaultPageSize" reaches
        // updateOption as "PageSize".
        if (!strncmp(attr->name, "Default", 7))
            updateOption(o, attr->name + 7, attr->value);
    }
    o->throughput = ppd->throughput;
    o->minWidth = std::floor(ppd->custom_min[0]);
    o->minHeight = std::ceil(ppd->custom_min[1]);
    o->maxWidth = std::floor(ppd->custom_max[0]);
    o->maxHeight = std::ceil(ppd->custom_max[1]);
    o->inputSlotPresent = ppdFindOption(ppd, "InputSlot") ? 1 : 0;
    // Runs after the loop because a DefaultZShift attribute may already have set a shift.
    if (!ppdFindOption(ppd, "ZShift"))
        o->shift = 0;
}

void applyJobOptions(PrintOptions* o, const char* jobOptionText)
{
    cups_option_t* opts = nullptr;
    // Null text is parsed as an empty list, which leaves the PPD values in place.
    const int n = cupsParseOptions(jobOptionText ? jobOptionText : "", 0, &opts);
    for (int i = 0; i < n; ++i)
        updateOption(o, opts[i].name, opts[i].value);
    cupsFreeOptions(n, opts);
}

void traceOptions(const PrintOptions& o)
{
    debugLog("=============================\n");
    debugLog("papersize =%d, w=%d,h=%d\n", o.paperSize, o.width, o.height);
    debugLog("duplex = %d\n", o.duplex);
    debugLog("dpi=%dx%d\n", o.xResolution, o.yResolution);
    debugLog("collate=%d\n", o.collate);
    debugLog("brightness=%d\n", o.brightness);
    debugLog("Contrast=%d\n", o.contrast);
    debugLog("tonerSave=%d\n", o.tonerSave);
    debugLog("fPSimplex=%d\n", o.firstPageSimplex);
    debugLog("copies=%d\n", o.copies);
    debugLog("collate=%d\n", o.collate);
    debugLog("paperType=%d\n", o.paperType);
    debugLog("paperSource=%d\n", o.tray);
    debugLog("PPD Bounds: Min=%.2fx%.2f pts, Max=%.2fx%.2f pts\n", o.minWidth, o.minHeight, o.maxWidth,
             o.maxHeight);
    debugLog("Support InputSlot: %s\n", o.inputSlotPresent ? "TRUE" : "FALSE");
    debugLog("shiftOffset=%d\n", o.shift);
}

// width, height, resolution and copies are not filled here, yet traceOptions prints them, so the
// caller must set them first.
bool parseOptions(PrintOptions* o, const char* jobOptionText)
{
    const char* path = std::getenv("PPD");
    ppd_file_t* ppd = path ? ppdOpenFile(path) : nullptr;
    if (!ppd) {
        int line = 0;
        ppd_status_t status = ppdLastError(&line);
        debugLog("ERROR: Unable to open PPD file %s (%s on line %d)\n", path ? path : "(PPD not set)",
                 ppdErrorString(status), line);
        return false;
    }
    applyPpdOptions(o, ppd);
    // Only numbers were copied into the record, so the PPD can be closed before the job options
    // are applied.
    ppdClose(ppd);
    applyJobOptions(o, jobOptionText);
    reviseOptions(o);
    traceOptions(*o);
    return true;
}

// All three conditions must hold: at 35 ppm, type 3 on A5 is refused, while the same paper on A4
// is not.
bool heavyPaperRefused(const PrintOptions& o)
{
    const bool fast = o.throughput == 35 || o.throughput == 40;
    const bool heavy = o.paperType == 3 || o.paperType == 6 || o.paperType == 7;
    const bool small = o.paperSize == kPaperCustom || o.paperSize == kPaperA5 || o.paperSize == kPaperA6 ||
                       o.paperSize == kPaperB6;
    return fast && heavy && small;
}
