# Words of the network tabs, the IP settings dialog and the Wi-Fi windows: source: (English, Chinese).
W = {
 # Wi-Fi tab
 "Hotspot": (None, "热点"), "Hotspot Name": (None, "热点名称"), "Hotspot Password": (None, "热点密码"),
 "CHECK_THE_NETWORK": ("The printer and computer are not on the same network, please check the network environment!",
                       "打印机与电脑不在同一网络中，请检查网络环境！"),
 "Connection failed, please try again.": (None, "连接失败，请重试。"),
 "PASSWORD_ERROR": ("The network security key is incorrect, Please try again.", "网络安全密钥不正确，请重试。"),
 # Wi-Fi window
 "Open Wi-Fi": (None, "开放 Wi-Fi"), "Password cannot be less than 8 characters": (None, "密码不能少于 8 个字符"),
 "Set and add": (None, "设置并添加"), "Set and connect": (None, "设置并连接"),
}
