#pragma once
// The status and scan records the bridge passes around, from their own areas.
#include "scan/scannerapp.h"
#include "scan/scansettings.h"
#include "status/printerstatus.h"
#include "status/statusreader.h"
