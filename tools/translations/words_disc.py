# Words of the USB add pages and the auto-add window: source: (English, Chinese); English None = the source text.
W = {
 # USB with Wi-Fi set-up
 "USB_PRINTER_AND_CONFIG_NETWORK": ("USB connection to printer and network connection", "USB 连接打印机并配置网络"),
 "Please confirm the following actions:": (None, "请确认以下操作："),
 "· The printer is already turned on": (None, "· 打印机已开机"),
 "· Connect the printer to the computer using the printer USB cable": (None, "· 使用打印机 USB 线连接打印机和电脑"),
 "Search again": (None, "重新搜索"),
 "DEVICE_NOT_FOUND": ("No USB devices found\n Please confirm that the device has been connected using a USB cable",
                      "未找到 USB 设备\n请确认设备已通过 USB 线连接"),
 "MULTIPLE_DEVICES": ("Multiple USB devices are currently recognized connected\n Please insert the USB in sequence to add devices",
                      "当前识别到多台 USB 设备已连接\n请依次插入 USB 添加设备"),
 "NO_SUPPORT_WIFI": ("This device does not support Wi-Fi configuration.\n Please return and choose 'USB Connection Only' to add.",
                     "该设备不支持 Wi-Fi 配置。\n请返回并选择“仅使用 USB 连接”进行添加。"),
 "Device adding": (None, "正在添加设备"), "Verifying and connecting": (None, "正在验证并连接"),
 # the found-device card
 "Discovered a USB device": (None, "发现一台 USB 设备"), "Is it connected to WI-FI": (None, "是否连接 WI-FI"),
 "After success connect to WI-FI, WI-FI and USB devices will be added": (None, "成功连接 WI-FI 后，将同时添加 WI-FI 和 USB 设备"),
 "Click \"Cancel\" only add USB devices to list": (None, "点击“取消”仅将 USB 设备添加到列表"),
 "Start Connect": (None, "开始连接"),
 # the result
 "WI-FI add success": (None, "WI-FI 添加成功"), "WI-FI add failed": (None, "WI-FI 添加失败"),
 "USB add success": (None, "USB 添加成功"), "USB add failed": (None, "USB 添加失败"), "Start Using": (None, "开始使用"),
 # USB only
 "ONLY_USB": ("Only use USB connection", "仅使用 USB 连接"),
 "RETURN_HOMEPAGE_WAIT_ADD_RESULT": ("· After successful connection, the computer will automatically add a USB printer. "
                                     "Please return to the homepage and wait for the addition result",
                                     "· 连接成功后，电脑将自动添加 USB 打印机。请返回首页等待添加结果"),
 "Back to home": (None, "返回首页"), "In configuration...": (None, "配置中..."),
 "USB device add success": (None, "USB 设备添加成功"), "USB device add failed": (None, "USB 设备添加失败"),
 # the auto-add window
 "Automatically add USB devices ...": (None, "正在自动添加 USB 设备 ..."),
}
