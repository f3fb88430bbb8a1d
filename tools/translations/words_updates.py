# Words of the update pages and the online-service panels: source: (English, Chinese).
W = {
 # device information tab
 "Device information": (None, "设备信息"), "Device model": (None, "设备型号"),
 "Firmware update": (None, "固件升级"), "Firmware version: ": (None, "固件版本："),
 "Inspect": (None, "检查"), "Delete device": (None, "删除设备"),
 "Remove current device": (None, "移除当前设备"), "Remove": (None, "移除"),
 # firmware check pop-up
 "1.Ensure the printer and computer are connected to the network.\n2.Don't restart the printer during the network upgrade.":
     (None, "1.请确保打印机和电脑已连接网络。\n2.网络升级期间请勿重启打印机。"),
 "StartUpgrade": (None, "开始升级"),
 "Checking firmware version \nPlease wait...": (None, "正在检查固件版本\n请稍候..."),
 "Discovered new firmware version": (None, "发现新固件版本"), "Upgrade": (None, "升级"),
 "Already on the latest firmware version": (None, "已是最新固件版本"),
 "Failed to obtain firmware": (None, "获取固件失败"),
 "Please check network and try again.": (None, "请检查网络后重试。"),
 # firmware update pop-up
 "Firmware is upgrading.\nPlease wait...": (None, "固件正在升级。\n请稍候..."),
 "OTAUpgrading Failed!": (None, "固件升级失败！"),
 "Upgraded to the latest firmware version": (None, "已升级到最新固件版本"),
 "Upgrade failed.": (None, "升级失败。"),
 "Please check your network and try upgrading again.": (None, "请检查网络后重新升级。"),
 # application update pages
 "Settings": (None, "设置"), "New version discovered!": (None, "发现新版本！"),
 "Current version": (None, "当前版本"), "New version discovered": (None, "发现新版本"),
 "Update Now": (None, "立即更新"), "Updating to the new version....": (None, "正在更新到新版本...."),
 "The package has been downloaded. Click to update and install.": (None, "安装包已下载完成，点击更新并安装。"),
 "Update": (None, "更新"), "This is already the latest version!": (None, "已是最新版本！"),
 "Update failed!": (None, "更新失败！"), "Check network and retry.": (None, "请检查网络后重试。"),
 "Return Home": (None, "返回首页"),
 # online-service panel
 "User": (None, "用户"), "Password:": (None, "密码："), "Logon": (None, "登录"),
}
