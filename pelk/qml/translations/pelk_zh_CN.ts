<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutPELK</name>
    <message>
        <source>About PELK</source>
        <translation>关于PELK</translation>
    </message>
    <message>
        <source>Zelmar Page</source>
        <translation>泽马页</translation>
    </message>
    <message>
        <source>Zelmar Print</source>
        <translation>泽马打印</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本 </translation>
    </message>
    <message>
        <source>LEGAL_NOTICE</source>
        <translation>© 泽马影像 版权所有</translation>
    </message>
    <message>
        <source>CheckUpdate</source>
        <translation>检查更新</translation>
    </message>
</context>
<context>
    <name>AddDeviceWithIPView</name>
    <message>
        <source>The network printer already exists!</source>
        <translation>该网络打印机已存在！</translation>
    </message>
    <message>
        <source>In get printer information</source>
        <translation>正在获取打印机信息</translation>
    </message>
    <message>
        <source>NO_FOUND_PRINTER</source>
        <translation>网络中未找到打印机，请确认：</translation>
    </message>
    <message>
        <source>PRINTER_ON
COMPUTER_WI-FI_ON
CHECK_IP
CHECK_NETWORK
</source>
        <translation>· 打印机已开机。
· 电脑的 WI-FI 已打开。
· 打印机 IP 地址填写正确。
· 确保打印机和电脑连接在同一 WI-FI 网络中，且 IP 地址的前两位相同。</translation>
    </message>
    <message>
        <source>PRINTER_ON
COMPUTER_WI-FI_OR_NET_ON
CHECK_IP
CHECK_NET
</source>
        <translation>· 打印机已开机。
· 电脑的 WI-FI 已打开，或电脑已连接网络。
· 打印机 IP 地址填写正确。
· 确保打印机和电脑连接在同一网络中，且 IP 地址的前两段相同。</translation>
    </message>
    <message>
        <source>NO_SUPPORT_DEVICE</source>
        <translation>不支持该设备型号，请检查后重新操作。</translation>
    </message>
    <message>
        <source>Added device failed!</source>
        <translation>添加设备失败！</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>IP_ADD_DEVICE</source>
        <translation>通过 IP 地址添加设备</translation>
    </message>
    <message>
        <source>Printer's IP Address</source>
        <translation>打印机 IP 地址</translation>
    </message>
    <message>
        <source>How to get IP Address of printer?</source>
        <translation>如何获取打印机的 IP 地址？</translation>
    </message>
    <message>
        <source>Print the information page using the printer, and look for the network information section on the information page.</source>
        <translation>请用打印机打印信息页，并在信息页上查找网络信息部分。</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
</context>
<context>
    <name>AddNewDevicePage</name>
    <message>
        <source>Add a printer to get started.</source>
        <translation>添加一台打印机即可开始使用。</translation>
    </message>
    <message>
        <source>Search Device</source>
        <translation>搜索设备</translation>
    </message>
    <message>
        <source>Help Center</source>
        <translation>帮助中心</translation>
    </message>
</context>
<context>
    <name>AdvancedPage</name>
    <message>
        <source>Loading</source>
        <translation>加载中</translation>
    </message>
    <message>
        <source>Operation failed!</source>
        <translation>操作失败！</translation>
    </message>
    <message>
        <source>Save_set_success</source>
        <translation>设置保存成功</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>高级</translation>
    </message>
    <message>
        <source>Top margin</source>
        <translation>上边距</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>毫米</translation>
    </message>
    <message>
        <source>Left margin</source>
        <translation>左边距</translation>
    </message>
    <message>
        <source>Image density</source>
        <translation>图像浓度</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>级</translation>
    </message>
    <message>
        <source>Low humidity mode</source>
        <translation>低湿度模式</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
</context>
<context>
    <name>AllDevicesListPage</name>
    <message>
        <source>Printer deleted error!</source>
        <translation>删除打印机失败！</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复印</translation>
    </message>
    <message>
        <source>ID Card Copy</source>
        <translation>身份证复印</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>This operation isn't allowed in current. Please check the device status, then retry!</source>
        <translation>当前状态下不允许此操作，请检查设备状态后重试！</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this device?</source>
        <translation>确定要删除该设备吗？</translation>
    </message>
    <message>
        <source>Unplug USB cable before attempting to delete device.</source>
        <translation>删除设备前请先拔下USB线。</translation>
    </message>
    <message>
        <source>Removing...</source>
        <translation>正在删除...</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>请稍候</translation>
    </message>
    <message>
        <source>Failed to add printer to SDK.</source>
        <translation>添加打印机到SDK失败。</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除设备</translation>
    </message>
</context>
<context>
    <name>AlreadyNewUpdatePage</name>
    <message>
        <source>This is already the latest version!</source>
        <translation>已是最新版本！</translation>
    </message>
    <message>
        <source>Current version</source>
        <translation>当前版本</translation>
    </message>
</context>
<context>
    <name>CalibrationTipsPage</name>
    <message>
        <source>Print head calibration</source>
        <translation>打印头校准</translation>
    </message>
    <message>
        <source>By calibrating the print head, enhance the print quality.</source>
        <translation>校准打印头，提升打印质量。</translation>
    </message>
    <message>
        <source>Begin calibration.</source>
        <translation>开始校准</translation>
    </message>
    <message>
        <source>I have loaded a blank A4 paper.</source>
        <translation>我已放入一张空白A4纸。</translation>
    </message>
</context>
<context>
    <name>CheckFWVersion</name>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>1.Ensure the printer and computer are connected to the network.
2.Don't restart the printer during the network upgrade.</source>
        <translation>1.请确保打印机和电脑已连接网络。
2.网络升级期间请勿重启打印机。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>StartUpgrade</source>
        <translation>开始升级</translation>
    </message>
    <message>
        <source>Checking firmware version 
Please wait...</source>
        <translation>正在检查固件版本
请稍候...</translation>
    </message>
    <message>
        <source>Discovered new firmware version</source>
        <translation>发现新固件版本</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>Already on the latest firmware version</source>
        <translation>已是最新固件版本</translation>
    </message>
    <message>
        <source>Failed to obtain firmware</source>
        <translation>获取固件失败</translation>
    </message>
    <message>
        <source>Please check network and try again.</source>
        <translation>请检查网络后重试。</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
</context>
<context>
    <name>CopyGuide2</name>
    <message>
        <source>Tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Copy the first document</source>
        <translation>复印第一份原稿</translation>
    </message>
    <message>
        <source>Copy the second document</source>
        <translation>复印第二份原稿</translation>
    </message>
    <message>
        <source>Copy the third document</source>
        <translation>复印第三份原稿</translation>
    </message>
    <message>
        <source>Copy the first side of the document</source>
        <translation>复印原稿第一面</translation>
    </message>
    <message>
        <source>Copy the second side of the document</source>
        <translation>复印原稿第二面</translation>
    </message>
    <message>
        <source>Nup_guide_step_1</source>
        <translation>放入原稿第一页并开始复印。</translation>
    </message>
    <message>
        <source>Duplex_guide_step_1</source>
        <translation>放入原稿第一页并开始复印。</translation>
    </message>
    <message>
        <source>R72_Nup_guide_step_2</source>
        <translation>第一面扫描完成后，放入原稿的下一页。</translation>
    </message>
    <message>
        <source>Nup_guide_step_2</source>
        <translation>面板开始键绿灯闪烁后，放入原稿的下一页</translation>
    </message>
    <message>
        <source>R72_Duplex_guide_step_2</source>
        <translation>第一面扫描完成后，将下一页放在同一位置并按开始键继续扫描。</translation>
    </message>
    <message>
        <source>Duplex_guide_step_2</source>
        <translation>面板开始键绿灯闪烁后，放入原稿的下一页并点击开始键。</translation>
    </message>
    <message>
        <source>R72_Nup_guide_step_3</source>
        <translation>继续放入原稿并按打印机控制面板上的开始键，直至复印完成。</translation>
    </message>
    <message>
        <source>Nup_guide_step_3</source>
        <translation>继续放入原稿并轻按打印机触摸面板上的开始键，直至复印完成</translation>
    </message>
</context>
<context>
    <name>CopyGuide3</name>
    <message>
        <source>Tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Long-edge flipping</source>
        <translation>长边翻转</translation>
    </message>
    <message>
        <source>Flip on long edge (like turning the pages of a book)</source>
        <translation>沿长边翻转（如翻书）</translation>
    </message>
    <message>
        <source>Short-edge flipping</source>
        <translation>短边翻转</translation>
    </message>
    <message>
        <source>Flip on short  edge (like flipping a notepad over the top)</source>
        <translation>沿短边翻转（如向上翻记事本）</translation>
    </message>
