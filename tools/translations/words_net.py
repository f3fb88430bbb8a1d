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
 # wired tab and IP settings dialog
 "Network cable connection": (None, "网线连接"),
 "IPv4": (None, "IPv4"), "IPv6": (None, "IPv6"), "DHCP": (None, "DHCP"),
 "Manual Address": (None, "手动地址"), "Manual DNS": (None, "手动 DNS"), "Manual": (None, "手动"),
 "IP Address": (None, "IP 地址"), "Subnet Mask": (None, "子网掩码"), "Gateway": (None, "网关"), "DNS": (None, "DNS"),
 "Automatically": (None, "自动"), "Link-local only": (None, "仅本地链路"), "Address": (None, "地址"),
 "Prefix Length": (None, "前缀长度"), "IPv6 Address List": (None, "IPv6 地址列表"),
 "Stateless Address 1": (None, "无状态地址 1"), "Stateless Address 2": (None, "无状态地址 2"),
 "Stateless Address 3": (None, "无状态地址 3"), "Automatic Address": (None, "自动地址"),
 "Link-Local Address": (None, "本地链路地址"), "Automatic Gateway": (None, "自动网关"),
 "Incorrect IP settings. Check it and try again.": (None, "IP 设置不正确，请检查后重试。"),
}
