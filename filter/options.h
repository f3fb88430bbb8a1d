#pragma once
// Job options of the filter: what the PPD defaults and the job's own options
// say, and the rules that correct combinations the printers cannot do.
#include <cstdint>

typedef struct ppd_file_s ppd_file_t;

struct PrintOptions {
    int32_t duplex;            // 0 off, 1 long edge, 2 short edge
    int32_t paperSize;         // paperSizeDic code, 0 custom
    int32_t width;             // pixels (per page)
    int32_t height;            // lines (per page)
    int32_t bytesPerLine;      // bytes of one stored line (per page)
    int32_t paperType;         // paperTypeDic code
    int32_t collate;
    int32_t brightness;        // -75..75
    int32_t contrast;          // -75..75
    int32_t xResolution;
    int32_t yResolution;
    int32_t copies;
    int32_t tonerSave;
    int32_t throughput;        // pages per minute of the model
    uint8_t firstPageSimplex;
    int32_t tray;              // 0 Auto, 1 Tray, 2 Manual
    uint8_t inputSlotPresent;
    float minWidth;            // points
    float minHeight;
    float maxWidth;
    float maxHeight;
    int32_t shift;             // millimetres, -8..8
};

struct OptionDictEntry {
    char name[16];
    int32_t value;
};

extern const OptionDictEntry paperSizeDic[15];
extern const OptionDictEntry paperTypeDic[11];
extern const OptionDictEntry brightnessLevelDic[11];
extern const OptionDictEntry contrastLevelDic[11];
extern const OptionDictEntry shiftLevelDic[9];

enum PaperSizeCode { kPaperCustom = 0, kPaperLetter = 1, kPaperA4 = 2, kPaperA5 = 3, kPaperA6 = 4,
                     kPaperB6 = 6, kPaperLegal = 9, kPaperIndiaLegal = 12, kPaperCheque = 15 };
enum TrayCode { kTrayAuto = 0, kTrayTray = 1, kTrayManual = 2 };

int getValueWithName(const OptionDictEntry* table, int rowCount, const char* name, int defaultValue);

// Applies one option; unknown keys are ignored, a null value counts as no match.
void updateOption(PrintOptions* options, const char* key, const char* value);
// The correction rules for paper size, type, tray and duplex.
void reviseOptions(PrintOptions* options);

// The PPD's Default* attributes, throughput, custom-size bounds, InputSlot and ZShift.
void applyPpdOptions(PrintOptions* options, ppd_file_t* ppd);
// The job's option text (argument 5 of a CUPS filter).
void applyJobOptions(PrintOptions* options, const char* jobOptionText);
void traceOptions(const PrintOptions& options);

// Opens the PPD named by $PPD and fills the record: PPD, then job options, then
// the correction rules. False (with an ERROR trace) when the PPD cannot be read.
bool parseOptions(PrintOptions* options, const char* jobOptionText);

// Heavy paper cannot feed on small or custom sizes on the 35 and 40 ppm models.
bool heavyPaperRefused(const PrintOptions& options);
