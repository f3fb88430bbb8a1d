pragma Singleton
import QtQuick 2.15
import com.VeKitBridge 1.0
import "../qmlcontrols"

// Status codes, categories, job types and results, and the texts the user sees for them.
QtObject {
    id: st

    enum StatusCategorization { Status_Ready, Status_Sleep, Status_Busy, Status_Updating, Status_Warning, Status_Error, Status_Offline }
    enum JobType { UnknowJob, PrintJob, NormalCopyJob, ScanJob, FaxJob, FaxJob2, ReportJob, Nin1CopyJob, IDCardCopyJob, PreIDCardCopyJob }
    enum ZShellErrorCode { ERR_ACK, ERR_CMD_invalid, ERR_Parameter_invalid, ERR_Do_not_support, ERR_Printer_busy, ERR_Printer_error,
        ERR_Set_parameter_error, ERR_Get_parameter_error, ERR_Printer_is_Sleeping, ERR_Printer_is_in_error, ERR_Password_incorrect,
        ERR_Scanner_operation_NG }
    enum ScannerStatus { STATUS_OK = 0, STATUS_ILLEGALCMD = 1, STATUS_USEWITHOUTLOCK = 2, STATUS_WARMINGUP = 3, STATUS_POWEREDOFF = 4,
        STATUS_COPYNOTLOCKED = 5, STATUS_UNKNOWNPARAMID = 6, STATUS_DATASIZEMISMATCH = 7, STATUS_PARAMINUSE = 8, STATUS_SCANSTOPPED = 9,
        STATUS_OUTOFMEMERY = 10, STATUS_FLASHDNFAIL = 11, STATUS_FAILDNMOTORTABLE = 0x0C, STATUS_INVALIDFLASHADDR = 0x0D,
        STATUS_INVALIDPARAMETERFMT = 0x0E, STATUS_ERROR = 0x0F, STATUS_PELK_OUTOFMEMERY = 0x10, STATUS_INVALIDFLASHDATA = 0x1B,
        STATUS_INCOMPLETEFLASHDATA = 0x2B, STATUS_Error_Error = 100, STATUS_Cancel = 101, STATUS_Error_App = 102,
        STATUS_Error_machine = 103, STATUS_Error_busy = 104, STATUS_Error_lock = 105, STATUS_ADF_empty = 106, STATUS_USB_Reset = 107 }
    // The categories by name inside this file (it cannot import its own module:
    // the singletons of qmlcommon would then depend on one another).
    readonly property var cat: ({ Status_Ready: 0, Status_Sleep: 1, Status_Busy: 2, Status_Updating: 3,
                                  Status_Warning: 4, Status_Error: 5, Status_Offline: 6 })
    // 0xFF and 0xFFFFFFFF have table entries but no names (an enum cannot hold the latter)
    enum StatusCode {
        Ready = 0x0,
        Printing = 0x1,
        PowerSaving = 0x2,
        WarmingUp = 0x3,
        PrintCanceling = 0x4,
        Processing = 0x7,
        CopyScanning = 0x60,
        CopyScanNextPage = 0x61,
        CopyPrinting = 0x62,
        CopyCanceling = 0x63,
        IDCardMode = 0x64,
        DuplexCopyMode = 0x65,
        ScanScanning = 0x6A,
        ScanSending = 0x6B,
        ScanCanceling = 0x6C,
        ScannerBusy = 0x6D,
        TonerEnd1 = 0x7F,
        TonerEnd2 = 0x80,
        TonerNearEnd = 0x81,
        ManualFeedRequired = 0x85,
        OPCNearEnd = 0x86,
        PaperNotReachDuplexEntrySensor = 0xBA,
        DuplexTrayNoFeedJam = 0xBB,
        InitializeJam = 0xBC,
        NofeedJam = 0xBD,
        JamAtRegistStayOn = 0xBE,
        JamAtExitNotReach = 0xBF,
        JamAtExitStayOn = 0xC0,
        CoverOpen = 0xC1,
        PDLMemoryOver = 0xC2,
        NoPaper = 0xC3,
        NoTonerCartridge = 0xC5,
        WasteTonerFull = 0xC6,
        FWUpdate = 0xC7,
        OverHeat = 0xC8,
        TonerMismatch = 0xC9,
        TonerEndTest = 0xCB,
        OPCEnd = 0xCC,
        PolygomotorOnTimeoutError = 0xCD,
        PolygomotorOffTimeoutError = 0xCE,
        PolygomotorLockSignalError = 0xCF,
        BeamSynchronizeError = 0xD1,
        BiasLeak = 0xD2,
        PlateActionError = 0xD3,
        MainmotorError = 0xD4,
        MainFanMotorEorror = 0xD5,
        JoinerThermistorError = 0xD6,
        JoinerReloadError = 0xD7,
        HighTemperatureErrorSoft = 0xD8,
        HighTemperatureErrorHard = 0xD9,
        JoinerFullHeaterError = 0xDA,
        Joiner3timesJamError = 0xDB,
        LowVoltageJoinerReloadError = 0xDC,
        MotorThermistorError = 0xDD,
        FailSafeError = 0xDE,
        CTL_PRREQ_NSignalNoCome = 0xDF,
        SCAN_ADF_CoverOpen = 0xE0,
        SCAN_USB_Disconnect = 0xE1,
        SCAN_USB_Reset = 0xE2,
        SCAN_ADF_PaperJam = 0xE3,
        SCAN_NET_Disconnect = 0xE4,
        ScanMotorError = 0xE5,
        NetWirelessDongleCfgFail = 0xE8,
        SCAN_DRV_CALIB_FAIL = 0xE9,
        ScanDriverCalibrationFail = 0xE9,
        TouchPanelError = 0xEA,
        DMAError = 0xEF,
        UnknownStatus = 0xF0,
        Offline = 0xF1,
        PowerOff = 0xF2,
        HighTemperatureMisreport = 0xF6,
        HighTemperatureStandardError = 0xF7,
        HighTemperature45Error = 0xF8,
        ConsumablesNotRecognized = 0xF9
    }

    // The current printer's status code; DeviceInfo puts its own function here
    // (a reference the other way round would make the two singletons a cycle).
    property var currentPrinterStatusCode: function () { return 0xF1 }

    // Built once, with the translations, telephone number and website of this moment.
    readonly property var statusMapTextJson: makeStatusTable()

    function entry(categorization, mainText, subText, detailText, extra) {
        var e = { categorization: categorization, mainText: mainText, subText: subText, detailText: detailText }
        if (extra) for (var k in extra) e[k] = extra[k]
        return e
    }

    function makeStatusTable() {
        var phone = ZConfig.oemInfo.servicePhoneNumber
        var website = ZConfig.oemInfo.serviceWebsite
        var service = qsTr("ResStr_Please_contact_customer_support__SCxxx") + phone
        var inkService = qsTr("SERVICE_PHONE_NUMBER") + phone
        var offlineEntry = entry(cat.Status_Offline, qsTr("ResStr_Offline"), qsTr("ResStr_Offline_Tips"),
                                 qsTr("ResStr_Offline_USB_GuideInfo") + phone, {
            detailText2: qsTr("ResStr_Offline_Net_GuideInfo") + phone,
            detailText3: qsTr("ResStr_Offline_KasoNet_GuideInfo") + phone,
            detailText4: qsTr("ResStr_Offline_R72Net_GuideInfo") + phone + qsTr("Log_Product_Service_Website") + website
        })
        var t = {}
        t[0] = entry(cat.Status_Ready, qsTr("ResStr_Ready"), "", "")
        t[1] = entry(cat.Status_Busy, qsTr("ResStr_Busy"), "", "")
        t[2] = entry(cat.Status_Sleep, qsTr("ResStr_Sleep"), "", "")
        t[3] = entry(cat.Status_Busy, qsTr("ResStr_WarmingUp"), "", "")
        t[4] = entry(cat.Status_Busy, qsTr("ResStr_Print_Cancelling"), "", "")
        t[7] = entry(cat.Status_Busy, qsTr("ResStr_Processing"), "", "")
        t[96] = entry(cat.Status_Busy, qsTr("ResStr_Copying"), "", "")
        t[98] = entry(cat.Status_Busy, qsTr("ResStr_Copying"), "", "")
        t[99] = entry(cat.Status_Busy, qsTr("ResStr_Copy_Cancelling"), "", "")
        t[100] = entry(cat.Status_Busy, qsTr("ResStr_ID_Card_Mode"), "", "")
        t[101] = entry(cat.Status_Busy, qsTr("ResStr_Duplex_Copy_Mode"), "", "")
        t[106] = entry(cat.Status_Busy, qsTr("ResStr_Scanning"), "", "")
        t[107] = entry(cat.Status_Busy, qsTr("ResStr_Scanning"), "", "")
        t[108] = entry(cat.Status_Busy, qsTr("ResStr_Scan_Cancelling"), "", "")
        t[109] = entry(cat.Status_Busy, qsTr("ResStr_Scanner_Busy"), "", "")
        t[97] = entry(cat.Status_Busy, qsTr("ResStr_Copy_Scan_Next_Page"), qsTr("ResStr_Nin1_Copy_the_reverse"), "", { subText2: qsTr("ResStr_Turn_card_over_to_copy_the_reverse_") })
        t[127] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Toner_End_VORN_Plus"), "", { subText2: qsTr("ResStr_OPC_Toner_End_R72") })
        t[128] = entry(cat.Status_Error, qsTr("ResStr_Ready"), qsTr("ResStr_Toner_End_VORN_Plus"), "", {})
        t[129] = entry(cat.Status_Ready, qsTr("ResStr_Ready"), qsTr("ResStr_Toner_Near_End"), "", { subText2: qsTr("ResStr_OPC_Toner_Near_End_R72") })
        t[134] = entry(cat.Status_Ready, qsTr("ResStr_Ready"), qsTr("ResStr_OPC_Near_End"), "", { subText2: qsTr("ResStr_OPC_Toner_Near_End_R72") })
        t[204] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_OPC_End_VORN_Plus"), qsTr("ResStr_OPC_End_Update"), { subText2: qsTr("ResStr_OPC_Toner_End_R72") })
        t[133] = entry(cat.Status_Busy, qsTr("ResStr_Busy"), qsTr("ResStr_Waiting_2nd_pages_when_print_manual_duplex_job"), "", {})
        t[193] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Cover_Open"), "", {})
        t[195] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("No_Paper"), "", {})
        t[197] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Msg_No_Toner"), "", { subText2: qsTr("ResStr_Msg_No_Toner_R72") })
        t[198] = entry(cat.Status_Ready, qsTr("ResStr_Ready"), qsTr("ResStr_Toner_End_VORN_Plus"), "", {})
        t[199] = entry(cat.Status_Updating, qsTr("ResStr_FW_Updating"), qsTr("ResStr_FW_Update_Wait"), "", {})
        t[200] = entry(cat.Status_Busy, qsTr("ResStr_Printer_Busy"), qsTr("ResStr_Overheat"), "", {})
        t[201] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Msg_Toner_Mismatch"), "", { subText2: qsTr("ResStr_Msg_Toner_Mismatch_R72") })
        t[203] = entry(cat.Status_Error, qsTr("ResStr_Ready"), qsTr("ResStr_Toner_End_VORN_Plus"), "", {})
        t[224] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_ADF_Cover_Open"), "", {})
        t[225] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_USB_write_failed_during_scan_job_cancelling"), "", {})
        t[227] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("Auto Document Feeder is jammed"), "", {})
        t[228] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_NET_write_failed_during_scan_job_cancelling"), "", {})
        t[249] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("The consumables cannot be recognized."), "", {})
        t[186] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Paper_Jam_Duplex_Entry_Sensor"), qsTr("ResStr_Entry_Paper_Jam_Help"), {})
        t[187] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Paper_Jam_Duplex_Nofeed"), qsTr("ResStr_Paper_Jam_Duplex_Help"), {})
        t[188] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Paper_Jam__Paper_Remained"), qsTr("ResStr_Entry_Paper_Jam_Help"), {})
        t[189] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Paper_Jam__Nofeed"), "", { subText_SFP_R72: qsTr("ResStr_Paper_Jam_Nofeed_In_R72_SFP") })
        t[190] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Paper_Jam__Regist"), qsTr("ResStr_Paper_Jam_Regist_Help"), {})
        t[191] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Paper_Jam__Exit_NotReach"), qsTr("ResStr_Entry_Paper_Jam_Help"), {})
        t[192] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Paper_Jam__Exit"), qsTr("ResStr_Entry_Paper_Jam_Help"), {})
        t[194] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_PDL_Memory_Overflow"), service)
        t[205] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Polygon_Motor_on_timeout_error"), service)
        t[206] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Polygon_Motor_off_timeout_error"), service)
        t[207] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Polygon_Motor_lock_signal_error"), service)
        t[209] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Beam_synchronize_error"), service)
        t[210] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Bias_leak"), service)
        t[211] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_plate_action_error"), service)
        t[212] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Main_Motor_error"), service)
        t[213] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Fan_Motor_error"), service)
        t[214] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Fuser_thermistor_error"), service)
        t[215] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Fuser_reload_error"), service)
        t[216] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_High_temperature_soft_check_error"), service)
        t[217] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_High_temperature_hard_check_error"), service)
        t[218] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Fuser_full_heater_error"), service)
        t[219] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Fuser_3times_jam_error"), service)
        t[220] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Low_voltage_fuser_reload_error"), service)
        t[221] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Machine_thermistor_error"), service)
        t[222] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Print_timeout"), service)
        t[223] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Print_request_signal_doesnt_come"), service)
        t[229] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Scanner_not_found_home_position"), service)
        t[232] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Wireless_Dongle_Config_Fail"), service)
        t[233] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Scan_Calibration_Error"), service)
        t[234] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_Touch_Panel_Error"), service)
        t[239] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_DMA_Error"), service)
        t[246] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("The fuser high temperature elect error is misreport"), service)
        t[247] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("The fuser temperature rise is fail to reach the standard"), service)
        t[248] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("The fuser temperature is not up to 45 degrees"), service)
        t[240] = offlineEntry
        t[241] = offlineEntry
        t[242] = offlineEntry
        t[255] = offlineEntry
        t[4294967295] = offlineEntry
        t[4096] = entry(cat.Status_Ready, qsTr("ResStr_Ready"), "", "")
        t[4097] = entry(cat.Status_Busy, qsTr("ResStr_Init"), "", "")
        t[4098] = entry(cat.Status_Sleep, qsTr("ResStr_Sleep"), "", "")
        t[4099] = entry(cat.Status_Busy, qsTr("ResStr_Copying"), "", "")
        t[4100] = entry(cat.Status_Busy, qsTr("ResStr_Printing"), "", "")
        t[4101] = entry(cat.Status_Busy, qsTr("ResStr_Scanning"), "", "")
        t[4102] = entry(cat.Status_Busy, qsTr("ResStr_Calibrating"), "", "")
        t[4103] = entry(cat.Status_Busy, qsTr("ResStr_Cleaning"), "", "")
        t[4104] = entry(cat.Status_Busy, qsTr("ResStr_Processing"), "", "")
        t[24837] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_PaperSizeMismatch"), qsTr("PaperSizeMismatch_Please_Restart"))
        t[24848] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_PaperJam"), qsTr("PaperJam_Please_Clean_Restart"))
        t[24850] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_PaperFetchFail"), qsTr("PaperFetchFail_PutPaper_Restart"))
        t[24864] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_FontCoverOpen"), "")
        t[24865] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_CarrierStallOnHome"), inkService)
        t[24881] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_KPrintheadMismatch"), "")
        t[24882] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_ColorPrintheadMismatch"), "")
        t[24889] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_BlackPrintheadCircuitFault"), inkService)
        t[24896] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_ColorPrintheadCircuitFault"), inkService)
        t[24897] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_VLPrintheadCircuitFault"), inkService)
        t[24899] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_KPrintheadFault"), inkService)
        t[24900] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_ColorPrintheadFault"), inkService)
        t[24914] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_KPrintheadNotDetected"), "")
        t[24915] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_ColorPrintheadNotDetected"), "")
        t[24944] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_KPrintheadAbnormalyRecognition"), "")
        t[24945] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_ColorPrintheadAbnormalyRecognition"), "")
        t[25104] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_PaperJam"), qsTr("PaperJam_CleanPaper_Restart"))
        t[25105] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_PaperJam"), qsTr("PaperJam_CleanPaper_Restart"))
        t[25168] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_KInkEmpty"), "")
        t[25172] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_CInkEmpty"), "")
        t[25173] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_MInkEmpty"), "")
        t[25174] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_YInkEmpty"), "")
        t[4618] = entry(cat.Status_Warning, qsTr("ResStr_Error"), qsTr("ResStr_PrinterLifeEnd"), "")
        t[25600] = entry(cat.Status_Ready, qsTr("ResStr_Ready"), qsTr("ResStr_ChooseLanguageAtFirst"), "")
        t[25601] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_CalibrateAtFirst"), "")
        t[25602] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_CalibrateAtFirst"), "")
        t[28676] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_CalibrationMotorReturnHomeFail"), "")
        t[29184] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_ScannerHomeDetectionFail"), inkService)
        t[29185] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_ScannerMotorError"), inkService)
        t[29186] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_ScannerCalibrationFail"), inkService)
        t[29187] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_ScannerModuleCommunicationFail"), inkService)
        t[29188] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_ScannerSystemProgramError"), inkService)
        t[29189] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_CalibrationFail"), qsTr("CalibrationFail_Restart"))
        t[29190] = entry(cat.Status_Error, qsTr("ResStr_Error"), qsTr("ResStr_CalibrationFail"), qsTr("CalibrationFail_Restart"))
        return t
    }

    // The entry of a status code, or undefined. A negative code is the unsigned one
    // (-1 is 0xFFFFFFFF); a code that is not an integer has none.
    function entryOf(statusCode) {
        var n = statusCode
        if (typeof n === "string" && /^-?[0-9]+$/.test(n)) n = Number(n)
        if (typeof n !== "number" || !isFinite(n) || Math.floor(n) !== n) return undefined
        if (n < 0 && n >= -0x80000000) n = n + 0x100000000
        var e = statusMapTextJson[n]
        return e
    }

    function getStatusCategorization(statusCode) {
        var e = entryOf(statusCode)
        return e ? e.categorization : cat.Status_Offline
    }
    function getStatusTextMsg(statusCode) {
        var e = entryOf(statusCode)
        return e ? e.mainText : ""
    }
    function getStatusShortTextMsg(statusCode, job, isSFP_R72, isR72_Printer) {
        var e = entryOf(statusCode)
        if (!e) return ""
        var code = statusCode < 0 ? statusCode + 0x100000000 : Number(statusCode)
        if (code === 0x61 && job === 8) return e.subText2
        if (code === 0xBD && isSFP_R72 === true) return e.subText_SFP_R72
        if (isR72_Printer === true && [0x7F, 0x81, 0x86, 0xC5, 0xC9, 0xCC].indexOf(code) >= 0) return e.subText2
        return e.subText
    }
    function isKasoModel(deviceModel) {
        var m = String(deviceModel)
        return m.indexOf("Zelmar KC61") >= 0 || m.indexOf("Zelmar KC62") >= 0 || m.indexOf("Zelmar KS61") >= 0
    }
    function getStatusDetailTextMsg(statusCode, connectionType, deviceModel) {
        var e = entryOf(statusCode)
        if (!e || !e.detailText) return ""
        if (e.categorization === cat.Status_Offline) {
            if (connectionType === 0) return e.detailText
            if (isKasoModel(deviceModel)) return e.detailText3
            if (VeKitBridge.isBelongsToR72Series(String(deviceModel))) return e.detailText4
            return e.detailText2
        }
        var code = statusCode < 0 ? statusCode + 0x100000000 : Number(statusCode)
        if (code === 0xCC && VeKitBridge.isBelongsToR72Series(String(deviceModel))) return ""
        return e.detailText + qsTr("(Error_Code:%1)").arg(numberToHex(code))
    }
    function numberToHex(number) {
        var h = (Number(number) >>> 0).toString(16).toUpperCase()
        if (h.length < 2) h = "0" + h
        return "0x" + h
    }
    function getStatusOnlineOfflineString(statusCategorization) {
        return statusCategorization === cat.Status_Offline ? qsTr("ResStr_Offline") : qsTr("ResStr_Online")
    }
    function isScannerWork(statusCode) {
        var c = getStatusCategorization(statusCode)
        if (c === cat.Status_Ready || c === cat.Status_Sleep) return true
        if (c === cat.Status_Warning || c === cat.Status_Error)
            return [0x7F, 0xC6, 0xCC, 0xC5, 0xC9, 0xF9, 0xCB].indexOf(Number(statusCode)) >= 0
        return false
    }
    function getZShellErrorString(errorCode) {
        if (errorCode === 0) return ""
        if (errorCode === 3) return qsTr("ResStr_Unsupported")
        if (errorCode === 4) return qsTr("ResStr_The_machine_is_busy__please_try_later_")
        return qsTr("ResStr_Operation_can_not_be_carried_out_due_to_machine_malfunction_")
    }
    function getScannerErrorString(errorCode, modelName) {
        switch (errorCode) {
        case 104: return qsTr("ResStr_The_machine_is_busy__please_try_later_")
        case 10:
            return qsTr("ResStr_Operation_cannot_be_carried_out_due_to_insufficient_memory_or_hard_disk_space_Please_try_again_after_freeing_memory_or_hard_disk_space_")
        case 106: return qsTr("Auto Document Feeder is empty")
        case 103:
            if (currentPrinterStatusCode() === 0x7F && VeKitBridge.isBelongsToR72Series(String(modelName)))
                return qsTr("The device memory is occupied by print jobs and cannot be scanned.")
            return qsTr("ResStr_Operation_can_not_be_carried_out_due_to_machine_malfunction_")
        case 16:
            return qsTr("The disk space of the scan save path is insufficient. Please change the save path!")
        case 101: return qsTr("Scan_Cancel")
        }
        return qsTr("ResStr_ScanFail")
    }
}
