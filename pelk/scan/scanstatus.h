#pragma once
// Results of a scan and of each scanned page: the device's own status codes
// passed through, and the host's codes from 100 up.
enum ScannerStatus {
    STATUS_OK = 0,
    STATUS_ILLEGALCMD = 1,
    STATUS_USEWITHOUTLOCK = 2,
    STATUS_WARMINGUP = 3,
    STATUS_POWEREDOFF = 4,
    STATUS_COPYNOTLOCKED = 5,
    STATUS_UNKNOWNPARAMID = 6,
    STATUS_DATASIZEMISMATCH = 7,
    STATUS_PARAMINUSE = 8,
    STATUS_SCANSTOPPED = 9,
    STATUS_OUTOFMEMERY = 10,
    STATUS_FLASHDNFAIL = 11,
    STATUS_FAILDNMOTORTABLE = 0x0C,
    STATUS_INVALIDFLASHADDR = 0x0D,
    STATUS_INVALIDPARAMETERFMT = 0x0E,
    STATUS_ERROR = 0x0F,
    STATUS_PELK_OUTOFMEMERY = 0x10,
    STATUS_INVALIDFLASHDATA = 0x1B,
    STATUS_INCOMPLETEFLASHDATA = 0x2B,
    STATUS_Error_Error = 100,
    STATUS_Cancel = 101,
    STATUS_Error_App = 102,
    STATUS_Error_machine = 103,
    STATUS_Error_busy = 104,
    STATUS_Error_lock = 105,
    STATUS_ADF_empty = 106,
    STATUS_USB_Reset = 107,
};

// Feeder states in byte 2 of a status frame.
constexpr int kFeederEmpty = 0;
constexpr int kFeederPaper = 1;
constexpr int kFeederCoverOpen = 14;
constexpr int kFeederJam = 15;
