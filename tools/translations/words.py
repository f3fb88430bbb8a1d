#!/usr/bin/env python3
"""Fills the two catalogues after lupdate: English and Chinese words of every source text.

    lupdate -locations none pelk/qml/qmlcontrols pelk/qml/qmlcommon pelk/qml/qmlui \
        -ts pelk/qml/translations/pelk_en.ts pelk/qml/translations/pelk_zh_CN.ts
    python3 tools/translations/words.py     # fails listing any text left unworded
    python3 tools/translations/words.py --check   # (a test) nothing missing, nothing unworded
"""
import os, sys
import xml.etree.ElementTree as ET

HOTLINE_EN = "Please shut down the printer and restart it.\nIf the error persists, please call the customer service hotline: "
JAM_EN = ("Open the upper cover and close it again: the printer discharges the paper by itself.\n"
          "If that fails, remove the paper by hand from behind the consumables or the back door, then printing resumes.")
# source: (English, Chinese); English None = the source text itself
W = {
 # search-and-add pages
 "Installing driver": (None, "正在安装驱动"),
 "Added device failed!": (None, "添加设备失败！"), "Searching for printers...": (None, "正在搜索打印机..."),
 "No printer found": (None, "未找到打印机"), "Found printers": (None, "已找到打印机"),
 "Together displaying IPv6 spare devices": (None, "同时显示 IPv6 备用设备"),
 "Currently only searched for IPv6 devices": (None, "当前仅搜索到 IPv6 设备"),
 "IPv4:": (None, "IPv4："), "IPv6:": (None, "IPv6："), "Add": (None, "添加"), "Refresh": (None, "刷新"),
 "Check these items to help locate your printer": (None, "请检查以下各项以帮助找到打印机"),
 "Ensure the printer is powered on and turned on.": (None, "确保打印机已通电并开机。"),
 "If the printer is already connected to the network, please make sure that the computer and the printer are on the same network.":
     (None, "如果打印机已连接网络，请确保电脑和打印机处于同一网络中。"),
 "After preparation, <b>click on the refresh button in the upper right corner</b>, search again, and the application will guide you through the subsequent steps to find the printer. If the issue persists, try adding the printer using the IP address.":
     (None, "准备就绪后，<b>点击右上角的刷新按钮</b>重新搜索，应用程序将引导您完成后续步骤找到打印机。如果问题仍然存在，请尝试通过 IP 地址添加打印机。"),
 "Add device with IP address": (None, "通过 IP 地址添加设备"),
 "The network printer already exists!": (None, "该网络打印机已存在！"),
 "In get printer information": (None, "正在获取打印机信息"), "Next": (None, "下一步"),
 "NO_FOUND_PRINTER": ("No printer found on the network, please confirm:", "网络中未找到打印机，请确认："),
 "PRINTER_ON\nCOMPUTER_WI-FI_ON\nCHECK_IP\nCHECK_NETWORK\n":
     ("· The printer is turned on. \n· The computer's WI-FI is turned on.\n· The printer IP address is filled in correctly. \n"
      "· Ensure that the printer and computer are connected to the same WI-FI network, and that the first two digits of the IP address are the same.",
      "· 打印机已开机。\n· 电脑的 WI-FI 已打开。\n· 打印机 IP 地址填写正确。\n· 确保打印机和电脑连接在同一 WI-FI 网络中，且 IP 地址的前两位相同。"),
 "PRINTER_ON\nCOMPUTER_WI-FI_OR_NET_ON\nCHECK_IP\nCHECK_NET\n":
     ("· The printer is turned on. \n· The computer's WI-FI is turned on, or the computer is connected to network. \n"
      "· The printer IP address is filled in correctly. \n"
      "· Ensure that the printer and computer are connected to the same network, and that the first two segments of the IP address match.",
      "· 打印机已开机。\n· 电脑的 WI-FI 已打开，或电脑已连接网络。\n· 打印机 IP 地址填写正确。\n· 确保打印机和电脑连接在同一网络中，且 IP 地址的前两段相同。"),
 "NO_SUPPORT_DEVICE": ("This device model is not supported, please check and operate again.", "不支持该设备型号，请检查后重新操作。"),
 "IP_ADD_DEVICE": ("Add device with IP address", "通过 IP 地址添加设备"),
 "Printer's IP Address": (None, "打印机 IP 地址"),
 "Choose how to add a printer": (None, "选择添加打印机的方式"),
 "Is the printer connected to the network?": (None, "打印机是否已连接网络？"),
 "Yes. The printer is connected to the network": (None, "是。打印机已连接网络"),
 "No. The printer has not been connected to the network or wants to reconnect to the network":
     (None, "否。打印机尚未连接网络，或需要重新连接网络"),
 "Only use USB to connect the computer and printer": (None, "仅使用 USB 连接电脑和打印机"),
 "Added": (None, "已添加"), "Start using": (None, "开始使用"), "Configure Wi-Fi": (None, "配置 Wi-Fi"),
 "How to get IP Address of printer?": (None, "如何获取打印机的 IP 地址？"),
 "Print the information page using the printer, and look for the network information section on the information page.":
     (None, "请用打印机打印信息页，并在信息页上查找网络信息部分。"),
 # status words
 "ResStr_Ready": ("Ready", "就绪"), "ResStr_Busy": ("Busy", "忙碌"), "ResStr_Sleep": ("Sleep", "睡眠"),
 "ResStr_WarmingUp": ("WarmingUp", "预热中"), "ResStr_Print_Cancelling": ("Print Cancelling", "正在取消打印"),
 "ResStr_Processing": ("Processing", "处理中"), "ResStr_Copying": ("Copying", "复印中"),
 "ResStr_Copy_Cancelling": ("Copy Cancelling", "正在取消复印"), "ResStr_ID_Card_Mode": ("ID Card Mode", "身份证复印模式"),
 "ResStr_Duplex_Copy_Mode": ("Duplex Copy Mode", "双面复印模式"), "ResStr_Scanning": ("Scanning", "扫描中"),
 "ResStr_Scan_Cancelling": ("Scan Cancelling", "正在取消扫描"), "ResStr_Scanner_Busy": ("Scanner Busy", "扫描仪忙碌"),
 "ResStr_Error": ("Error", "错误"), "ResStr_Copy_Scan_Next_Page": ("Copy wait", "等待复印"),
 "ResStr_Nin1_Copy_the_reverse": ("Placing the next page of the original, Close the cover and press the printer start key.", "请放入原稿的下一页，合上盖板后按打印机的开始键。"),
 "ResStr_Turn_card_over_to_copy_the_reverse_": ("Turn the ID card over and put it in place, Close the cover and press the printer start key.", "请将身份证翻面放好，合上盖板后按打印机的开始键。"),
 "ResStr_Toner_End_VORN_Plus": ("Toner End, Please replace a new toner cartridge.", "粉盒耗尽，请更换新的粉盒。"),
 "ResStr_OPC_Toner_End_R72": ("The toner box is exhausted, please replace a new toner cartridge.", "粉盒已用尽，请更换新的粉盒。"),
 "ResStr_Toner_Near_End": ("Toner Near End, please replace it promptly.", "粉盒即将耗尽，请及时更换。"),
 "ResStr_OPC_Toner_Near_End_R72": ("The toner box is about to run out, please replace it promptly.", "粉盒即将用尽，请及时更换。"),
 "ResStr_OPC_Near_End": ("OPC Near End, please replace it promptly.", "硒鼓即将到达寿命，请及时更换。"),
 "ResStr_OPC_End_VORN_Plus": ("OPC End", "硒鼓寿命已尽"),
 "ResStr_OPC_End_Update": ("Please replace the photosensitive drum, then press the drum reset button on the settings page.", "请更换感光鼓，然后在设置页面按下硒鼓重置按钮。"),
 "ResStr_Waiting_2nd_pages_when_print_manual_duplex_job": ("Waiting 2nd pages when print manual duplex job", "手动双面打印，等待放入第二面纸张"),
 "ResStr_Cover_Open": ("Cover or Back door Open", "前盖或后门未关闭"), "No_Paper": ("No Paper", "缺纸"),
 "ResStr_Msg_No_Toner": ("No toner installed, please continue using it after installation.", "未安装粉盒，请安装后继续使用。"),
 "ResStr_Msg_No_Toner_R72": ("No toner installed, please continue using it after installation.", "未检测到粉盒，请安装后继续使用。"),
 "ResStr_FW_Updating": ("FW Updating", "固件升级中"),
 "ResStr_FW_Update_Wait": ("Firmware upgrade takes about 5 minutes, please do not turn off the printer", "固件升级约需5分钟，请勿关闭打印机"),
 "ResStr_Printer_Busy": ("Printer Busy", "打印机忙碌"), "ResStr_Overheat": ("Cooling in progress, please try again later.", "正在冷却，请稍后再试。"),
 "ResStr_Msg_Toner_Mismatch": ("Toner mismatch, please install the correct model toner.", "粉盒不匹配，请安装正确型号的粉盒。"),
 "ResStr_Msg_Toner_Mismatch_R72": ("Toner mismatch, please install the correct model toner.", "粉盒型号不符，请安装正确型号的粉盒。"),
 "ResStr_ADF_Cover_Open": ("Auto Document Feeder's cover is open, please close it.", "自动进稿器盖板已打开，请关闭。"),
 "ResStr_USB_write_failed_during_scan_job_cancelling": ("Scanning failed, please check the USB cable connection and try again.", "扫描失败，请检查USB线连接后重试。"),
 "Auto Document Feeder is jammed": (None, "自动进稿器卡纸"),
 "ResStr_NET_write_failed_during_scan_job_cancelling": ("Scan failed, please check your wireless network connection and try again.", "扫描失败，请检查无线网络连接后重试。"),
 "The consumables cannot be recognized.": (None, "无法识别耗材。"),
 "ResStr_Paper_Jam_Duplex_Entry_Sensor": ("Paper Jam: duplex entry sensor", "卡纸：双面入口传感器"),
 "ResStr_Paper_Jam_Duplex_Nofeed": ("Paper Jam: Duplex Nofeed", "卡纸：双面单元未进纸"),
 "ResStr_Paper_Jam__Paper_Remained": ("Paper Jam: Paper Remained", "卡纸：机内有残留纸张"),
 "ResStr_Paper_Jam__Nofeed": ("No feed, please add paper and lightly press the start button to continue printing.", "未进纸，请添加纸张后轻按开始键继续打印。"),
 "ResStr_Paper_Jam_Nofeed_In_R72_SFP": ("No feed, please add paper and press the OK button to continue printing.", "未进纸，请添加纸张后按确定键继续打印。"),
 "ResStr_Paper_Jam__Regist": ("Paper Jam: Regist", "卡纸：对位处"), "ResStr_Paper_Jam__Exit_NotReach": ("Paper Jam: Inner", "卡纸：机器内部"),
 "ResStr_Paper_Jam__Exit": ("Paper Jam: Exit", "卡纸：出纸口"),
 "ResStr_Entry_Paper_Jam_Help": (JAM_EN, "打开上盖再合上，打印机会自动排出纸张。\n若仍未排出，请从耗材后方或后门手动取出纸张，之后打印将继续。"),
 "ResStr_Paper_Jam_Duplex_Help": ("Open the upper cover and close it again: the printer discharges the paper by itself.\nIf that fails, pull out the paper box, open the duplex unit cover and remove the paper by hand, then printing resumes.",
                                  "打开上盖再合上，打印机会自动排出纸张。\n若仍未排出，请拉出纸盒、打开双面单元盖板手动取出纸张，之后打印将继续。"),
 "ResStr_Paper_Jam_Regist_Help": ("Open the upper cover and close it again: the printer discharges the paper by itself.\nIf that fails, take out the consumables and remove the paper behind them by hand, then printing resumes.",
                                  "打开上盖再合上，打印机会自动排出纸张。\n若仍未排出，请取出耗材，从其后方手动取出纸张，之后打印将继续。"),
 "ResStr_PDL_Memory_Overflow": ("PDL Memory Overflow", "PDL内存溢出"),
 "ResStr_Polygon_Motor_on_timeout_error": ("Polygon Motor on timeout error", "多面镜电机启动超时错误"),
 "ResStr_Polygon_Motor_off_timeout_error": ("Polygon Motor off timeout error", "多面镜电机停止超时错误"),
 "ResStr_Polygon_Motor_lock_signal_error": ("Polygon Motor lock signal error", "多面镜电机锁定信号错误"),
 "ResStr_Beam_synchronize_error": ("Beam synchronize error", "光束同步错误"), "ResStr_Bias_leak": ("Bias leak", "偏压泄漏"),
 "ResStr_plate_action_error": ("Plate action error", "托板动作错误"), "ResStr_Main_Motor_error": ("Main Motor error", "主电机错误"),
 "ResStr_Fan_Motor_error": ("Fan Motor error", "风扇电机错误"), "ResStr_Fuser_thermistor_error": ("Fuser thermistor error", "定影热敏电阻错误"),
 "ResStr_Fuser_reload_error": ("Fuser reload error", "定影重新加热错误"),
 "ResStr_High_temperature_soft_check_error": ("High temperature soft check error", "高温软件检测错误"),
 "ResStr_High_temperature_hard_check_error": ("High temperature hard check error", "高温硬件检测错误"),
 "ResStr_Fuser_full_heater_error": ("Fuser full heater error", "定影加热器全开错误"), "ResStr_Fuser_3times_jam_error": ("Fuser 3times jam error", "定影连续三次卡纸错误"),
 "ResStr_Low_voltage_fuser_reload_error": ("Low voltage fuser reload error", "低电压定影重新加热错误"),
 "ResStr_Machine_thermistor_error": ("Machine thermistor error", "机器热敏电阻错误"), "ResStr_Print_timeout": ("Print Timeout!", "打印超时！"),
 "ResStr_Print_request_signal_doesnt_come": ("Print request signal doesn't come", "未收到打印请求信号"),
 "ResStr_Scanner_not_found_home_position": ("Scanner not found home position", "扫描仪找不到原位"),
 "ResStr_Wireless_Dongle_Config_Fail": ("Wireless Dongle Config Fail", "无线模块配置失败"),
 "ResStr_Scan_Calibration_Error": ("Scan Calibration Error", "扫描校准错误"), "ResStr_Touch_Panel_Error": ("Touch Panel Error", "触摸屏错误"),
 "ResStr_DMA_Error": ("DMA Error", "DMA错误"),
 "The fuser high temperature elect error is misreport": (None, "定影高温电气错误误报"),
 "The fuser temperature rise is fail to reach the standard": (None, "定影温度上升未达标准"),
 "The fuser temperature is not up to 45 degrees": ("The fuser temperature is not up to 45℃", "定影温度未达到45℃"),
 "ResStr_Please_contact_customer_support__SCxxx": (HOTLINE_EN, "请关闭打印机并重新启动。\n若错误仍然存在，请拨打客服热线："),
 "ResStr_Offline": ("Offline", "离线"), "ResStr_Online": ("Online", "在线"), "ResStr_Offline_Tips": ("Device is offline", "设备已离线"),
 "ResStr_Offline_USB_GuideInfo": ("Please check that the printer is powered on and that the USB cable is firmly connected at both ends.\nTry another USB port, then another computer.\nIf the printer is still offline, please call customer service: ",
                                  "请确认打印机已开机，USB线两端均已插好。\n请换一个USB接口，再换一台电脑试试。\n若打印机仍然离线，请联系客服："),
 "ResStr_Offline_Net_GuideInfo": ("Please check the power of the printer and of the Wi-Fi router.\nPrint the help information page from the printer's panel and compare its network name with the computer's.\nCheck the printer's Wi-Fi light: delete and add the device again, or reset the device network on the add-printer page; or connect with a USB cable.\nIf the printer is still offline, please call customer service: ",
                                  "请检查打印机和无线路由器的电源。\n从打印机面板打印帮助信息页，核对其网络名称与电脑所连网络是否一致。\n查看打印机Wi-Fi指示灯：删除后重新添加设备，或在添加打印机页面重置设备网络；也可改用USB线连接。\n若打印机仍然离线，请联系客服："),
 "ResStr_Offline_KasoNet_GuideInfo": ("Please check the power of the printer and of the Wi-Fi router.\nPrint the help information page from the printer's panel and compare its network name with the computer's.\nCheck the printer's Wi-Fi light: delete and add the device again, or reset the device network on the add-printer page; or connect with a USB cable.\nIf the printer is still offline, please call customer service: ",
                                      "请检查喷墨打印机和无线路由器的电源。\n在打印机面板上长按信息键打印网络配置页，核对网络名称与电脑所连网络是否一致。\n若Wi-Fi指示灯闪烁，请在添加打印机页面重新配网；也可改用USB线连接。\n若打印机仍然离线，请联系客服："),
 "ResStr_Offline_R72Net_GuideInfo": ("Print the report page from the printer's panel and check the wired and wireless network on it.\nReset the Wi-Fi from the panel, or plug the network cable in again; or connect with a USB cable.\nIf the printer is still offline, please call customer service: ",
                                     "从打印机面板打印报告页，检查其中的有线和无线网络信息。\n在面板上重置Wi-Fi，或重新插拔网线；也可改用USB线连接。\n若打印机仍然离线，请联系客服："),
 "Log_Product_Service_Website": ("; Or log in to the product service website: ", "；或登录产品服务网站："),
 "SERVICE_PHONE_NUMBER": ("Customer service phone number: ", "客服电话："),
 "(Error_Code:%1)": (None, "（错误代码：%1）"),
 # inkjet
 "ResStr_Init": ("Initializing", "初始化中"), "ResStr_Printing": ("Printing", "打印中"), "ResStr_Calibrating": ("Calibrating", "校准中"),
 "ResStr_Cleaning": ("Cleaning", "清洗中"),
 "ResStr_PaperSizeMismatch": ("Paper size mismatch.", "纸张尺寸不匹配。"),
 "PaperSizeMismatch_Please_Restart": ("Please load paper of the size the job needs, then restart the printer.", "请放入与任务相符尺寸的纸张，然后重启打印机。"),
 "ResStr_PaperJam": ("Paper jam.", "卡纸。"),
 "PaperJam_Please_Clean_Restart": ("Please remove the jammed paper, then restart the printer.", "请清除卡住的纸张，然后重启打印机。"),
 "ResStr_PaperFetchFail": ("Paper could not be fed.", "取纸失败。"),
 "PaperFetchFail_PutPaper_Restart": ("Please load the paper again, then restart the printer.", "请重新放好纸张，然后重启打印机。"),
 "ResStr_FontCoverOpen": ("The front cover is open.", "前盖已打开。"),
 "ResStr_CarrierStallOnHome": ("The print head carrier is stuck at its home position.", "墨车卡在原位。"),
 "ResStr_KPrintheadMismatch": ("The black print head does not match.", "黑色打印头不匹配。"),
 "ResStr_ColorPrintheadMismatch": ("The colour print head does not match.", "彩色打印头不匹配。"),
 "ResStr_BlackPrintheadCircuitFault": ("Black print head over-current.", "黑色打印头过流。"),
 "ResStr_ColorPrintheadCircuitFault": ("Colour print head over-current.", "彩色打印头过流。"),
 "ResStr_VLPrintheadCircuitFault": ("Voltage fault of both print heads.", "两个打印头电压故障。"),
 "ResStr_KPrintheadFault": ("Black print head fault.", "黑色打印头故障。"), "ResStr_ColorPrintheadFault": ("Colour print head fault.", "彩色打印头故障。"),
 "ResStr_KPrintheadNotDetected": ("No black print head detected.", "未检测到黑色打印头。"),
 "ResStr_ColorPrintheadNotDetected": ("No colour print head detected.", "未检测到彩色打印头。"),
 "ResStr_KPrintheadAbnormalyRecognition": ("The black print head is not recognised.", "无法识别黑色打印头。"),
 "ResStr_ColorPrintheadAbnormalyRecognition": ("The colour print head is not recognised.", "无法识别彩色打印头。"),
 "PaperJam_CleanPaper_Restart": ("Please remove all paper from the paper path, then restart the printer.", "请清除纸路中的全部纸张，然后重启打印机。"),
 "ResStr_KInkEmpty": ("Black ink is empty.", "黑色墨水已用尽。"), "ResStr_CInkEmpty": ("Cyan ink is empty.", "青色墨水已用尽。"),
 "ResStr_MInkEmpty": ("Magenta ink is empty.", "品红色墨水已用尽。"), "ResStr_YInkEmpty": ("Yellow ink is empty.", "黄色墨水已用尽。"),
 "ResStr_PrinterLifeEnd": ("The printer has reached the end of its life.", "打印机已达到使用寿命。"),
 "ResStr_ChooseLanguageAtFirst": ("Please choose the language on the printer first.", "请先在打印机上选择语言。"),
 "ResStr_CalibrateAtFirst": ("Please calibrate the print head first.", "请先校准打印头。"),
 "ResStr_CalibrationMotorReturnHomeFail": ("The calibration motor did not return home.", "校准电机未能回到原位。"),
 "ResStr_ScannerHomeDetectionFail": ("Scanner home position not detected.", "扫描仪原位检测失败。"),
 "ResStr_ScannerMotorError": ("Scanner motor error.", "扫描仪电机错误。"),
 "ResStr_ScannerCalibrationFail": ("Scanner calibration failed.", "扫描仪校准失败。"),
 "ResStr_ScannerModuleCommunicationFail": ("Scanner module communication failed.", "扫描模块通信失败。"),
 "ResStr_ScannerSystemProgramError": ("Scanner system program error.", "扫描仪系统程序错误。"),
 "ResStr_CalibrationFail": ("Calibration failed.", "校准失败。"),
 "CalibrationFail_Restart": ("Please restart the printer and calibrate again.", "请重启打印机后重新校准。"),
 # results
 "ResStr_Unsupported": ("The function is unsupported", "不支持该功能"),
 "ResStr_The_machine_is_busy__please_try_later_": ("The machine is busy, please try again later.", "机器忙碌，请稍后再试。"),
 "ResStr_Operation_can_not_be_carried_out_due_to_machine_malfunction_": ("A malfunction occurred. The operation cannot be completed.", "机器发生故障，无法完成操作。"),
 "ResStr_Operation_cannot_be_carried_out_due_to_insufficient_memory_or_hard_disk_space_Please_try_again_after_freeing_memory_or_hard_disk_space_":
     ("There is insufficient memory or disk space to complete the operation. Please free up some memory or disk space, then try again.", "内存或磁盘空间不足，无法完成操作。请释放部分内存或磁盘空间后重试。"),
 "Auto Document Feeder is empty": ("Auto Document Feeder is empty.", "自动进稿器中没有原稿。"),
 "The device memory is occupied by print jobs and cannot be scanned.": (None, "设备内存被打印任务占用，无法扫描。"),
 "The disk space of the scan save path is insufficient. Please change the save path!": ("Insufficient disk space. Please change the save path and try again!", "扫描保存路径的磁盘空间不足，请更换保存路径后重试！"),
 "Scan_Cancel": ("Scan Cancel", "扫描已取消"), "ResStr_ScanFail": ("Fail to scan!", "扫描失败！"),
 # brand, controls
 "Zelmar Page": (None, "泽马页"), "Zelmar Print": (None, "泽马打印"), "DO Vadar": (None, "道瓦达"),
 "OK": (None, "确定"), "Save": (None, "保存"), "Yes": (None, "是"), "No": (None, "否"), "Cancel": (None, "取消"),
 "Relogin": (None, "重新登录"), "Close": (None, "关闭"), "Got it": (None, "知道了"), "Tip": (None, "提示"), "Warning": (None, "警告"),
 "Error": (None, "错误"), "Confirm": (None, "确认"), "Input password": (None, "请输入密码"), "All files (*)": (None, "所有文件 (*)"),
 "Choose Save File": (None, "选择保存文件"), "Choose File": (None, "选择文件"), "OpenVideo": ("Unboxing video", "开箱视频"),
 "ConnectVideo": ("Connection video", "连接视频"), "QuickGuide": ("Quick guide", "快速指南"), "UserManual": ("User manual", "用户手册"),
 # main window, list, settings
 "All Devices": (None, "所有设备"), "Add Device": (None, "添加设备"), "Help Center": (None, "帮助中心"), "App Setting": (None, "应用设置"),
 "Find New": ("New version found", "发现新版本"), "Show Application": (None, "显示主界面"), "Quit": (None, "退出"),
 "Scan": (None, "扫描"), "Copy": (None, "复印"), "ID Card Copy": (None, "身份证复印"), "Setting": (None, "设置"),
 "Delete": ("Remove Device", "删除设备"), "Are you sure you want to delete this device?": (None, "确定要删除该设备吗？"),
 "Unplug USB cable before attempting to delete device.": (None, "删除设备前请先拔下USB线。"),
 "Removing...": (None, "正在删除..."), "Please wait": (None, "请稍候"), "Printer deleted error!": (None, "删除打印机失败！"),
 "Failed to add printer to SDK.": (None, "添加打印机到SDK失败。"),
 "This operation isn't allowed in current. Please check the device status, then retry!": (None, "当前状态下不允许此操作，请检查设备状态后重试！"),
 "Calibrate the print head for optimal service.": (None, "请校准打印头以获得最佳打印效果。"), "To Calibration": (None, "去校准"),
 "View Detail": (None, "查看详情"), "USB Printer Offline Help": (None, "USB打印机离线帮助"), "WiFi Printer Offline Help": (None, "WiFi打印机离线帮助"),
 "Consumable replenishment": ("Consumable", "耗材补充"), "Remain Toner": (None, "剩余粉量"), "Remain Toner: ": (None, "剩余粉量："),
 "EPY: ": (None, "预计可打印："), "Page": (None, "页"),
 "buleEmpty": ("buleInkEmpty", "青色墨水已用尽"), "blackEmpty": ("blackInkEmpty", "黑色墨水已用尽"), "redEmpty": ("redInkEmpty", "品红色墨水已用尽"),
 "yellowEmpty": ("yellowInkEmpty", "黄色墨水已用尽"), "tonerEmpty": ("inkEmpty", "多种墨水已用尽"), "allTonerEmpty": (None, "全部墨水已用尽"),
 "tonerNormal": ("inkTonerNormal", "墨水充足"),
 "PELK Settings": (None, "PELK设置"), "SNMP Settings": (None, "SNMP设置"), "About PELK": (None, "关于PELK"),
 "Operation Guidance": (None, "操作指引"), "Minimize to system tray icon": (None, "最小化到系统托盘"),
 "SNMP Protocol version": (None, "SNMP协议版本"), "printer list": ("Printer list", "打印机列表"), "SNMP version": (None, "SNMP版本"),
 "SNMPv1/2": (None, "SNMPv1/2"), "SNMPv3": (None, "SNMPv3"), "Community Name": ("Community", "团体名"), "Security level": (None, "安全级别"),
 "None": (None, "无"), "Encrypted": (None, "加密"), "Username:": ("Username", "用户名"), "AuthPassword:": ("AuthPassword", "认证密码"),
 "PrivPassword:": ("PrivPassword", "加密密码"),
 "CAUTIOUS_MODIFICATION_TIPS": ("Ensure the SNMP community name matches the printer web settings;\notherwise, the network printer will go offline.",
                                "请确保SNMP团体名与打印机网页设置一致；\n否则网络打印机将显示离线。"),
 "Version": ("Version ", "版本 "), "CheckUpdate": ("Check for updates", "检查更新"),
 "LEGAL_NOTICE": ("© Zelmar Imaging. All rights reserved.", "© 泽马影像 版权所有"),
 "First open box guide!": (None, "开箱指南！"),
 "Add a printer to get started.": (None, "添加一台打印机即可开始使用。"),
 "Search Device": (None, "搜索设备"), "Back": (None, "返回"), "Choose how to search for your device.": (None, "请选择搜索设备的方式。"),
 "Start": (None, "开始"), "Print the calibration page to align the print head.": (None, "打印校准页以对齐打印头。"),
 "Print head alignment": (None, "打印头对齐"), "Automatic alignment": (None, "自动对齐"),
 "Scan page": (None, "扫描页面"), "Copy page": (None, "复印页面"), "ID card copy page": (None, "身份证复印页面"),
 "Device settings": (None, "设备设置"), "A new version of PELK was found.": (None, "发现新版本的PELK。"), "Update now": (None, "立即更新"),
 "Downloading the update...": (None, "正在下载更新..."), "Install": (None, "安装"),
 "PELK is up to date.": (None, "PELK已是最新版本。"), "The update failed.": (None, "更新失败。"), "Home": (None, "首页"),
 "Wi-Fi": (None, "Wi-Fi"),
}
# the scan pages
W.update({
 "Scan Source": (None, "扫描来源"), "Flatbed": (None, "平板"), "Auto Document Feeder": (None, "自动进稿器"),
 "Duplex ADF": (None, "双面自动进稿器"), "Resolution": (None, "分辨率"), "Page Size": (None, "纸张尺寸"),
 "Full Size": (None, "全尺寸"), "A4": (None, "A4"), "Letter": (None, "Letter"), "B5": (None, "B5"), "A5": (None, "A5"),
 "A6": (None, "A6"), "Post Card": (None, "明信片"), "Color Mode": (None, "色彩模式"), "Grayscale": (None, "灰度"),
 "Color": (None, "彩色"), "BlackWhite": (None, "黑白"),
 "OriginalDuplexDocument\u200c": ("Original Duplex Document", "双面原稿"),
 "LongEdge": (None, "长边翻转"), "ShortEdge": (None, "短边翻转"),
 "Save path": (None, "保存路径"), "Change": (None, "更改"), "Scan Result": (None, "扫描结果"),
 "View scanned files": (None, "查看已扫描文件"), "Start Scan": (None, "开始扫描"), "Scanning...": (None, "正在扫描..."),
 "Choose Save Folder": (None, "选择保存文件夹"), "Error verifying folder!": (None, "文件夹校验失败！"),
 "Saving in progress, Please wait...": (None, "正在保存，请稍候..."),
 "FLATBED_OPERATION_GUIDE": ("Lift the cover, place the original face down on the glass at the marked corner, close the cover, then start the scan.",
                             "掀开盖板，将原稿正面朝下放在玻璃板上并对齐标记角，合上盖板后开始扫描。"),
 "AUTO_DOCUMENT_FEEDER_OPERATION_GUIDE": ("Place the originals face up in the document feeder, top edge first, and slide the guides against them, then start the scan.",
                                          "将原稿正面朝上、顶边朝前放入自动进稿器，推动导板贴紧原稿后开始扫描。"),
 "*Long drag the order": (None, "*长按拖动可调整顺序"),
 "The scanned file has been saved to the default path.": (None, "扫描文件已保存到默认路径。"), "Click View": (None, "点击查看"),
 "Preview - Page %1": (None, "预览 - 第%1页"), "Selected %1 Pages": (None, "已选%1页"), "Selected All": (None, "全选"),
 "Batch Delete": (None, "批量删除"), "View  results": (None, "查看结果"), "Continue Scanning": (None, "继续扫描"),
 "Save As": (None, "另存为"), "Save File": (None, "保存文件"), "Edit": (None, "编辑"),
 "Confirm deletion of selected images?": (None, "确认删除所选图片？"),
 "Confirm batch deletion of %1 images?": (None, "确认批量删除%1张图片？"),
 "%1 page file(s) could not be deleted": (None, "%1个页面文件无法删除"),
 "Scanning Results - Page %1": (None, "扫描结果 - 第%1页"), "Crop": (None, "裁剪"), "Rotate": (None, "旋转"),
 "Restore": (None, "还原"), "Contrast": (None, "对比度"), "Brightness": (None, "亮度"), "Saving...": (None, "正在保存..."),
 "Save failed, please try again": (None, "保存失败，请重试"),
})
# words of one context where the same source text reads otherwise elsewhere
W_CONTEXT = {
 ("ScanResultPage", "Delete"): (None, "删除"),
}