</context>
<context>
    <name>CopyPage</name>
    <message>
        <source>Letter</source>
        <translation>Letter</translation>
    </message>
    <message>
        <source>Executive</source>
        <translation>Executive</translation>
    </message>
    <message>
        <source>Plain</source>
        <translation>普通纸</translation>
    </message>
    <message>
        <source>Recycled</source>
        <translation>再生纸</translation>
    </message>
    <message>
        <source>Thick</source>
        <translation>厚纸</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复印</translation>
    </message>
    <message>
        <source>COPY_OPERATION_GUIDE</source>
        <translation>请将原稿放在扫描区域，盖好盖板，设置复印参数后点击</translation>
    </message>
    <message>
        <source>Start Copying</source>
        <translation>开始复印</translation>
    </message>
    <message>
        <source>Copy Settings</source>
        <translation>复印设置</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>份数</translation>
    </message>
    <message>
        <source>Density</source>
        <translation>浓度</translation>
    </message>
    <message>
        <source>Lighter</source>
        <translation>浅</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>Darker</source>
        <translation>深</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>Type of Document</source>
        <translation>原稿类型</translation>
    </message>
    <message>
        <source>Photo</source>
        <translation>照片</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Document Size</source>
        <translation>原稿尺寸</translation>
    </message>
    <message>
        <source>Simplex/Duplex</source>
        <translation>单面/双面</translation>
    </message>
    <message>
        <source>Single-sided</source>
        <translation>单面</translation>
    </message>
    <message>
        <source>Double-sided</source>
        <translation>双面</translation>
    </message>
    <message>
        <source>SrcFlipDirection</source>
        <translation>原稿翻转方向</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>LongEdge</source>
        <translation>长边</translation>
    </message>
    <message>
        <source>ShortEdge</source>
        <translation>短边</translation>
    </message>
    <message>
        <source>DPI</source>
        <translation>分辨率</translation>
    </message>
    <message>
        <source>300 x 300 dpi</source>
        <translation>300x300 dpi</translation>
    </message>
    <message>
        <source>600 x 600 dpi</source>
        <translation>600x600 dpi</translation>
    </message>
    <message>
        <source>Output Paper Size</source>
        <translation>输出纸张尺寸</translation>
    </message>
    <message>
        <source>OutFlipDirection</source>
        <translation>输出翻转方向</translation>
    </message>
    <message>
        <source>Duplex Mode</source>
        <translation>双面打印</translation>
    </message>
    <message>
        <source>Paper Type</source>
        <translation>纸张类型</translation>
    </message>
    <message>
        <source>N-in-1 Copy</source>
        <translation>N合1</translation>
    </message>
    <message>
        <source>1-in-1 Copy</source>
        <translation>1合1复印</translation>
    </message>
    <message>
        <source>2-in-1 Copy</source>
        <translation>2合1复印</translation>
    </message>
    <message>
        <source>4-in-1 Copy</source>
        <translation>4合1复印</translation>
    </message>
    <message>
        <source>9-in-1 Copy</source>
        <translation>9合1复印</translation>
    </message>
    <message>
        <source>Start Copy</source>
        <translation>开始复印</translation>
    </message>
</context>
<context>
    <name>DeviceInfoPage</name>
    <message>
        <source>Serial number</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>加载中</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this device?</source>
        <translation>确定要删除该设备吗？</translation>
    </message>
    <message>
        <source>Device information</source>
        <translation>设备信息</translation>
    </message>
    <message>
        <source>Device model</source>
        <translation>设备型号</translation>
    </message>
    <message>
        <source>Firmware update</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>Firmware version: </source>
        <translation>固件版本：</translation>
    </message>
    <message>
        <source>Inspect</source>
        <translation>检查</translation>
    </message>
    <message>
        <source>Delete device</source>
        <translation>删除设备</translation>
    </message>
    <message>
        <source>Remove current device</source>
        <translation>移除当前设备</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
</context>
<context>
    <name>DeviceSettingPage</name>
    <message>
        <source>Device Info</source>
        <translation>设备信息</translation>
    </message>
    <message>
        <source>WLAN</source>
        <translation>无线网络</translation>
    </message>
    <message>
        <source>Ethernet</source>
        <translation>有线网络</translation>
    </message>
    <message>
        <source>Power Save</source>
        <translation>睡眠</translation>
    </message>
    <message>
        <source>Maint.</source>
        <translation>维护</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>高级</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>加载中</translation>
    </message>
    <message>
        <source>Print Setting</source>
        <translation>打印设置</translation>
    </message>
