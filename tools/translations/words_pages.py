# Words of the device settings, maintenance, copy and inkjet model pages: source: (English, Chinese).
W = {
 # device settings screen
 "Device Info": (None, "设备信息"), "WLAN": (None, "无线网络"), "Ethernet": (None, "有线网络"), "Power Save": (None, "睡眠"),
 "Maint.": (None, "维护"), "Advanced": (None, "高级"), "Print Setting": (None, "打印设置"), "Loading": (None, "加载中"),
 "Model": (None, "型号"), "Serial number": (None, "序列号"), "Firmware version": (None, "固件版本"),
 # sleep
 "Sleep": (None, "睡眠"), "Time to enter sleep mode": (None, "进入睡眠模式的时间"), "Default": (None, "默认"),
 "Customize": (None, "自定义"), "minutes": (None, "分钟"), "seconds": (None, "秒"), "Minutes": (None, "分钟"),
 "Apply": (None, "应用"), "Save_set_success": ("Save settings successfully", "设置保存成功"),
 "Operation failed!": (None, "操作失败！"),
 # advanced
 "Top margin": (None, "上边距"), "Left margin": (None, "左边距"), "mm": (None, "毫米"), "Image density": (None, "图像浓度"),
 "Level": (None, "级"), "Low humidity mode": (None, "低湿度模式"),
 # maintenance
 "Consumables calibration": (None, "耗材校准"), "Reset Toner": (None, "重置粉盒"), "Reset OPC": (None, "重置硒鼓"),
 "Reset": (None, "重置"), "Printer Maintenance": (None, "打印机维护"), "Fuser Error Clear": (None, "定影器错误清除"),
 "Clear": (None, "清除"), "Scanner Color Calibration": (None, "扫描仪颜色校准"), "Calibration": (None, "校准"),
 "ResStr_This_operation_will_reset_the_toner": ("This operation will reset the toner to 100%. Please confirm the new toner cartridge has been replaced before performing this.  Do you want to continue?",
     "此操作会将粉盒余量重置为100%。请确认已更换新的粉盒后再执行。是否继续？"),
 "ResStr_This_operation_will_reset_the_drum": ("This operation will reset the drum status. Please confirm the new drum cartridge has been replaced before performing this.  Do you want to continue?",
     "此操作会重置硒鼓状态。请确认已更换新的硒鼓后再执行。是否继续？"),
 "ResStr_Msg_ScannerColorCalibration": ("The machine will restart and calibrate the scanner colours for a few minutes. Do not switch it off during this time. Do you want to continue?",
     "机器将重新启动并校准扫描仪颜色，需要几分钟。期间请勿关闭电源。是否继续？"),
 "ResStr_Please_turn_off_the_printer_until_it_cools_to_room_temperature": ("Turn off the printer and let it cool to room temperature before turning it on again.",
     "请关闭打印机，待其冷却至室温后再重新开机。"),
}