# Areas keep their words beside this file: words_<area>.py, each with a dict W of the same form.
import glob as _glob, importlib.util as _ilu
for _f in sorted(_glob.glob(os.path.join(os.path.dirname(os.path.abspath(__file__)), "words_*.py"))):
    _spec = _ilu.spec_from_file_location(os.path.basename(_f)[:-3], _f)
    _m = _ilu.module_from_spec(_spec); _spec.loader.exec_module(_m)
    W.update(_m.W)
    W_CONTEXT.update(getattr(_m, "W_CONTEXT", {}))

def fill(path, lang):
    tree = ET.parse(path)
    missing = []
    for ctx in tree.getroot().iter("context"):
        name = ctx.find("name").text or ""
        for msg in ctx.iter("message"):
            src = msg.find("source").text or ""
            tr = msg.find("translation")
            words = W_CONTEXT.get((name, src), W.get(src))
            if words is None:
                missing.append(src); continue
            en, zh = words
            tr.text = (en if en is not None else src) if lang == "en" else zh
            tr.attrib.pop("type", None)
    tree.write(path, encoding="utf-8", xml_declaration=True)
    return missing

def check(qml_root, ts_root):
    """Both catalogues hold every text the QML has, each worded: lupdate on copies finds nothing new."""
    import shutil, subprocess, tempfile
    bad = []
    with tempfile.TemporaryDirectory() as tmp:
        copies = []
        for lang in ("en", "zh_CN"):
            c = os.path.join(tmp, "pelk_%s.ts" % lang)
            shutil.copy(os.path.join(ts_root, "pelk_%s.ts" % lang), c)
            copies.append(c)
        dirs = [os.path.join(qml_root, d) for d in ("qmlcontrols", "qmlcommon", "qmlui")]
        subprocess.run(["lupdate", "-silent", "-locations", "none", *dirs, "-ts", *copies], check=True)
        for c in copies:
            for msg in ET.parse(c).getroot().iter("message"):
                tr = msg.find("translation")
                if tr.get("type") in ("unfinished", "vanished", "obsolete") or not (tr.text or "").strip():
                    bad.append("%s: %s" % (os.path.basename(c), msg.find("source").text))
    return bad

here = os.path.dirname(os.path.abspath(__file__))
qml = os.path.join(here, "..", "..", "pelk", "qml")
root = os.path.join(qml, "translations")
if "--check" in sys.argv:
    bad = check(qml, root)
    if bad:
        print("not in the catalogues, or unworded:", *bad, sep="\n  "); sys.exit(1)
    sys.exit(0)
miss = set()
for lang in ("en", "zh_CN"):
    miss |= set(fill(os.path.join(root, "pelk_%s.ts" % lang), "en" if lang == "en" else "zh"))
if miss:
    print("unworded:", *sorted(miss), sep="\n  "); sys.exit(1)