</context>
<context>
    <name>EnterpriseWIFISettingPage</name>
    <message>
        <source>Certificate Files</source>
        <translation>证书文件</translation>
    </message>
    <message>
        <source>(Installed)</source>
        <translation>（已安装）</translation>
    </message>
    <message>
        <source>(Noinstalled)</source>
        <translation>（未安装）</translation>
    </message>
    <message>
        <source>(Optional)</source>
        <translation>（可选）</translation>
    </message>
    <message>
        <source>Enterprise Wi-Fi Networking</source>
        <translation>企业级 Wi-Fi 联网</translation>
    </message>
    <message>
        <source>Connect printer to WPA2/WPA3-Enterprise Wi-Fi.</source>
        <translation>将打印机连接到 WPA2/WPA3 企业级 Wi-Fi。</translation>
    </message>
    <message>
        <source>Basic network information</source>
        <translation>基本网络信息</translation>
    </message>
    <message>
        <source>Add Method</source>
        <translation>添加方式</translation>
    </message>
    <message>
        <source>Select Add</source>
        <translation>选择添加</translation>
    </message>
    <message>
        <source>Manual Add</source>
        <translation>手动添加</translation>
    </message>
    <message>
        <source>Network Name</source>
        <translation>网络名称</translation>
    </message>
    <message>
        <source>EAP</source>
        <translation>EAP</translation>
    </message>
    <message>
        <source>Authentication information</source>
        <translation>认证信息</translation>
    </message>
    <message>
        <source>Anonymous ID</source>
        <translation>匿名身份</translation>
    </message>
    <message>
        <source>Enter anonymous identifier (optional)</source>
        <translation>输入匿名身份（可选）</translation>
    </message>
    <message>
        <source>Anonymous ID for initial auth (leave blank or use anonymous</source>
        <translation>用于初始认证的匿名身份（留空或使用 anonymous）</translation>
    </message>
    <message>
        <source>User ID</source>
        <translation>用户 ID</translation>
    </message>
    <message>
        <source>Enter user ID (optional)</source>
        <translation>输入用户 ID（可选）</translation>
    </message>
    <message>
        <source>Enter user ID</source>
        <translation>输入用户 ID</translation>
    </message>
    <message>
        <source>KeyPassword</source>
        <translation>密钥密码</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Enter certificate password (optional).</source>
        <translation>输入证书密码（可选）。</translation>
    </message>
    <message>
        <source>Enter certificate password</source>
        <translation>输入证书密码</translation>
    </message>
    <message>
        <source>TLS: password for user's private key (if cert/key is protected).</source>
        <translation>TLS：用户私钥的密码（如证书或密钥受保护）。</translation>
    </message>
    <message>
        <source>Server ID</source>
        <translation>服务器身份</translation>
    </message>
    <message>
        <source>Enter server identity (optional)</source>
        <translation>输入服务器身份（可选）</translation>
    </message>
    <message>
        <source>Server identity for RADIUS auth (usually CN/SAN from cert)</source>
        <translation>RADIUS 认证的服务器身份（通常为证书中的 CN/SAN）</translation>
    </message>
    <message>
        <source>Server Domain</source>
        <translation>服务器域名</translation>
    </message>
    <message>
        <source>Enter server domain name (optional)</source>
        <translation>输入服务器域名（可选）</translation>
    </message>
    <message>
        <source>RADIUS server identity (typically DNS.1 from cert)</source>
        <translation>RADIUS 服务器身份（通常为证书中的 DNS.1）</translation>
    </message>
    <message>
        <source>Certificate Configuration</source>
        <translation>证书配置</translation>
    </message>
    <message>
        <source>CA Certificate</source>
        <translation>CA 证书</translation>
    </message>
    <message>
        <source>User Certificate</source>
        <translation>用户证书</translation>
    </message>
    <message>
        <source>User Key</source>
        <translation>用户密钥</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
</context>
<context>
    <name>EthernetPage</name>
    <message>
        <source>Loading</source>
        <translation>加载中</translation>
    </message>
    <message>
        <source>Operation failed!</source>
        <translation>操作失败！</translation>
    </message>
    <message>
        <source>Save_set_success</source>
        <translation>设置保存成功</translation>
    </message>
    <message>
        <source>Network cable connection</source>
        <translation>网线连接</translation>
    </message>
    <message>
        <source>Network settings (IPv4/IPv6)</source>
        <translation>网络设置 </translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
</context>
<context>
    <name>FWUpgrading</name>
    <message>
        <source>OTAUpgrading Failed!</source>
        <translation>固件升级失败！</translation>
    </message>
    <message>
        <source>Firmware is upgrading.
Please wait...</source>
        <translation>固件正在升级。
请稍候...</translation>
    </message>
    <message>
        <source>Upgraded to the latest firmware version</source>
        <translation>已升级到最新固件版本</translation>
    </message>
    <message>
        <source>Upgrade failed.</source>
        <translation>升级失败。</translation>
    </message>
    <message>
        <source>Please check your network and try upgrading again.</source>
        <translation>请检查网络后重新升级。</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
</context>
<context>
    <name>FindNewUpdatePage</name>
    <message>
        <source>New version discovered!</source>
        <translation>发现新版本！</translation>
    </message>
    <message>
        <source>Current version</source>
        <translation>当前版本</translation>
    </message>
    <message>
        <source>New version discovered</source>
        <translation>发现新版本</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>立即更新</translation>
    </message>
</context>
<context>
    <name>HelpCenterPage</name>
    <message>
        <source>Help Center</source>
        <translation>帮助中心</translation>
    </message>
    <message>
        <source>First open box guide!</source>
        <translation>开箱指南！</translation>
    </message>
</context>
<context>
    <name>IDCGuidePage</name>
    <message>
        <source>IDCardCopy</source>
        <translation>身份证复印</translation>
    </message>
    <message>
        <source>Copy ID photo side</source>
        <translation>复印身份证人像面</translation>
    </message>
    <message>
        <source>Position ID photo side in scanner, close cover, press Scan on PC.</source>
        <translation>将身份证人像面放入扫描区域，合上盖板，在电脑上点击扫描。</translation>
    </message>
    <message>
        <source>Copy ID emblem side</source>
        <translation>复印身份证国徽面</translation>
    </message>
    <message>
        <source>IDCopy_guide_2</source>
        <translation>将身份证翻面放在同一位置，合上盖板，按开始键复印。</translation>
    </message>
    <message>
        <source>Ready to scan ID.</source>
        <translation>准备扫描身份证</translation>
    </message>
</context>
<context>
    <name>IDCardCopyPage</name>
    <message>
        <source>IDCardCopy</source>
        <translation>身份证复印</translation>
    </message>
    <message>
        <source>ID_COPY_OPERATION_GUIDE</source>
        <translation>请将身份证放在扫描区域，盖好盖板，设置复印参数后点击</translation>
    </message>
    <message>
        <source>Start Copying</source>
        <translation>开始复印</translation>
    </message>
    <message>
        <source>*Use A5 paper vertically for ID copying.</source>
        <translation>*身份证复印请纵向使用A5纸。</translation>
    </message>
    <message>
        <source>Copy Settings</source>
        <translation>复印设置</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>份数</translation>
    </message>
    <message>
        <source>Density</source>
        <translation>浓度</translation>
    </message>
    <message>
        <source>Lighter</source>
        <translation>浅</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>Darker</source>
        <translation>深</translation>
    </message>
    <message>
        <source>Output Paper Size</source>
        <translation>输出纸张尺寸</translation>
    </message>
    <message>
        <source>A4</source>
        <translation>A4 (210*297mm)</translation>
    </message>
    <message>
        <source>A5</source>
        <translation>A5 (148*210mm)</translation>
    </message>
    <message>
        <source>Output Paper Type</source>
        <translation>输出纸张类型</translation>
    </message>
    <message>
        <source>Plain</source>
        <translation>普通纸</translation>
    </message>
    <message>
        <source>Recycled</source>
        <translation>再生纸</translation>
    </message>
    <message>
        <source>Thick</source>
        <translation>厚纸</translation>
    </message>
    <message>
        <source>Layout Sel.</source>
        <translation>版式选择</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>靠上</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>靠下</translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation>横向</translation>
    </message>
    <message>
        <source>Next Step</source>
        <translation>下一步</translation>
    </message>
</context>
<context>
    <name>IPDeviceAddResultPage</name>
    <message>
        <source>Added</source>
        <translation>已添加</translation>
    </message>
    <message>
        <source>Start using</source>
        <translation>开始使用</translation>
    </message>
    <message>
        <source>Configure Wi-Fi</source>
        <translation>配置 Wi-Fi</translation>
    </message>
</context>
<context>
    <name>IPInfoSetting</name>
    <message>
        <source>IPv4</source>
        <translation>IPv4</translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>配置方式</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>Manual Address</source>
        <translation>手动地址</translation>
    </message>
    <message>
        <source>Manual DNS</source>
        <translation>手动 DNS</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>手动</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP 地址</translation>
    </message>
    <message>
        <source>Subnet Mask</source>
        <translation>子网掩码</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>网关</translation>
    </message>
    <message>
        <source>DNS</source>
        <translation>DNS</translation>
    </message>
    <message>
        <source>IPv6</source>
        <translation>IPv6</translation>
    </message>
    <message>
        <source>Automatically</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Link-local only</source>
        <translation>仅本地链路</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Prefix Length</source>
        <translation>前缀长度</translation>
    </message>
    <message>
        <source>IPv6 Address List</source>
        <translation>IPv6 地址列表</translation>
    </message>
    <message>
        <source>Stateless Address 1</source>
        <translation>无状态地址 1</translation>
    </message>
    <message>
        <source>Stateless Address 2</source>
        <translation>无状态地址 2</translation>
    </message>
    <message>
        <source>Stateless Address 3</source>
        <translation>无状态地址 3</translation>
    </message>
    <message>
        <source>Automatic Address</source>
        <translation>自动地址</translation>
    </message>
    <message>
        <source>Link-Local Address</source>
        <translation>本地链路地址</translation>
    </message>
    <message>
        <source>Automatic Gateway</source>
        <translation>自动网关</translation>
    </message>
    <message>
        <source>Incorrect IP settings. Check it and try again.</source>
        <translation>IP 设置不正确，请检查后重试。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
</context>
<context>
    <name>KasoAligmentPage</name>
    <message>
        <source>Compare with Calibration Page (Standard Mode) for the best fit.</source>
        <translation>对照校准页（标准模式）选择最佳匹配。</translation>
    </message>
    <message>
        <source>Compare with Calibration Page (Deep Mode 1/2) for the best fit.</source>
        <translation>对照校准页（深度模式 1/2）选择最佳匹配。</translation>
    </message>
    <message>
        <source>Compare with Calibration Page (Deep Mode 2/2) for the best fit.</source>
        <translation>对照校准页（深度模式 2/2）选择最佳匹配。</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>第</translation>
    </message>
    <message>
        <source>item</source>
        <translation>项</translation>
    </message>
    <message>
        <source>Previous page</source>
        <translation>上一页</translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation>下一页</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>提交</translation>
    </message>
</context>
<context>
    <name>KasoAligmentResultPage</name>
    <message>
        <source>Printing head calibration successful.</source>
        <translation>打印头校准成功。</translation>
    </message>
    <message>
        <source>Printing head calibration failed.</source>
        <translation>打印头校准失败。</translation>
    </message>
    <message>
        <source>Settings-Device Maintenance-Recalibrate print head.</source>
        <translation>如需重新校准：设置-设备维护-重新校准打印头。</translation>
    </message>
    <message>
        <source>Keep network stable and printer clear.</source>
        <translation>请保持网络稳定并确保打印机空闲。</translation>
    </message>
    <message>
        <source>Check USB connection and ensure printer is idle.</source>
        <translation>请检查USB连接并确保打印机空闲。</translation>
    </message>
    <message>
        <source>Return Home Page</source>
        <translation>返回首页</translation>
    </message>
    <message>
        <source>Recalibrate</source>
        <translation>重新校准</translation>
    </message>
</context>
<context>
    <name>KasoAutoAligmentPage</name>
    <message>
        <source>Please follow the calibration steps below the calibration page.</source>
        <translation>请按照校准页下方的步骤进行校准。</translation>
    </message>
    <message>
        <source>Git it</source>
        <translation>知道了</translation>
    </message>
</context>
<context>
    <name>KasoCalibrationGuide</name>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>1. Why print head calibration?</source>
        <translation>1. 为什么要校准打印头？</translation>
    </message>
    <message>
        <source>By calibrating the print head, the print quality can be improved.</source>
        <translation>校准打印头可以提升打印质量。</translation>
    </message>
    <message>
        <source>How to calibrate a spray head?</source>
        <translation>如何校准喷头？</translation>
    </message>
    <message>
        <source>Step 1: Print the calibration page.</source>
        <translation>第一步：打印校准页。</translation>
    </message>
    <message>
        <source>Step 2: Select the correct sample numbers for each item.</source>
        <translation>第二步：为每一项选择正确的样例编号。</translation>
    </message>
    <message>
        <source>Step 3: Submit results and return to main page post-calibration.</source>
        <translation>第三步：提交结果，校准完成后返回主页。</translation>
    </message>
</context>
<context>
    <name>KasoCleanTipsPage</name>
    <message>
        <source>Printing head cleaning</source>
        <translation>打印头清洗</translation>
    </message>
    <message>
        <source>After confirmation of cleaning</source>
        <translation>确认清洗后</translation>
    </message>
    <message>
        <source>A notification will be sent to the printer to print a cleaning test report.</source>
        <translation>将通知打印机打印一份清洗测试报告。</translation>
    </message>
    <message>
        <source>Begin clean.</source>
        <translation>开始清洗</translation>
    </message>
</context>
<context>
    <name>KasoCopyPage</name>
    <message>
        <source>Copy</source>
        <translation>复印</translation>
    </message>
    <message>
        <source>Place the original in the scanning area, cover the panel, set the copying parameters, and click Start Copying.</source>
        <translation>请将原稿放在扫描区域，盖好盖板，设置复印参数后点击开始复印。</translation>
    </message>
    <message>
        <source>Copy Settings</source>
        <translation>复印设置</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>份数</translation>
    </message>
    <message>
        <source>CopyColor</source>
        <translation>复印颜色</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>彩色</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>黑白</translation>
    </message>
    <message>
        <source>Copy Quality</source>
        <translation>复印质量</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>标准</translation>
    </message>
    <message>
        <source>Best</source>
        <translation>最佳</translation>
    </message>
    <message>
        <source>Copy Size</source>
        <translation>复印尺寸</translation>
    </message>
    <message>
        <source>Start Copy</source>
        <translation>开始复印</translation>
    </message>
</context>
<context>
    <name>KasoExitCaliPage</name>
    <message>
        <source>Are you sure you want to exit the print head calibration process?</source>
        <translation>确定要退出打印头校准吗？</translation>
    </message>
    <message>
        <source>The printer cannot be used normally.</source>
        <translation>打印机将无法正常使用。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
</context>
<context>
    <name>KasoIDCardCopyPage</name>
    <message>
        <source>IDCardCopy</source>
        <translation>身份证复印</translation>
    </message>
    <message>
        <source>Put ID in scan area, cover, set copy params, hit Start Copy.</source>
        <translation>将身份证放在扫描区域，盖好盖板，设置复印参数后点击开始复印。</translation>
    </message>
    <message>
        <source>Copy Settings</source>
        <translation>复印设置</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>份数</translation>
    </message>
    <message>
        <source>*ID card photocopies must be in black and white.</source>
        <translation>*身份证复印件只能为黑白。</translation>
    </message>
    <message>
        <source>Next Step</source>
        <translation>下一步</translation>
    </message>
</context>
<context>
    <name>KasoIPInfoSetting</name>
    <message>
        <source>Network settings (IPv4/IPv6)</source>
        <translation>网络设置 </translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>配置方式</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>Static</source>
        <translation>静态</translation>
    </message>
    <message>
        <source>IP Address:</source>
        <translation>IP地址：</translation>
    </message>
    <message>
        <source>Subnet Mask:</source>
        <translation>子网掩码：</translation>
    </message>
    <message>
        <source>Gateway:</source>
        <translation>网关：</translation>
    </message>
    <message>
        <source>DNS 1:</source>
        <translation>DNS 1：</translation>
    </message>
    <message>
        <source>DNS 2:</source>
        <translation>DNS 2：</translation>
    </message>
    <message>
        <source>WINS 1:</source>
        <translation>WINS 1：</translation>
    </message>
    <message>
        <source>WINS 2:</source>
        <translation>WINS 2：</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
</context>
<context>
    <name>KasoMaintenancePage</name>
    <message>
        <source>A cleaning task has been issued.</source>
        <translation>清洗任务已下发。</translation>
    </message>
    <message>
        <source>Failed to issue the cleaning task.</source>
        <translation>清洗任务下发失败。</translation>
    </message>
    <message>
        <source>Nozzle Calibration</source>
        <translation>喷头校准</translation>
    </message>
    <message>
        <source>Automatic Calibration: Enhancing Print Quality</source>
        <translation>自动校准：提升打印质量</translation>
    </message>
    <message>
        <source>General Calibration (For everyday printing)</source>
        <translation>常规校准（日常打印）</translation>
    </message>
    <message>
        <source>Deep Calibration (Professional Equipment)</source>
        <translation>深度校准（专业设备）</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>校准</translation>
    </message>
    <message>
        <source>Nozzle Cleaning</source>
        <translation>喷头清洗</translation>
    </message>
    <message>
        <source>Clean</source>
        <translation>清洗</translation>
    </message>
</context>
<context>
    <name>KasoWLANPage</name>
    <message>
        <source>Loading</source>
        <translation>加载中</translation>
    </message>
    <message>
        <source>Get Wifi Network Failed!</source>
        <translation>获取无线网络失败！</translation>
    </message>
    <message>
        <source>Set Wifi Network Failed!</source>
        <translation>设置无线网络失败！</translation>
    </message>
    <message>
        <source>Wireless Network</source>
        <translation>无线网络</translation>
    </message>
    <message>
        <source>Wireless Name: </source>
        <translation>无线名称：</translation>
    </message>
    <message>
        <source>Not connected to the network</source>
        <translation>未连接网络</translation>
    </message>
    <message>
        <source>Connect Network</source>
        <translation>连接网络</translation>
    </message>
    <message>
        <source>Replace Network</source>
        <translation>更换网络</translation>
    </message>
    <message>
        <source>Network settings (IPv4/IPv6)</source>
        <translation>网络设置 </translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
</context>
<context>
    <name>KasoWiFiSettingWindow</name>
    <message>
        <source>GetWifiList_Fail</source>
        <translation>获取Wi-Fi列表失败。</translation>
    </message>
    <message>
        <source>Wi-Fi</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>Select the detected Wi-Fi or manually add a wireless network.</source>
        <translation>请选择检测到的Wi-Fi，或手动添加无线网络。</translation>
    </message>
    <message>
        <source>Add Method</source>
        <translation>添加方式</translation>
    </message>
    <message>
        <source>Select Add</source>
        <translation>选择添加</translation>
    </message>
    <message>
        <source>Manual Add</source>
        <translation>手动添加</translation>
    </message>
    <message>
        <source>Network Name</source>
        <translation>网络名称</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>安全类型</translation>
    </message>
    <message>
        <source>NO_Securty</source>
        <translation>无</translation>
    </message>
    <message>
        <source>WEP-64/WEP-128</source>
        <translation>WEP-64 / WEP-128</translation>
    </message>
    <message>
        <source>WPA-PSK TKIP / WPA-PSK AES</source>
        <translation>WPA-PSK TKIP / WPA-PSK AES</translation>
    </message>
    <message>
        <source>WPA2-PSK TKIP / WPA2-PSK AES </source>
        <translation>WPA2-PSK TKIP / WPA2-PSK AES</translation>
    </message>
    <message>
        <source>WPA3</source>
        <translation>WPA3</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
</context>
<context>
    <name>LogonPage</name>
    <message>
        <source>Zelmar Print</source>
        <translation>泽马打印</translation>
    </message>
    <message>
        <source>User</source>
        <translation>用户</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>密码：</translation>
    </message>
    <message>
        <source>Logon</source>
        <translation>登录</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>All Devices</source>
        <translation>所有设备</translation>
    </message>
    <message>
        <source>Add Device</source>
        <translation>添加设备</translation>
    </message>
    <message>
        <source>Help Center</source>
        <translation>帮助中心</translation>
    </message>
    <message>
        <source>App Setting</source>
        <translation>应用设置</translation>
    </message>
    <message>
        <source>Find New</source>
        <translation>发现新版本</translation>
    </message>
    <message>
        <source>Show Application</source>
        <translation>显示主界面</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
</context>
<context>
    <name>MaintenancePage</name>
    <message>
        <source>ResStr_This_operation_will_reset_the_toner</source>
        <translation>此操作会将粉盒余量重置为100%。请确认已更换新的粉盒后再执行。是否继续？</translation>
    </message>
    <message>
        <source>ResStr_This_operation_will_reset_the_drum</source>
        <translation>此操作会重置硒鼓状态。请确认已更换新的硒鼓后再执行。是否继续？</translation>
    </message>
    <message>
        <source>ResStr_Msg_ScannerColorCalibration</source>
        <translation>机器将重新启动并校准扫描仪颜色，需要几分钟。期间请勿关闭电源。是否继续？</translation>
    </message>
    <message>
        <source>ResStr_Please_turn_off_the_printer_until_it_cools_to_room_temperature</source>
        <translation>请关闭打印机，待其冷却至室温后再重新开机。</translation>
    </message>
    <message>
        <source>Operation failed!</source>
        <translation>操作失败！</translation>
    </message>
    <message>
        <source>Consumables calibration</source>
        <translation>耗材校准</translation>
    </message>
    <message>
        <source>Reset Toner</source>
        <translation>重置粉盒</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Reset OPC</source>
        <translation>重置硒鼓</translation>
    </message>
    <message>
        <source>Printer Maintenance</source>
        <translation>打印机维护</translation>
    </message>
    <message>
        <source>Fuser Error Clear</source>
        <translation>定影器错误清除</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Scanner Color Calibration</source>
        <translation>扫描仪颜色校准</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>校准</translation>
    </message>
</context>
<context>
    <name>MessageTexts</name>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Relogin</source>
        <translation>重新登录</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>知道了</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Tip</source>
        <translation>提示</translation>
    </message>
</context>
<context>
    <name>OnlyUSBDevicesPage</name>
    <message>
        <source>MULTIPLE_DEVICES</source>
        <translation>当前识别到多台 USB 设备已连接
请依次插入 USB 添加设备</translation>
    </message>
    <message>
        <source>In configuration...</source>
        <translation>配置中...</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>请稍候</translation>
    </message>
    <message>
        <source>USB device add success</source>
        <translation>USB 设备添加成功</translation>
    </message>
    <message>
        <source>USB device add failed</source>
        <translation>USB 设备添加失败</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>ONLY_USB</source>
        <translation>仅使用 USB 连接</translation>
    </message>
    <message>
        <source>· The printer is already turned on</source>
        <translation>· 打印机已开机</translation>
    </message>
    <message>
        <source>· Connect the printer to the computer using the printer USB cable</source>
        <translation>· 使用打印机 USB 线连接打印机和电脑</translation>
    </message>
    <message>
        <source>RETURN_HOMEPAGE_WAIT_ADD_RESULT</source>
        <translation>· 连接成功后，电脑将自动添加 USB 打印机。请返回首页等待添加结果</translation>
    </message>
    <message>
        <source>Back to home</source>
        <translation>返回首页</translation>
    </message>
</context>
<context>
    <name>PELKSettingsPage</name>
    <message>
        <source>Operation Guidance</source>
        <translation>操作指引</translation>
    </message>
    <message>
        <source>Minimize to system tray icon</source>
        <translation>最小化到系统托盘</translation>
    </message>
</context>
<context>
    <name>PowerSavePage</name>
    <message>
        <source>seconds</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>加载中</translation>
    </message>
    <message>
        <source>Operation failed!</source>
        <translation>操作失败！</translation>
    </message>
    <message>
        <source>Save_set_success</source>
        <translation>设置保存成功</translation>
    </message>
    <message>
        <source>Sleep</source>
        <translation>睡眠</translation>
    </message>
    <message>
        <source>Time to enter sleep mode</source>
        <translation>进入睡眠模式的时间</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
</context>
<context>
    <name>SNMPSettingPage</name>
    <message>
        <source>SNMP Protocol version</source>
        <translation>SNMP协议版本</translation>
    </message>
    <message>
        <source>printer list</source>
        <translation>打印机列表</translation>
    </message>
    <message>
        <source>SNMP version</source>
        <translation>SNMP版本</translation>
    </message>
    <message>
        <source>SNMPv1/2</source>
        <translation>SNMPv1/2</translation>
    </message>
    <message>
        <source>SNMPv3</source>
        <translation>SNMPv3</translation>
    </message>
    <message>
        <source>Community Name</source>
        <translation>团体名</translation>
    </message>
    <message>
        <source>Security level</source>
        <translation>安全级别</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>加密</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>AuthPassword:</source>
        <translation>认证密码</translation>
    </message>
    <message>
        <source>PrivPassword:</source>
        <translation>加密密码</translation>
    </message>
    <message>
        <source>CAUTIOUS_MODIFICATION_TIPS</source>
        <translation>请确保SNMP团体名与打印机网页设置一致；
否则网络打印机将显示离线。</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
</context>
<context>
    <name>ScanImageEditWindow</name>
    <message>
        <source>Scanning Results - Page %1</source>
        <translation>扫描结果 - 第%1页</translation>
    </message>
    <message>
        <source>Save failed, please try again</source>
        <translation>保存失败，请重试</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>裁剪</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>旋转</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>还原</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>对比度</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Saving...</source>
        <translation>正在保存...</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>ScanPage</name>
    <message>
        <source>Flatbed</source>
        <translation>平板</translation>
    </message>
    <message>
        <source>Auto Document Feeder</source>
        <translation>自动进稿器</translation>
    </message>
    <message>
        <source>Duplex ADF</source>
        <translation>双面自动进稿器</translation>
    </message>
    <message>
        <source>Full Size</source>
        <translation>全尺寸</translation>
    </message>
    <message>
        <source>A4</source>
        <translation>A4</translation>
    </message>
    <message>
        <source>Letter</source>
        <translation>Letter</translation>
    </message>
    <message>
        <source>B5</source>
        <translation>B5</translation>
    </message>
    <message>
        <source>A5</source>
        <translation>A5</translation>
    </message>
    <message>
        <source>A6</source>
        <translation>A6</translation>
    </message>
    <message>
        <source>Post Card</source>
        <translation>明信片</translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation>灰度</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>彩色</translation>
    </message>
    <message>
        <source>BlackWhite</source>
        <translation>黑白</translation>
    </message>
    <message>
        <source>LongEdge</source>
        <translation>长边翻转</translation>
    </message>
    <message>
        <source>ShortEdge</source>
        <translation>短边翻转</translation>
    </message>
    <message>
        <source>Error verifying folder!</source>
        <translation>文件夹校验失败！</translation>
    </message>
    <message>
        <source>Saving in progress, Please wait...</source>
        <translation>正在保存，请稍候...</translation>
    </message>
    <message>
        <source>Choose Save Folder</source>
        <translation>选择保存文件夹</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source>FLATBED_OPERATION_GUIDE</source>
        <translation>掀开盖板，将原稿正面朝下放在玻璃板上并对齐标记角，合上盖板后开始扫描。</translation>
    </message>
    <message>
        <source>AUTO_DOCUMENT_FEEDER_OPERATION_GUIDE</source>
        <translation>将原稿正面朝上、顶边朝前放入自动进稿器，推动导板贴紧原稿后开始扫描。</translation>
    </message>
    <message>
        <source>Scan Source</source>
        <translation>扫描来源</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>分辨率</translation>
    </message>
    <message>
        <source>Page Size</source>
        <translation>纸张尺寸</translation>
    </message>
    <message>
        <source>Color Mode</source>
        <translation>色彩模式</translation>
    </message>
    <message>
        <source>OriginalDuplexDocument‌</source>
        <translation>双面原稿</translation>
    </message>
    <message>
        <source>Save path</source>
        <translation>保存路径</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>更改</translation>
    </message>
    <message>
        <source>Scan Result</source>
        <translation>扫描结果</translation>
    </message>
    <message>
        <source>View scanned files</source>
        <translation>查看已扫描文件</translation>
    </message>
    <message>
        <source>Start Scan</source>
        <translation>开始扫描</translation>
    </message>
    <message>
        <source>Scanning...</source>
        <translation>正在扫描...</translation>
    </message>
</context>
<context>
    <name>ScanResultPage</name>
    <message>
        <source>Selected %1 Pages</source>
        <translation>已选%1页</translation>
    </message>
    <message>
        <source>Selected All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <source>Confirm deletion of selected images?</source>
        <translation>确认删除所选图片？</translation>
    </message>
    <message>
        <source>Confirm batch deletion of %1 images?</source>
        <translation>确认批量删除%1张图片？</translation>
    </message>
    <message>
        <source>%1 page file(s) could not be deleted</source>
        <translation>%1个页面文件无法删除</translation>
    </message>
    <message>
        <source>Scan Result</source>
        <translation>扫描结果</translation>
    </message>
    <message>
        <source>*Long drag the order</source>
        <translation>*长按拖动可调整顺序</translation>
    </message>
    <message>
        <source>The scanned file has been saved to the default path.</source>
        <translation>扫描文件已保存到默认路径。</translation>
    </message>
    <message>
        <source>Click View</source>
        <translation>点击查看</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Preview - Page %1</source>
        <translation>预览 - 第%1页</translation>
    </message>
    <message>
        <source>Batch Delete</source>
        <translation>批量删除</translation>
    </message>
    <message>
        <source>View  results</source>
        <translation>查看结果</translation>
    </message>
    <message>
        <source>Continue Scanning</source>
        <translation>继续扫描</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>另存为</translation>
    </message>
</context>
<context>
    <name>SearchDeviceTypeSelectPage</name>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Choose how to add a printer</source>
        <translation>选择添加打印机的方式</translation>
    </message>
    <message>
        <source>Is the printer connected to the network?</source>
        <translation>打印机是否已连接网络？</translation>
    </message>
    <message>
        <source>Yes. The printer is connected to the network</source>
        <translation>是。打印机已连接网络</translation>
    </message>
    <message>
        <source>No. The printer has not been connected to the network or wants to reconnect to the network</source>
        <translation>否。打印机尚未连接网络，或需要重新连接网络</translation>
    </message>
    <message>
        <source>Only use USB to connect the computer and printer</source>
        <translation>仅使用 USB 连接电脑和打印机</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
</context>
<context>
    <name>SearchDevicesView</name>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Installing driver</source>
        <translation>正在安装驱动</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>请稍候</translation>
    </message>
    <message>
        <source>Added device failed!</source>
        <translation>添加设备失败！</translation>
    </message>
    <message>
        <source>Searching for printers...</source>
        <translation>正在搜索打印机...</translation>
    </message>
    <message>
        <source>No printer found</source>
        <translation>未找到打印机</translation>
    </message>
    <message>
        <source>Found printers</source>
        <translation>已找到打印机</translation>
    </message>
    <message>
        <source>Together displaying IPv6 spare devices</source>
        <translation>同时显示 IPv6 备用设备</translation>
    </message>
    <message>
        <source>Currently only searched for IPv6 devices</source>
        <translation>当前仅搜索到 IPv6 设备</translation>
    </message>
    <message>
        <source>IPv6:</source>
        <translation>IPv6：</translation>
    </message>
    <message>
        <source>IPv4:</source>
        <translation>IPv4：</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Check these items to help locate your printer</source>
        <translation>请检查以下各项以帮助找到打印机</translation>
    </message>
    <message>
        <source>Ensure the printer is powered on and turned on.</source>
        <translation>确保打印机已通电并开机。</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Add device with IP address</source>
        <translation>通过 IP 地址添加设备</translation>
    </message>
    <message>
        <source>If the printer is already connected to the network, please make sure that the computer and the printer are on the same network.</source>
        <translation>如果打印机已连接网络，请确保电脑和打印机处于同一网络中。</translation>
    </message>
    <message>
        <source>After preparation, &lt;b&gt;click on the refresh button in the upper right corner&lt;/b&gt;, search again, and the application will guide you through the subsequent steps to find the printer. If the issue persists, try adding the printer using the IP address.</source>
        <translation>准备就绪后，&lt;b&gt;点击右上角的刷新按钮&lt;/b&gt;重新搜索，应用程序将引导您完成后续步骤找到打印机。如果问题仍然存在，请尝试通过 IP 地址添加打印机。</translation>
    </message>
</context>
<context>
    <name>SearchUSBDevicesView</name>
    <message>
        <source>DEVICE_NOT_FOUND</source>
        <translation>未找到 USB 设备
请确认设备已通过 USB 线连接</translation>
    </message>
    <message>
        <source>MULTIPLE_DEVICES</source>
        <translation>当前识别到多台 USB 设备已连接
请依次插入 USB 添加设备</translation>
    </message>
    <message>
        <source>NO_SUPPORT_WIFI</source>
        <translation>该设备不支持 Wi-Fi 配置。
请返回并选择“仅使用 USB 连接”进行添加。</translation>
    </message>
    <message>
        <source>Device adding</source>
        <translation>正在添加设备</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>请稍候</translation>
    </message>
    <message>
        <source>Added device failed!</source>
        <translation>添加设备失败！</translation>
    </message>
    <message>
        <source>Verifying and connecting</source>
        <translation>正在验证并连接</translation>
    </message>
    <message>
        <source>Operation failed!</source>
        <translation>操作失败！</translation>
    </message>
    <message>
        <source>Connection failed, please try again.</source>
        <translation>连接失败，请重试。</translation>
    </message>
    <message>
        <source>PASSWORD_ERROR</source>
        <translation>网络安全密钥不正确，请重试。</translation>
    </message>
    <message>
        <source>Set Wifi Network Failed!</source>
        <translation>设置无线网络失败！</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>USB_PRINTER_AND_CONFIG_NETWORK</source>
        <translation>USB 连接打印机并配置网络</translation>
    </message>
    <message>
        <source>· The printer is already turned on</source>
        <translation>· 打印机已开机</translation>
    </message>
    <message>
        <source>· Connect the printer to the computer using the printer USB cable</source>
        <translation>· 使用打印机 USB 线连接打印机和电脑</translation>
    </message>
    <message>
        <source>Search again</source>
        <translation>重新搜索</translation>
    </message>
</context>
<context>
    <name>SettingPage</name>
    <message>
        <source>PELK Settings</source>
        <translation>PELK设置</translation>
    </message>
    <message>
        <source>SNMP Settings</source>
        <translation>SNMP设置</translation>
    </message>
    <message>
        <source>About PELK</source>
        <translation>关于PELK</translation>
    </message>
</context>
<context>
    <name>StatusText</name>
    <message>
        <source>ResStr_Please_contact_customer_support__SCxxx</source>
        <translation>请关闭打印机并重新启动。
若错误仍然存在，请拨打客服热线：</translation>
    </message>
    <message>
        <source>SERVICE_PHONE_NUMBER</source>
        <translation>客服电话：</translation>
    </message>
    <message>
        <source>ResStr_Offline</source>
        <translation>离线</translation>
    </message>
    <message>
        <source>ResStr_Offline_Tips</source>
        <translation>设备已离线</translation>
    </message>
    <message>
        <source>ResStr_Offline_USB_GuideInfo</source>
        <translation>请确认打印机已开机，USB线两端均已插好。
请换一个USB接口，再换一台电脑试试。
若打印机仍然离线，请联系客服：</translation>
    </message>
    <message>
        <source>ResStr_Offline_Net_GuideInfo</source>
        <translation>请检查打印机和无线路由器的电源。
从打印机面板打印帮助信息页，核对其网络名称与电脑所连网络是否一致。
查看打印机Wi-Fi指示灯：删除后重新添加设备，或在添加打印机页面重置设备网络；也可改用USB线连接。
若打印机仍然离线，请联系客服：</translation>
    </message>
    <message>
        <source>ResStr_Offline_KasoNet_GuideInfo</source>
        <translation>请检查喷墨打印机和无线路由器的电源。
在打印机面板上长按信息键打印网络配置页，核对网络名称与电脑所连网络是否一致。
若Wi-Fi指示灯闪烁，请在添加打印机页面重新配网；也可改用USB线连接。
若打印机仍然离线，请联系客服：</translation>
    </message>
    <message>
        <source>ResStr_Offline_R72Net_GuideInfo</source>
        <translation>从打印机面板打印报告页，检查其中的有线和无线网络信息。
在面板上重置Wi-Fi，或重新插拔网线；也可改用USB线连接。
若打印机仍然离线，请联系客服：</translation>
    </message>
    <message>
        <source>Log_Product_Service_Website</source>
        <translation>；或登录产品服务网站：</translation>
    </message>
    <message>
        <source>ResStr_Ready</source>
        <translation>就绪</translation>
    </message>
    <message>
        <source>ResStr_Busy</source>
        <translation>忙碌</translation>
    </message>
    <message>
        <source>ResStr_Sleep</source>
        <translation>睡眠</translation>
    </message>
    <message>
        <source>ResStr_WarmingUp</source>
        <translation>预热中</translation>
    </message>
    <message>
        <source>ResStr_Print_Cancelling</source>
        <translation>正在取消打印</translation>
    </message>
    <message>
        <source>ResStr_Processing</source>
        <translation>处理中</translation>
    </message>
    <message>
        <source>ResStr_Copying</source>
        <translation>复印中</translation>
    </message>
    <message>
        <source>ResStr_Copy_Cancelling</source>
        <translation>正在取消复印</translation>
    </message>
    <message>
        <source>ResStr_ID_Card_Mode</source>
        <translation>身份证复印模式</translation>
    </message>
    <message>
        <source>ResStr_Duplex_Copy_Mode</source>
        <translation>双面复印模式</translation>
    </message>
    <message>
        <source>ResStr_Scanning</source>
        <translation>扫描中</translation>
    </message>
    <message>
        <source>ResStr_Scan_Cancelling</source>
        <translation>正在取消扫描</translation>
    </message>
    <message>
        <source>ResStr_Scanner_Busy</source>
        <translation>扫描仪忙碌</translation>
    </message>
    <message>
        <source>ResStr_Copy_Scan_Next_Page</source>
        <translation>等待复印</translation>
    </message>
    <message>
        <source>ResStr_Nin1_Copy_the_reverse</source>
        <translation>请放入原稿的下一页，合上盖板后按打印机的开始键。</translation>
    </message>
    <message>
        <source>ResStr_Turn_card_over_to_copy_the_reverse_</source>
        <translation>请将身份证翻面放好，合上盖板后按打印机的开始键。</translation>
    </message>
    <message>
        <source>ResStr_Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>ResStr_Toner_End_VORN_Plus</source>
        <translation>粉盒耗尽，请更换新的粉盒。</translation>
    </message>
    <message>
        <source>ResStr_OPC_Toner_End_R72</source>
        <translation>粉盒已用尽，请更换新的粉盒。</translation>
    </message>
    <message>
        <source>ResStr_Toner_Near_End</source>
        <translation>粉盒即将耗尽，请及时更换。</translation>
    </message>
    <message>
        <source>ResStr_OPC_Toner_Near_End_R72</source>
        <translation>粉盒即将用尽，请及时更换。</translation>
    </message>
    <message>
        <source>ResStr_OPC_Near_End</source>
        <translation>硒鼓即将到达寿命，请及时更换。</translation>
    </message>
    <message>
        <source>ResStr_OPC_End_VORN_Plus</source>
        <translation>硒鼓寿命已尽</translation>
    </message>
    <message>
        <source>ResStr_OPC_End_Update</source>
        <translation>请更换感光鼓，然后在设置页面按下硒鼓重置按钮。</translation>
    </message>
    <message>
        <source>ResStr_Waiting_2nd_pages_when_print_manual_duplex_job</source>
        <translation>手动双面打印，等待放入第二面纸张</translation>
    </message>
    <message>
        <source>ResStr_Cover_Open</source>
        <translation>前盖或后门未关闭</translation>
    </message>
    <message>
        <source>No_Paper</source>
        <translation>缺纸</translation>
    </message>
    <message>
        <source>ResStr_Msg_No_Toner</source>
        <translation>未安装粉盒，请安装后继续使用。</translation>
    </message>
    <message>
        <source>ResStr_Msg_No_Toner_R72</source>
        <translation>未检测到粉盒，请安装后继续使用。</translation>
    </message>
    <message>
        <source>ResStr_FW_Updating</source>
        <translation>固件升级中</translation>
    </message>
    <message>
        <source>ResStr_FW_Update_Wait</source>
        <translation>固件升级约需5分钟，请勿关闭打印机</translation>
    </message>
    <message>
        <source>ResStr_Printer_Busy</source>
        <translation>打印机忙碌</translation>
    </message>
    <message>
        <source>ResStr_Overheat</source>
        <translation>正在冷却，请稍后再试。</translation>
    </message>
    <message>
        <source>ResStr_Msg_Toner_Mismatch</source>
        <translation>粉盒不匹配，请安装正确型号的粉盒。</translation>
    </message>
    <message>
        <source>ResStr_Msg_Toner_Mismatch_R72</source>
        <translation>粉盒型号不符，请安装正确型号的粉盒。</translation>
    </message>
    <message>
        <source>ResStr_ADF_Cover_Open</source>
        <translation>自动进稿器盖板已打开，请关闭。</translation>
    </message>
    <message>
        <source>ResStr_USB_write_failed_during_scan_job_cancelling</source>
        <translation>扫描失败，请检查USB线连接后重试。</translation>
    </message>
    <message>
        <source>Auto Document Feeder is jammed</source>
        <translation>自动进稿器卡纸</translation>
    </message>
    <message>
        <source>ResStr_NET_write_failed_during_scan_job_cancelling</source>
        <translation>扫描失败，请检查无线网络连接后重试。</translation>
    </message>
    <message>
        <source>The consumables cannot be recognized.</source>
        <translation>无法识别耗材。</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam_Duplex_Entry_Sensor</source>
        <translation>卡纸：双面入口传感器</translation>
    </message>
    <message>
        <source>ResStr_Entry_Paper_Jam_Help</source>
        <translation>打开上盖再合上，打印机会自动排出纸张。
若仍未排出，请从耗材后方或后门手动取出纸张，之后打印将继续。</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam_Duplex_Nofeed</source>
        <translation>卡纸：双面单元未进纸</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam_Duplex_Help</source>
        <translation>打开上盖再合上，打印机会自动排出纸张。
若仍未排出，请拉出纸盒、打开双面单元盖板手动取出纸张，之后打印将继续。</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam__Paper_Remained</source>
        <translation>卡纸：机内有残留纸张</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam__Nofeed</source>
        <translation>未进纸，请添加纸张后轻按开始键继续打印。</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam_Nofeed_In_R72_SFP</source>
        <translation>未进纸，请添加纸张后按确定键继续打印。</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam__Regist</source>
        <translation>卡纸：对位处</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam_Regist_Help</source>
        <translation>打开上盖再合上，打印机会自动排出纸张。
若仍未排出，请取出耗材，从其后方手动取出纸张，之后打印将继续。</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam__Exit_NotReach</source>
        <translation>卡纸：机器内部</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam__Exit</source>
        <translation>卡纸：出纸口</translation>
    </message>
    <message>
        <source>ResStr_PDL_Memory_Overflow</source>
        <translation>PDL内存溢出</translation>
    </message>
    <message>
        <source>ResStr_Polygon_Motor_on_timeout_error</source>
        <translation>多面镜电机启动超时错误</translation>
    </message>
    <message>
        <source>ResStr_Polygon_Motor_off_timeout_error</source>
        <translation>多面镜电机停止超时错误</translation>
    </message>
    <message>
        <source>ResStr_Polygon_Motor_lock_signal_error</source>
        <translation>多面镜电机锁定信号错误</translation>
    </message>
    <message>
        <source>ResStr_Beam_synchronize_error</source>
        <translation>光束同步错误</translation>
    </message>
    <message>
        <source>ResStr_Bias_leak</source>
        <translation>偏压泄漏</translation>
    </message>
    <message>
        <source>ResStr_plate_action_error</source>
        <translation>托板动作错误</translation>
    </message>
    <message>
        <source>ResStr_Main_Motor_error</source>
        <translation>主电机错误</translation>
    </message>
    <message>
        <source>ResStr_Fan_Motor_error</source>
        <translation>风扇电机错误</translation>
    </message>
    <message>
        <source>ResStr_Fuser_thermistor_error</source>
        <translation>定影热敏电阻错误</translation>
    </message>
    <message>
        <source>ResStr_Fuser_reload_error</source>
        <translation>定影重新加热错误</translation>
    </message>
    <message>
        <source>ResStr_High_temperature_soft_check_error</source>
        <translation>高温软件检测错误</translation>
    </message>
    <message>
        <source>ResStr_High_temperature_hard_check_error</source>
        <translation>高温硬件检测错误</translation>
    </message>
    <message>
        <source>ResStr_Fuser_full_heater_error</source>
        <translation>定影加热器全开错误</translation>
    </message>
    <message>
        <source>ResStr_Fuser_3times_jam_error</source>
        <translation>定影连续三次卡纸错误</translation>
    </message>
    <message>
        <source>ResStr_Low_voltage_fuser_reload_error</source>
        <translation>低电压定影重新加热错误</translation>
    </message>
    <message>
        <source>ResStr_Machine_thermistor_error</source>
        <translation>机器热敏电阻错误</translation>
    </message>
    <message>
        <source>ResStr_Print_timeout</source>
        <translation>打印超时！</translation>
    </message>
    <message>
        <source>ResStr_Print_request_signal_doesnt_come</source>
        <translation>未收到打印请求信号</translation>
    </message>
    <message>
        <source>ResStr_Scanner_not_found_home_position</source>
        <translation>扫描仪找不到原位</translation>
    </message>
    <message>
        <source>ResStr_Wireless_Dongle_Config_Fail</source>
        <translation>无线模块配置失败</translation>
    </message>
    <message>
        <source>ResStr_Scan_Calibration_Error</source>
        <translation>扫描校准错误</translation>
    </message>
    <message>
        <source>ResStr_Touch_Panel_Error</source>
        <translation>触摸屏错误</translation>
    </message>
    <message>
        <source>ResStr_DMA_Error</source>
        <translation>DMA错误</translation>
    </message>
    <message>
        <source>The fuser high temperature elect error is misreport</source>
        <translation>定影高温电气错误误报</translation>
    </message>
    <message>
        <source>The fuser temperature rise is fail to reach the standard</source>
        <translation>定影温度上升未达标准</translation>
    </message>
    <message>
        <source>The fuser temperature is not up to 45 degrees</source>
        <translation>定影温度未达到45℃</translation>
    </message>
    <message>
        <source>ResStr_Init</source>
        <translation>初始化中</translation>
    </message>
    <message>
        <source>ResStr_Printing</source>
        <translation>打印中</translation>
    </message>
    <message>
        <source>ResStr_Calibrating</source>
        <translation>校准中</translation>
    </message>
    <message>
        <source>ResStr_Cleaning</source>
        <translation>清洗中</translation>
    </message>
    <message>
        <source>ResStr_PaperSizeMismatch</source>
        <translation>纸张尺寸不匹配。</translation>
    </message>
    <message>
        <source>PaperSizeMismatch_Please_Restart</source>
        <translation>请放入与任务相符尺寸的纸张，然后重启打印机。</translation>
    </message>
    <message>
        <source>ResStr_PaperJam</source>
        <translation>卡纸。</translation>
    </message>
    <message>
        <source>PaperJam_Please_Clean_Restart</source>
        <translation>请清除卡住的纸张，然后重启打印机。</translation>
    </message>
    <message>
        <source>ResStr_PaperFetchFail</source>
        <translation>取纸失败。</translation>
    </message>
    <message>
        <source>PaperFetchFail_PutPaper_Restart</source>
        <translation>请重新放好纸张，然后重启打印机。</translation>
    </message>
    <message>
        <source>ResStr_FontCoverOpen</source>
        <translation>前盖已打开。</translation>
    </message>
    <message>
        <source>ResStr_CarrierStallOnHome</source>
        <translation>墨车卡在原位。</translation>
    </message>
    <message>
        <source>ResStr_KPrintheadMismatch</source>
        <translation>黑色打印头不匹配。</translation>
    </message>
    <message>
        <source>ResStr_ColorPrintheadMismatch</source>
        <translation>彩色打印头不匹配。</translation>
    </message>
    <message>
        <source>ResStr_BlackPrintheadCircuitFault</source>
        <translation>黑色打印头过流。</translation>
    </message>
    <message>
        <source>ResStr_ColorPrintheadCircuitFault</source>
        <translation>彩色打印头过流。</translation>
    </message>
    <message>
        <source>ResStr_VLPrintheadCircuitFault</source>
        <translation>两个打印头电压故障。</translation>
    </message>
    <message>
        <source>ResStr_KPrintheadFault</source>
        <translation>黑色打印头故障。</translation>
    </message>
    <message>
        <source>ResStr_ColorPrintheadFault</source>
        <translation>彩色打印头故障。</translation>
    </message>
    <message>
        <source>ResStr_KPrintheadNotDetected</source>
        <translation>未检测到黑色打印头。</translation>
    </message>
    <message>
        <source>ResStr_ColorPrintheadNotDetected</source>
        <translation>未检测到彩色打印头。</translation>
    </message>
    <message>
        <source>ResStr_KPrintheadAbnormalyRecognition</source>
        <translation>无法识别黑色打印头。</translation>
    </message>
    <message>
        <source>ResStr_ColorPrintheadAbnormalyRecognition</source>
        <translation>无法识别彩色打印头。</translation>
    </message>
    <message>
        <source>PaperJam_CleanPaper_Restart</source>
        <translation>请清除纸路中的全部纸张，然后重启打印机。</translation>
    </message>
    <message>
        <source>ResStr_KInkEmpty</source>
        <translation>黑色墨水已用尽。</translation>
    </message>
    <message>
        <source>ResStr_CInkEmpty</source>
        <translation>青色墨水已用尽。</translation>
    </message>
    <message>
        <source>ResStr_MInkEmpty</source>
        <translation>品红色墨水已用尽。</translation>
    </message>
    <message>
        <source>ResStr_YInkEmpty</source>
        <translation>黄色墨水已用尽。</translation>
    </message>
    <message>
        <source>ResStr_PrinterLifeEnd</source>
        <translation>打印机已达到使用寿命。</translation>
    </message>
    <message>
        <source>ResStr_ChooseLanguageAtFirst</source>
        <translation>请先在打印机上选择语言。</translation>
    </message>
    <message>
        <source>ResStr_CalibrateAtFirst</source>
        <translation>请先校准打印头。</translation>
    </message>
    <message>
        <source>ResStr_CalibrationMotorReturnHomeFail</source>
        <translation>校准电机未能回到原位。</translation>
    </message>
    <message>
        <source>ResStr_ScannerHomeDetectionFail</source>
        <translation>扫描仪原位检测失败。</translation>
    </message>
    <message>
        <source>ResStr_ScannerMotorError</source>
        <translation>扫描仪电机错误。</translation>
    </message>
    <message>
        <source>ResStr_ScannerCalibrationFail</source>
        <translation>扫描仪校准失败。</translation>
    </message>
    <message>
        <source>ResStr_ScannerModuleCommunicationFail</source>
        <translation>扫描模块通信失败。</translation>
    </message>
    <message>
        <source>ResStr_ScannerSystemProgramError</source>
        <translation>扫描仪系统程序错误。</translation>
    </message>
    <message>
        <source>ResStr_CalibrationFail</source>
        <translation>校准失败。</translation>
    </message>
    <message>
        <source>CalibrationFail_Restart</source>
        <translation>请重启打印机后重新校准。</translation>
    </message>
    <message>
        <source>(Error_Code:%1)</source>
        <translation>（错误代码：%1）</translation>
    </message>
    <message>
        <source>ResStr_Online</source>
        <translation>在线</translation>
    </message>
    <message>
        <source>ResStr_Unsupported</source>
        <translation>不支持该功能</translation>
    </message>
    <message>
        <source>ResStr_The_machine_is_busy__please_try_later_</source>
        <translation>机器忙碌，请稍后再试。</translation>
    </message>
    <message>
        <source>ResStr_Operation_can_not_be_carried_out_due_to_machine_malfunction_</source>
        <translation>机器发生故障，无法完成操作。</translation>
    </message>
    <message>
        <source>ResStr_Operation_cannot_be_carried_out_due_to_insufficient_memory_or_hard_disk_space_Please_try_again_after_freeing_memory_or_hard_disk_space_</source>
        <translation>内存或磁盘空间不足，无法完成操作。请释放部分内存或磁盘空间后重试。</translation>
    </message>
    <message>
        <source>Auto Document Feeder is empty</source>
        <translation>自动进稿器中没有原稿。</translation>
    </message>
    <message>
        <source>The device memory is occupied by print jobs and cannot be scanned.</source>
        <translation>设备内存被打印任务占用，无法扫描。</translation>
    </message>
    <message>
        <source>The disk space of the scan save path is insufficient. Please change the save path!</source>
        <translation>扫描保存路径的磁盘空间不足，请更换保存路径后重试！</translation>
    </message>
    <message>
        <source>Scan_Cancel</source>
        <translation>扫描已取消</translation>
    </message>
    <message>
        <source>ResStr_ScanFail</source>
        <translation>扫描失败！</translation>
    </message>
</context>
<context>
    <name>USBDeviceAddPage</name>
    <message>
        <source>Discovered a USB device</source>
        <translation>发现一台 USB 设备</translation>
    </message>
    <message>
        <source>Is it connected to WI-FI</source>
        <translation>是否连接 WI-FI</translation>
    </message>
    <message>
        <source>After success connect to WI-FI, WI-FI and USB devices will be added</source>
        <translation>成功连接 WI-FI 后，将同时添加 WI-FI 和 USB 设备</translation>
    </message>
    <message>
        <source>Click "Cancel" only add USB devices to list</source>
        <translation>点击“取消”仅将 USB 设备添加到列表</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Start Connect</source>
        <translation>开始连接</translation>
    </message>
</context>
<context>
    <name>USBDeviceAddResultPage</name>
    <message>
        <source>WI-FI add success</source>
        <translation>WI-FI 添加成功</translation>
    </message>
    <message>
        <source>WI-FI add failed</source>
        <translation>WI-FI 添加失败</translation>
    </message>
    <message>
        <source>USB add success</source>
        <translation>USB 添加成功</translation>
    </message>
    <message>
        <source>USB add failed</source>
        <translation>USB 添加失败</translation>
    </message>
    <message>
        <source>Start Using</source>
        <translation>开始使用</translation>
    </message>
</context>
<context>
    <name>USBDeviceAutoAddDetected</name>
    <message>
        <source>Automatically add USB devices ...</source>
        <translation>正在自动添加 USB 设备 ...</translation>
    </message>
</context>
<context>
    <name>UpdateFailPage</name>
    <message>
        <source>Update failed!</source>
        <translation>更新失败！</translation>
    </message>
    <message>
        <source>Check network and retry.</source>
        <translation>请检查网络后重试。</translation>
    </message>
    <message>
        <source>Return Home</source>
        <translation>返回首页</translation>
    </message>
</context>
<context>
    <name>UpdateHeader</name>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Zelmar Page</source>
        <translation>泽马页</translation>
    </message>
    <message>
        <source>Zelmar Print</source>
        <translation>泽马打印</translation>
    </message>
</context>
<context>
    <name>UpdatingNewPage</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The package has been downloaded. Click to update and install.</source>
        <translation>安装包已下载完成，点击更新并安装。</translation>
    </message>
    <message>
        <source>Updating to the new version....</source>
        <translation>正在更新到新版本....</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
</context>
<context>
    <name>UsbSteps</name>
    <message>
        <source>Please confirm the following actions:</source>
        <translation>请确认以下操作：</translation>
    </message>
</context>
<context>
    <name>WLANPage</name>
    <message>
        <source>Not connected to the network</source>
        <translation>未连接网络</translation>
    </message>
    <message>
        <source>Connect Network</source>
        <translation>连接网络</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>加载中</translation>
    </message>
    <message>
        <source>CHECK_THE_NETWORK</source>
        <translation>打印机与电脑不在同一网络中，请检查网络环境！</translation>
    </message>
    <message>
        <source>Replace Network</source>
        <translation>更换网络</translation>
    </message>
    <message>
        <source>Add Device</source>
        <translation>添加设备</translation>
    </message>
    <message>
        <source>In get printer information</source>
        <translation>正在获取打印机信息</translation>
    </message>
    <message>
        <source>Added device failed!</source>
        <translation>添加设备失败！</translation>
    </message>
    <message>
        <source>Operation failed!</source>
        <translation>操作失败！</translation>
    </message>
    <message>
        <source>Connection failed, please try again.</source>
        <translation>连接失败，请重试。</translation>
    </message>
    <message>
        <source>PASSWORD_ERROR</source>
        <translation>网络安全密钥不正确，请重试。</translation>
    </message>
    <message>
        <source>Save_set_success</source>
        <translation>设置保存成功</translation>
    </message>
    <message>
        <source>Hotspot</source>
        <translation>热点</translation>
    </message>
    <message>
        <source>Hotspot Name</source>
        <translation>热点名称</translation>
    </message>
    <message>
        <source>Hotspot Password</source>
        <translation>热点密码</translation>
    </message>
    <message>
        <source>Wireless Network</source>
        <translation>无线网络</translation>
    </message>
    <message>
        <source>Wireless Name: </source>
        <translation>无线名称：</translation>
    </message>
    <message>
        <source>Network settings (IPv4/IPv6)</source>
        <translation>网络设置 </translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
</context>
<context>
    <name>WiFiSettingWindow</name>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Set and add</source>
        <translation>设置并添加</translation>
    </message>
    <message>
        <source>Set and connect</source>
        <translation>设置并连接</translation>
    </message>
    <message>
        <source>Open Wi-Fi</source>
        <translation>开放 Wi-Fi</translation>
    </message>
    <message>
        <source>Password cannot be less than 8 characters</source>
        <translation>密码不能少于 8 个字符</translation>
    </message>
    <message>
        <source>Wi-Fi</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>Select the detected Wi-Fi or manually add a wireless network.</source>
        <translation>请选择检测到的Wi-Fi，或手动添加无线网络。</translation>
    </message>
    <message>
        <source>Add Method</source>
        <translation>添加方式</translation>
    </message>
    <message>
        <source>Select Add</source>
        <translation>选择添加</translation>
    </message>
    <message>
        <source>Manual Add</source>
        <translation>手动添加</translation>
    </message>
    <message>
        <source>Network Name</source>
        <translation>网络名称</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>安全类型</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ZConfig</name>
    <message>
        <source>Zelmar Page</source>
        <translation>泽马页</translation>
    </message>
    <message>
        <source>DO Vadar</source>
        <translation>道瓦达</translation>
    </message>
    <message>
        <source>Zelmar Print</source>
        <translation>泽马打印</translation>
    </message>
</context>
<context>
    <name>ZDeleteConfirm</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
</context>
<context>
    <name>ZDeviceDetailItem</name>
    <message>
        <source>buleEmpty</source>
        <translation>青色墨水已用尽</translation>
    </message>
    <message>
        <source>blackEmpty</source>
        <translation>黑色墨水已用尽</translation>
    </message>
    <message>
        <source>redEmpty</source>
        <translation>品红色墨水已用尽</translation>
    </message>
    <message>
        <source>yellowEmpty</source>
        <translation>黄色墨水已用尽</translation>
    </message>
    <message>
        <source>tonerEmpty</source>
        <translation>多种墨水已用尽</translation>
    </message>
    <message>
        <source>allTonerEmpty</source>
        <translation>全部墨水已用尽</translation>
    </message>
    <message>
        <source>tonerNormal</source>
        <translation>墨水充足</translation>
    </message>
    <message>
        <source>USB Printer Offline Help</source>
        <translation>USB打印机离线帮助</translation>
    </message>
    <message>
        <source>WiFi Printer Offline Help</source>
        <translation>WiFi打印机离线帮助</translation>
    </message>
    <message>
        <source>Calibrate the print head for optimal service.</source>
        <translation>请校准打印头以获得最佳打印效果。</translation>
    </message>
    <message>
        <source>To Calibration</source>
        <translation>去校准</translation>
    </message>
    <message>
        <source>View Detail</source>
        <translation>查看详情</translation>
    </message>
    <message>
        <source>Consumable replenishment</source>
        <translation>耗材补充</translation>
    </message>
    <message>
        <source>Remain Toner</source>
        <translation>剩余粉量</translation>
    </message>
    <message>
        <source>Remain Toner: </source>
        <translation>剩余粉量：</translation>
    </message>
    <message>
        <source>EPY: </source>
        <translation>预计可打印：</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>页</translation>
    </message>
</context>
<context>
    <name>ZFileDialog</name>
    <message>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
    <message>
        <source>Choose Save File</source>
        <translation>选择保存文件</translation>
    </message>
    <message>
        <source>Choose File</source>
        <translation>选择文件</translation>
    </message>
</context>
<context>
    <name>ZGuideItem</name>
    <message>
        <source>OpenVideo</source>
        <translation>开箱视频</translation>
    </message>
    <message>
        <source>ConnectVideo</source>
        <translation>连接视频</translation>
    </message>
    <message>
        <source>QuickGuide</source>
        <translation>快速指南</translation>
    </message>
    <message>
        <source>UserManual</source>
        <translation>用户手册</translation>
    </message>
</context>
<context>
    <name>ZLabelPassword</name>
    <message>
        <source>Input password</source>
        <translation>请输入密码</translation>
    </message>
</context>
</TS>