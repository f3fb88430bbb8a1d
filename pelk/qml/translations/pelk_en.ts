<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en_US">
<context>
    <name>AboutPELK</name>
    <message>
        <source>About PELK</source>
        <translation>About PELK</translation>
    </message>
    <message>
        <source>Zelmar Page</source>
        <translation>Zelmar Page</translation>
    </message>
    <message>
        <source>Zelmar Print</source>
        <translation>Zelmar Print</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version </translation>
    </message>
    <message>
        <source>LEGAL_NOTICE</source>
        <translation>© Zelmar Imaging. All rights reserved.</translation>
    </message>
    <message>
        <source>CheckUpdate</source>
        <translation>Check for updates</translation>
    </message>
</context>
<context>
    <name>AddDeviceWithIPView</name>
    <message>
        <source>The network printer already exists!</source>
        <translation>The network printer already exists!</translation>
    </message>
    <message>
        <source>In get printer information</source>
        <translation>In get printer information</translation>
    </message>
    <message>
        <source>NO_FOUND_PRINTER</source>
        <translation>No printer found on the network, please confirm:</translation>
    </message>
    <message>
        <source>PRINTER_ON
COMPUTER_WI-FI_ON
CHECK_IP
CHECK_NETWORK
</source>
        <translation>· The printer is turned on. 
· The computer's WI-FI is turned on.
· The printer IP address is filled in correctly. 
· Ensure that the printer and computer are connected to the same WI-FI network, and that the first two digits of the IP address are the same.</translation>
    </message>
    <message>
        <source>PRINTER_ON
COMPUTER_WI-FI_OR_NET_ON
CHECK_IP
CHECK_NET
</source>
        <translation>· The printer is turned on. 
· The computer's WI-FI is turned on, or the computer is connected to network. 
· The printer IP address is filled in correctly. 
· Ensure that the printer and computer are connected to the same network, and that the first two segments of the IP address match.</translation>
    </message>
    <message>
        <source>NO_SUPPORT_DEVICE</source>
        <translation>This device model is not supported, please check and operate again.</translation>
    </message>
    <message>
        <source>Added device failed!</source>
        <translation>Added device failed!</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>IP_ADD_DEVICE</source>
        <translation>Add device with IP address</translation>
    </message>
    <message>
        <source>Printer's IP Address</source>
        <translation>Printer's IP Address</translation>
    </message>
    <message>
        <source>How to get IP Address of printer?</source>
        <translation>How to get IP Address of printer?</translation>
    </message>
    <message>
        <source>Print the information page using the printer, and look for the network information section on the information page.</source>
        <translation>Print the information page using the printer, and look for the network information section on the information page.</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Next</translation>
    </message>
</context>
<context>
    <name>AddNewDevicePage</name>
    <message>
        <source>Add a printer to get started.</source>
        <translation>Add a printer to get started.</translation>
    </message>
    <message>
        <source>Search Device</source>
        <translation>Search Device</translation>
    </message>
    <message>
        <source>Help Center</source>
        <translation>Help Center</translation>
    </message>
</context>
<context>
    <name>AdvancedPage</name>
    <message>
        <source>Loading</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>Operation failed!</source>
        <translation>Operation failed!</translation>
    </message>
    <message>
        <source>Save_set_success</source>
        <translation>Save settings successfully</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>Top margin</source>
        <translation>Top margin</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>Left margin</source>
        <translation>Left margin</translation>
    </message>
    <message>
        <source>Image density</source>
        <translation>Image density</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>Low humidity mode</source>
        <translation>Low humidity mode</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
</context>
<context>
    <name>AllDevicesListPage</name>
    <message>
        <source>Printer deleted error!</source>
        <translation>Printer deleted error!</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>ID Card Copy</source>
        <translation>ID Card Copy</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>This operation isn't allowed in current. Please check the device status, then retry!</source>
        <translation>This operation isn't allowed in current. Please check the device status, then retry!</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this device?</source>
        <translation>Are you sure you want to delete this device?</translation>
    </message>
    <message>
        <source>Unplug USB cable before attempting to delete device.</source>
        <translation>Unplug USB cable before attempting to delete device.</translation>
    </message>
    <message>
        <source>Removing...</source>
        <translation>Removing...</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <source>Failed to add printer to SDK.</source>
        <translation>Failed to add printer to SDK.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Remove Device</translation>
    </message>
</context>
<context>
    <name>AlreadyNewUpdatePage</name>
    <message>
        <source>This is already the latest version!</source>
        <translation>This is already the latest version!</translation>
    </message>
    <message>
        <source>Current version</source>
        <translation>Current version</translation>
    </message>
</context>
<context>
    <name>CalibrationTipsPage</name>
    <message>
        <source>Print head calibration</source>
        <translation>Print head calibration</translation>
    </message>
    <message>
        <source>By calibrating the print head, enhance the print quality.</source>
        <translation>By calibrating the print head, enhance the print quality.</translation>
    </message>
    <message>
        <source>Begin calibration.</source>
        <translation>Begin calibration.</translation>
    </message>
    <message>
        <source>I have loaded a blank A4 paper.</source>
        <translation>I have loaded a blank A4 paper.</translation>
    </message>
</context>
<context>
    <name>CheckFWVersion</name>
    <message>
        <source>Tips</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>1.Ensure the printer and computer are connected to the network.
2.Don't restart the printer during the network upgrade.</source>
        <translation>1.Ensure the printer and computer are connected to the network.
2.Don't restart the printer during the network upgrade.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>StartUpgrade</source>
        <translation>StartUpgrade</translation>
    </message>
    <message>
        <source>Checking firmware version 
Please wait...</source>
        <translation>Checking firmware version 
Please wait...</translation>
    </message>
    <message>
        <source>Discovered new firmware version</source>
        <translation>Discovered new firmware version</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>Already on the latest firmware version</source>
        <translation>Already on the latest firmware version</translation>
    </message>
    <message>
        <source>Failed to obtain firmware</source>
        <translation>Failed to obtain firmware</translation>
    </message>
    <message>
        <source>Please check network and try again.</source>
        <translation>Please check network and try again.</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>CopyGuide2</name>
    <message>
        <source>Tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>Copy the first document</source>
        <translation>Copy the first document</translation>
    </message>
    <message>
        <source>Copy the second document</source>
        <translation>Copy the second document</translation>
    </message>
    <message>
        <source>Copy the third document</source>
        <translation>Copy the third document</translation>
    </message>
    <message>
        <source>Copy the first side of the document</source>
        <translation>Copy the first side of the document</translation>
    </message>
    <message>
        <source>Copy the second side of the document</source>
        <translation>Copy the second side of the document</translation>
    </message>
    <message>
        <source>Nup_guide_step_1</source>
        <translation>Place the first page of the original document and start copying.</translation>
    </message>
    <message>
        <source>Duplex_guide_step_1</source>
        <translation>Place the first page of the original document and start copying.</translation>
    </message>
    <message>
        <source>R72_Nup_guide_step_2</source>
        <translation>After scanning the first side, place the next page of the original document.</translation>
    </message>
    <message>
        <source>Nup_guide_step_2</source>
        <translation>After the green light flashes on the start button of the panel, place the next page of the original manuscript</translation>
    </message>
    <message>
        <source>R72_Duplex_guide_step_2</source>
        <translation>After scanning the first side, place the next page in the same position and press the start button to continue scanning.</translation>
    </message>
    <message>
        <source>Duplex_guide_step_2</source>
        <translation>After the green light flashes on the panel start button, place the next page of the original manuscript and click the start button.</translation>
    </message>
    <message>
        <source>R72_Nup_guide_step_3</source>
        <translation>Continue to place the original document and press the start button on the printer control panel until the copying is complete.</translation>
    </message>
    <message>
        <source>Nup_guide_step_3</source>
        <translation>Continue inserting the original manuscript and lightly press the start button on the printer's touch panel until the copy is complete</translation>
    </message>
</context>
<context>
    <name>CopyGuide3</name>
    <message>
        <source>Tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>Long-edge flipping</source>
        <translation>Long-edge flipping</translation>
    </message>
    <message>
        <source>Flip on long edge (like turning the pages of a book)</source>
        <translation>Flip on long edge (like turning the pages of a book)</translation>
    </message>
    <message>
        <source>Short-edge flipping</source>
        <translation>Short-edge flipping</translation>
    </message>
    <message>
        <source>Flip on short  edge (like flipping a notepad over the top)</source>
        <translation>Flip on short  edge (like flipping a notepad over the top)</translation>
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
        <translation>Plain</translation>
    </message>
    <message>
        <source>Recycled</source>
        <translation>Recycled</translation>
    </message>
    <message>
        <source>Thick</source>
        <translation>Thick</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>COPY_OPERATION_GUIDE</source>
        <translation>Place the original manuscript in the scanning area, cover the panel, set the copying parameters, and click</translation>
    </message>
    <message>
        <source>Start Copying</source>
        <translation>Start Copying</translation>
    </message>
    <message>
        <source>Copy Settings</source>
        <translation>Copy Settings</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>Copies</translation>
    </message>
    <message>
        <source>Density</source>
        <translation>Density</translation>
    </message>
    <message>
        <source>Lighter</source>
        <translation>Lighter</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Darker</source>
        <translation>Darker</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>Type of Document</source>
        <translation>Type of Document</translation>
    </message>
    <message>
        <source>Photo</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Document Size</source>
        <translation>Document Size</translation>
    </message>
    <message>
        <source>Simplex/Duplex</source>
        <translation>Simplex/Duplex</translation>
    </message>
    <message>
        <source>Single-sided</source>
        <translation>Single-sided</translation>
    </message>
    <message>
        <source>Double-sided</source>
        <translation>Double-sided</translation>
    </message>
    <message>
        <source>SrcFlipDirection</source>
        <translation>SrcFlipDirection</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>LongEdge</source>
        <translation>Long Edge</translation>
    </message>
    <message>
        <source>ShortEdge</source>
        <translation>Short Edge</translation>
    </message>
    <message>
        <source>DPI</source>
        <translation>DPI</translation>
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
        <translation>Output Paper Size</translation>
    </message>
    <message>
        <source>OutFlipDirection</source>
        <translation>OutFlipDirection</translation>
    </message>
    <message>
        <source>Duplex Mode</source>
        <translation>2-Sided</translation>
    </message>
    <message>
        <source>Paper Type</source>
        <translation>Paper Type</translation>
    </message>
    <message>
        <source>N-in-1 Copy</source>
        <translation>N-in-1</translation>
    </message>
    <message>
        <source>1-in-1 Copy</source>
        <translation>1-in-1 Copy</translation>
    </message>
    <message>
        <source>2-in-1 Copy</source>
        <translation>2-in-1 Copy</translation>
    </message>
    <message>
        <source>4-in-1 Copy</source>
        <translation>4-in-1 Copy</translation>
    </message>
    <message>
        <source>9-in-1 Copy</source>
        <translation>9-in-1 Copy</translation>
    </message>
    <message>
        <source>Start Copy</source>
        <translation>Start Copy</translation>
    </message>
</context>
<context>
    <name>DeviceInfoPage</name>
    <message>
        <source>Serial number</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this device?</source>
        <translation>Are you sure you want to delete this device?</translation>
    </message>
    <message>
        <source>Device information</source>
        <translation>Device information</translation>
    </message>
    <message>
        <source>Device model</source>
        <translation>Device model</translation>
    </message>
    <message>
        <source>Firmware update</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>Firmware version: </source>
        <translation>Firmware version: </translation>
    </message>
    <message>
        <source>Inspect</source>
        <translation>Inspect</translation>
    </message>
    <message>
        <source>Delete device</source>
        <translation>Delete device</translation>
    </message>
    <message>
        <source>Remove current device</source>
        <translation>Remove current device</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>DeviceSettingPage</name>
    <message>
        <source>Device Info</source>
        <translation>Device Info</translation>
    </message>
    <message>
        <source>WLAN</source>
        <translation>WLAN</translation>
    </message>
    <message>
        <source>Ethernet</source>
        <translation>Ethernet</translation>
    </message>
    <message>
        <source>Power Save</source>
        <translation>Power Save</translation>
    </message>
    <message>
        <source>Maint.</source>
        <translation>Maint.</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>Print Setting</source>
        <translation>Print Setting</translation>
    </message>
</context>
<context>
    <name>EnterpriseWIFISettingPage</name>
    <message>
        <source>Certificate Files</source>
        <translation>Certificate Files</translation>
    </message>
    <message>
        <source>(Installed)</source>
        <translation>(Installed)</translation>
    </message>
    <message>
        <source>(Noinstalled)</source>
        <translation>(Noinstalled)</translation>
    </message>
    <message>
        <source>(Optional)</source>
        <translation>(Optional)</translation>
    </message>
    <message>
        <source>Enterprise Wi-Fi Networking</source>
        <translation>Enterprise Wi-Fi Networking</translation>
    </message>
    <message>
        <source>Connect printer to WPA2/WPA3-Enterprise Wi-Fi.</source>
        <translation>Connect printer to WPA2/WPA3-Enterprise Wi-Fi.</translation>
    </message>
    <message>
        <source>Basic network information</source>
        <translation>Basic network information</translation>
    </message>
    <message>
        <source>Add Method</source>
        <translation>Add Method</translation>
    </message>
    <message>
        <source>Select Add</source>
        <translation>Select Add</translation>
    </message>
    <message>
        <source>Manual Add</source>
        <translation>Manual Add</translation>
    </message>
    <message>
        <source>Network Name</source>
        <translation>Network Name</translation>
    </message>
    <message>
        <source>EAP</source>
        <translation>EAP</translation>
    </message>
    <message>
        <source>Authentication information</source>
        <translation>Authentication information</translation>
    </message>
    <message>
        <source>Anonymous ID</source>
        <translation>Anonymous ID</translation>
    </message>
    <message>
        <source>Enter anonymous identifier (optional)</source>
        <translation>Enter anonymous identifier (optional)</translation>
    </message>
    <message>
        <source>Anonymous ID for initial auth (leave blank or use anonymous</source>
        <translation>Anonymous ID for initial auth (leave blank or use anonymous</translation>
    </message>
    <message>
        <source>User ID</source>
        <translation>User ID</translation>
    </message>
    <message>
        <source>Enter user ID (optional)</source>
        <translation>Enter user ID (optional)</translation>
    </message>
    <message>
        <source>Enter user ID</source>
        <translation>Enter user ID</translation>
    </message>
    <message>
        <source>KeyPassword</source>
        <translation>KeyPassword</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Enter certificate password (optional).</source>
        <translation>Enter certificate password (optional).</translation>
    </message>
    <message>
        <source>Enter certificate password</source>
        <translation>Enter certificate password</translation>
    </message>
    <message>
        <source>TLS: password for user's private key (if cert/key is protected).</source>
        <translation>TLS: password for user's private key (if cert/key is protected).</translation>
    </message>
    <message>
        <source>Server ID</source>
        <translation>Server ID</translation>
    </message>
    <message>
        <source>Enter server identity (optional)</source>
        <translation>Enter server identity (optional)</translation>
    </message>
    <message>
        <source>Server identity for RADIUS auth (usually CN/SAN from cert)</source>
        <translation>Server identity for RADIUS auth (usually CN/SAN from cert)</translation>
    </message>
    <message>
        <source>Server Domain</source>
        <translation>Server Domain</translation>
    </message>
    <message>
        <source>Enter server domain name (optional)</source>
        <translation>Enter server domain name (optional)</translation>
    </message>
    <message>
        <source>RADIUS server identity (typically DNS.1 from cert)</source>
        <translation>RADIUS server identity (typically DNS.1 from cert)</translation>
    </message>
    <message>
        <source>Certificate Configuration</source>
        <translation>Certificate Configuration</translation>
    </message>
    <message>
        <source>CA Certificate</source>
        <translation>CA Certificate</translation>
    </message>
    <message>
        <source>User Certificate</source>
        <translation>User Certificate</translation>
    </message>
    <message>
        <source>User Key</source>
        <translation>User Key</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>EthernetPage</name>
    <message>
        <source>Loading</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>Operation failed!</source>
        <translation>Operation failed!</translation>
    </message>
    <message>
        <source>Save_set_success</source>
        <translation>Save settings successfully</translation>
    </message>
    <message>
        <source>Network cable connection</source>
        <translation>Network cable connection</translation>
    </message>
    <message>
        <source>Network settings (IPv4/IPv6)</source>
        <translation>Network settings </translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
</context>
<context>
    <name>FWUpgrading</name>
    <message>
        <source>OTAUpgrading Failed!</source>
        <translation>OTAUpgrading Failed!</translation>
    </message>
    <message>
        <source>Firmware is upgrading.
Please wait...</source>
        <translation>Firmware is upgrading.
Please wait...</translation>
    </message>
    <message>
        <source>Upgraded to the latest firmware version</source>
        <translation>Upgraded to the latest firmware version</translation>
    </message>
    <message>
        <source>Upgrade failed.</source>
        <translation>Upgrade failed.</translation>
    </message>
    <message>
        <source>Please check your network and try upgrading again.</source>
        <translation>Please check your network and try upgrading again.</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>FindNewUpdatePage</name>
    <message>
        <source>New version discovered!</source>
        <translation>New version discovered!</translation>
    </message>
    <message>
        <source>Current version</source>
        <translation>Current version</translation>
    </message>
    <message>
        <source>New version discovered</source>
        <translation>New version discovered</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>Update Now</translation>
    </message>
</context>
<context>
    <name>HelpCenterPage</name>
    <message>
        <source>Help Center</source>
        <translation>Help Center</translation>
    </message>
    <message>
        <source>First open box guide!</source>
        <translation>First open box guide!</translation>
    </message>
</context>
<context>
    <name>IDCGuidePage</name>
    <message>
        <source>IDCardCopy</source>
        <translation>ID Card Copy</translation>
    </message>
    <message>
        <source>Copy ID photo side</source>
        <translation>Copy ID photo side</translation>
    </message>
    <message>
        <source>Position ID photo side in scanner, close cover, press Scan on PC.</source>
        <translation>Position ID photo side in scanner, close cover, press Scan on PC.</translation>
    </message>
    <message>
        <source>Copy ID emblem side</source>
        <translation>Copy ID emblem side</translation>
    </message>
    <message>
        <source>IDCopy_guide_2</source>
        <translation>Flip your ID card over and place it in the same position, close cover, press the start button to copy.</translation>
    </message>
    <message>
        <source>Ready to scan ID.</source>
        <translation>Ready to scan ID.</translation>
    </message>
</context>
<context>
    <name>IDCardCopyPage</name>
    <message>
        <source>IDCardCopy</source>
        <translation>ID Card Copy</translation>
    </message>
    <message>
        <source>ID_COPY_OPERATION_GUIDE</source>
        <translation>Place the ID card in the scanning area, cover the panel, set the copying parameters, and click</translation>
    </message>
    <message>
        <source>Start Copying</source>
        <translation>Start Copying</translation>
    </message>
    <message>
        <source>*Use A5 paper vertically for ID copying.</source>
        <translation>*Use A5 paper vertically for ID copying.</translation>
    </message>
    <message>
        <source>Copy Settings</source>
        <translation>Copy Settings</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>Copies</translation>
    </message>
    <message>
        <source>Density</source>
        <translation>Density</translation>
    </message>
    <message>
        <source>Lighter</source>
        <translation>Lighter</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Darker</source>
        <translation>Darker</translation>
    </message>
    <message>
        <source>Output Paper Size</source>
        <translation>Output Paper Size</translation>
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
        <translation>Output Paper Type</translation>
    </message>
    <message>
        <source>Plain</source>
        <translation>Plain</translation>
    </message>
    <message>
        <source>Recycled</source>
        <translation>Recycled</translation>
    </message>
    <message>
        <source>Thick</source>
        <translation>Thick</translation>
    </message>
    <message>
        <source>Layout Sel.</source>
        <translation>Layout Sel.</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>Next Step</source>
        <translation>Next Step</translation>
    </message>
</context>
<context>
    <name>IPDeviceAddResultPage</name>
    <message>
        <source>Added</source>
        <translation>Added</translation>
    </message>
    <message>
        <source>Start using</source>
        <translation>Start using</translation>
    </message>
    <message>
        <source>Configure Wi-Fi</source>
        <translation>Configure Wi-Fi</translation>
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
        <translation>Configure</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>Manual Address</source>
        <translation>Manual Address</translation>
    </message>
    <message>
        <source>Manual DNS</source>
        <translation>Manual DNS</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP Address</translation>
    </message>
    <message>
        <source>Subnet Mask</source>
        <translation>Subnet Mask</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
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
        <translation>Automatically</translation>
    </message>
    <message>
        <source>Link-local only</source>
        <translation>Link-local only</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Prefix Length</source>
        <translation>Prefix Length</translation>
    </message>
    <message>
        <source>IPv6 Address List</source>
        <translation>IPv6 Address List</translation>
    </message>
    <message>
        <source>Stateless Address 1</source>
        <translation>Stateless Address 1</translation>
    </message>
    <message>
        <source>Stateless Address 2</source>
        <translation>Stateless Address 2</translation>
    </message>
    <message>
        <source>Stateless Address 3</source>
        <translation>Stateless Address 3</translation>
    </message>
    <message>
        <source>Automatic Address</source>
        <translation>Automatic Address</translation>
    </message>
    <message>
        <source>Link-Local Address</source>
        <translation>Link-Local Address</translation>
    </message>
    <message>
        <source>Automatic Gateway</source>
        <translation>Automatic Gateway</translation>
    </message>
    <message>
        <source>Incorrect IP settings. Check it and try again.</source>
        <translation>Incorrect IP settings. Check it and try again.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>KasoAligmentPage</name>
    <message>
        <source>Compare with Calibration Page (Standard Mode) for the best fit.</source>
        <translation>Compare with Calibration Page (Standard Mode) for the best fit.</translation>
    </message>
    <message>
        <source>Compare with Calibration Page (Deep Mode 1/2) for the best fit.</source>
        <translation>Compare with Calibration Page (Deep Mode 1/2) for the best fit.</translation>
    </message>
    <message>
        <source>Compare with Calibration Page (Deep Mode 2/2) for the best fit.</source>
        <translation>Compare with Calibration Page (Deep Mode 2/2) for the best fit.</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>No. </translation>
    </message>
    <message>
        <source>item</source>
        <translation> item</translation>
    </message>
    <message>
        <source>Previous page</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation>Next Page</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Submit</translation>
    </message>
</context>
<context>
    <name>KasoAligmentResultPage</name>
    <message>
        <source>Printing head calibration successful.</source>
        <translation>Printing head calibration successful.</translation>
    </message>
    <message>
        <source>Printing head calibration failed.</source>
        <translation>Printing head calibration failed.</translation>
    </message>
    <message>
        <source>Settings-Device Maintenance-Recalibrate print head.</source>
        <translation>Settings-Device Maintenance-Recalibrate print head.</translation>
    </message>
    <message>
        <source>Keep network stable and printer clear.</source>
        <translation>Keep network stable and printer clear.</translation>
    </message>
    <message>
        <source>Check USB connection and ensure printer is idle.</source>
        <translation>Check USB connection and ensure printer is idle.</translation>
    </message>
    <message>
        <source>Return Home Page</source>
        <translation>Return Home Page</translation>
    </message>
    <message>
        <source>Recalibrate</source>
        <translation>Recalibrate</translation>
    </message>
</context>
<context>
    <name>KasoAutoAligmentPage</name>
    <message>
        <source>Please follow the calibration steps below the calibration page.</source>
        <translation>Please follow the calibration steps below the calibration page.</translation>
    </message>
    <message>
        <source>Git it</source>
        <translation>Git it</translation>
    </message>
</context>
<context>
    <name>KasoCalibrationGuide</name>
    <message>
        <source>Tips</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>1. Why print head calibration?</source>
        <translation>1. Why print head calibration?</translation>
    </message>
    <message>
        <source>By calibrating the print head, the print quality can be improved.</source>
        <translation>By calibrating the print head, the print quality can be improved.</translation>
    </message>
    <message>
        <source>How to calibrate a spray head?</source>
        <translation>How to calibrate a spray head?</translation>
    </message>
    <message>
        <source>Step 1: Print the calibration page.</source>
        <translation>Step 1: Print the calibration page.</translation>
    </message>
    <message>
        <source>Step 2: Select the correct sample numbers for each item.</source>
        <translation>Step 2: Select the correct sample numbers for each item.</translation>
    </message>
    <message>
        <source>Step 3: Submit results and return to main page post-calibration.</source>
        <translation>Step 3: Submit results and return to main page post-calibration.</translation>
    </message>
</context>
<context>
    <name>KasoCleanTipsPage</name>
    <message>
        <source>Printing head cleaning</source>
        <translation>Printing head cleaning</translation>
    </message>
    <message>
        <source>After confirmation of cleaning</source>
        <translation>After confirmation of cleaning</translation>
    </message>
    <message>
        <source>A notification will be sent to the printer to print a cleaning test report.</source>
        <translation>A notification will be sent to the printer to print a cleaning test report.</translation>
    </message>
    <message>
        <source>Begin clean.</source>
        <translation>Begin clean.</translation>
    </message>
</context>
<context>
    <name>KasoCopyPage</name>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Place the original in the scanning area, cover the panel, set the copying parameters, and click Start Copying.</source>
        <translation>Place the original in the scanning area, cover the panel, set the copying parameters, and click Start Copying.</translation>
    </message>
    <message>
        <source>Copy Settings</source>
        <translation>Copy Settings</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>Copies</translation>
    </message>
    <message>
        <source>CopyColor</source>
        <translation>Copy Color</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>Copy Quality</source>
        <translation>Copy Quality</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Best</source>
        <translation>Best</translation>
    </message>
    <message>
        <source>Copy Size</source>
        <translation>Copy Size</translation>
    </message>
    <message>
        <source>Start Copy</source>
        <translation>Start Copy</translation>
    </message>
</context>
<context>
    <name>KasoExitCaliPage</name>
    <message>
        <source>Are you sure you want to exit the print head calibration process?</source>
        <translation>Are you sure you want to exit the print head calibration process?</translation>
    </message>
    <message>
        <source>The printer cannot be used normally.</source>
        <translation>The printer cannot be used normally.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>KasoIDCardCopyPage</name>
    <message>
        <source>IDCardCopy</source>
        <translation>ID Card Copy</translation>
    </message>
    <message>
        <source>Put ID in scan area, cover, set copy params, hit Start Copy.</source>
        <translation>Put ID in scan area, cover, set copy params, hit Start Copy.</translation>
    </message>
    <message>
        <source>Copy Settings</source>
        <translation>Copy Settings</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>Copies</translation>
    </message>
    <message>
        <source>*ID card photocopies must be in black and white.</source>
        <translation>*ID card photocopies must be in black and white.</translation>
    </message>
    <message>
        <source>Next Step</source>
        <translation>Next Step</translation>
    </message>
</context>
<context>
    <name>KasoIPInfoSetting</name>
    <message>
        <source>Network settings (IPv4/IPv6)</source>
        <translation>Network settings </translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>Configure</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>Static</source>
        <translation>Static</translation>
    </message>
    <message>
        <source>IP Address:</source>
        <translation>IP Address:</translation>
    </message>
    <message>
        <source>Subnet Mask:</source>
        <translation>Subnet Mask:</translation>
    </message>
    <message>
        <source>Gateway:</source>
        <translation>Gateway:</translation>
    </message>
    <message>
        <source>DNS 1:</source>
        <translation>DNS 1:</translation>
    </message>
    <message>
        <source>DNS 2:</source>
        <translation>DNS 2:</translation>
    </message>
    <message>
        <source>WINS 1:</source>
        <translation>WINS 1:</translation>
    </message>
    <message>
        <source>WINS 2:</source>
        <translation>WINS 2:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>KasoMaintenancePage</name>
    <message>
        <source>A cleaning task has been issued.</source>
        <translation>A cleaning task has been issued.</translation>
    </message>
    <message>
        <source>Failed to issue the cleaning task.</source>
        <translation>Failed to issue the cleaning task.</translation>
    </message>
    <message>
        <source>Nozzle Calibration</source>
        <translation>Nozzle Calibration</translation>
    </message>
    <message>
        <source>Automatic Calibration: Enhancing Print Quality</source>
        <translation>Automatic Calibration: Enhancing Print Quality</translation>
    </message>
    <message>
        <source>General Calibration (For everyday printing)</source>
        <translation>General Calibration (For everyday printing)</translation>
    </message>
    <message>
        <source>Deep Calibration (Professional Equipment)</source>
        <translation>Deep Calibration (Professional Equipment)</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>Nozzle Cleaning</source>
        <translation>Nozzle Cleaning</translation>
    </message>
    <message>
        <source>Clean</source>
        <translation>Clean</translation>
    </message>
</context>
<context>
    <name>KasoWLANPage</name>
    <message>
        <source>Loading</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>Get Wifi Network Failed!</source>
        <translation>Get Wifi Network Failed!</translation>
    </message>
    <message>
        <source>Set Wifi Network Failed!</source>
        <translation>Set Wifi Network Failed!</translation>
    </message>
    <message>
        <source>Wireless Network</source>
        <translation>Wireless Network</translation>
    </message>
    <message>
        <source>Wireless Name: </source>
        <translation>Wireless Name: </translation>
    </message>
    <message>
        <source>Not connected to the network</source>
        <translation>Not connected to the network</translation>
    </message>
    <message>
        <source>Connect Network</source>
        <translation>Connect Network</translation>
    </message>
    <message>
        <source>Replace Network</source>
        <translation>Replace Network</translation>
    </message>
    <message>
        <source>Network settings (IPv4/IPv6)</source>
        <translation>Network settings </translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
</context>
<context>
    <name>KasoWiFiSettingWindow</name>
    <message>
        <source>GetWifiList_Fail</source>
        <translation>Failed to get the Wi-Fi list.</translation>
    </message>
    <message>
        <source>Wi-Fi</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>Select the detected Wi-Fi or manually add a wireless network.</source>
        <translation>Select the detected Wi-Fi or manually add a wireless network.</translation>
    </message>
    <message>
        <source>Add Method</source>
        <translation>Add Method</translation>
    </message>
    <message>
        <source>Select Add</source>
        <translation>Select Add</translation>
    </message>
    <message>
        <source>Manual Add</source>
        <translation>Manual Add</translation>
    </message>
    <message>
        <source>Network Name</source>
        <translation>Network Name</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>NO_Securty</source>
        <translation>None</translation>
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
        <translation>Password</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>LogonPage</name>
    <message>
        <source>Zelmar Print</source>
        <translation>Zelmar Print</translation>
    </message>
    <message>
        <source>User</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Logon</source>
        <translation>Logon</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>All Devices</source>
        <translation>All Devices</translation>
    </message>
    <message>
        <source>Add Device</source>
        <translation>Add Device</translation>
    </message>
    <message>
        <source>Help Center</source>
        <translation>Help Center</translation>
    </message>
    <message>
        <source>App Setting</source>
        <translation>App Setting</translation>
    </message>
    <message>
        <source>Find New</source>
        <translation>New version found</translation>
    </message>
    <message>
        <source>Show Application</source>
        <translation>Show Application</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
</context>
<context>
    <name>MaintenancePage</name>
    <message>
        <source>ResStr_This_operation_will_reset_the_toner</source>
        <translation>This operation will reset the toner to 100%. Please confirm the new toner cartridge has been replaced before performing this.  Do you want to continue?</translation>
    </message>
    <message>
        <source>ResStr_This_operation_will_reset_the_drum</source>
        <translation>This operation will reset the drum status. Please confirm the new drum cartridge has been replaced before performing this.  Do you want to continue?</translation>
    </message>
    <message>
        <source>ResStr_Msg_ScannerColorCalibration</source>
        <translation>The machine will restart and calibrate the scanner colours for a few minutes. Do not switch it off during this time. Do you want to continue?</translation>
    </message>
    <message>
        <source>ResStr_Please_turn_off_the_printer_until_it_cools_to_room_temperature</source>
        <translation>Turn off the printer and let it cool to room temperature before turning it on again.</translation>
    </message>
    <message>
        <source>Operation failed!</source>
        <translation>Operation failed!</translation>
    </message>
    <message>
        <source>Consumables calibration</source>
        <translation>Consumables calibration</translation>
    </message>
    <message>
        <source>Reset Toner</source>
        <translation>Reset Toner</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Reset OPC</source>
        <translation>Reset OPC</translation>
    </message>
    <message>
        <source>Printer Maintenance</source>
        <translation>Printer Maintenance</translation>
    </message>
    <message>
        <source>Fuser Error Clear</source>
        <translation>Fuser Error Clear</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Scanner Color Calibration</source>
        <translation>Scanner Color Calibration</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Calibration</translation>
    </message>
</context>
<context>
    <name>MessageTexts</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Relogin</source>
        <translation>Relogin</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Tip</source>
        <translation>Tip</translation>
    </message>
</context>
<context>
    <name>OnlyUSBDevicesPage</name>
    <message>
        <source>MULTIPLE_DEVICES</source>
        <translation>Multiple USB devices are currently recognized connected
 Please insert the USB in sequence to add devices</translation>
    </message>
    <message>
        <source>In configuration...</source>
        <translation>In configuration...</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <source>USB device add success</source>
        <translation>USB device add success</translation>
    </message>
    <message>
        <source>USB device add failed</source>
        <translation>USB device add failed</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>ONLY_USB</source>
        <translation>Only use USB connection</translation>
    </message>
    <message>
        <source>· The printer is already turned on</source>
        <translation>· The printer is already turned on</translation>
    </message>
    <message>
        <source>· Connect the printer to the computer using the printer USB cable</source>
        <translation>· Connect the printer to the computer using the printer USB cable</translation>
    </message>
    <message>
        <source>RETURN_HOMEPAGE_WAIT_ADD_RESULT</source>
        <translation>· After successful connection, the computer will automatically add a USB printer. Please return to the homepage and wait for the addition result</translation>
    </message>
    <message>
        <source>Back to home</source>
        <translation>Back to home</translation>
    </message>
</context>
<context>
    <name>PELKSettingsPage</name>
    <message>
        <source>Operation Guidance</source>
        <translation>Operation Guidance</translation>
    </message>
    <message>
        <source>Minimize to system tray icon</source>
        <translation>Minimize to system tray icon</translation>
    </message>
</context>
<context>
    <name>PowerSavePage</name>
    <message>
        <source>seconds</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>minutes</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>Operation failed!</source>
        <translation>Operation failed!</translation>
    </message>
    <message>
        <source>Save_set_success</source>
        <translation>Save settings successfully</translation>
    </message>
    <message>
        <source>Sleep</source>
        <translation>Sleep</translation>
    </message>
    <message>
        <source>Time to enter sleep mode</source>
        <translation>Time to enter sleep mode</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Customize</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
</context>
<context>
    <name>SNMPSettingPage</name>
    <message>
        <source>SNMP Protocol version</source>
        <translation>SNMP Protocol version</translation>
    </message>
    <message>
        <source>printer list</source>
        <translation>Printer list</translation>
    </message>
    <message>
        <source>SNMP version</source>
        <translation>SNMP version</translation>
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
        <translation>Community</translation>
    </message>
    <message>
        <source>Security level</source>
        <translation>Security level</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>Encrypted</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Username</translation>
    </message>
    <message>
        <source>AuthPassword:</source>
        <translation>AuthPassword</translation>
    </message>
    <message>
        <source>PrivPassword:</source>
        <translation>PrivPassword</translation>
    </message>
    <message>
        <source>CAUTIOUS_MODIFICATION_TIPS</source>
        <translation>Ensure the SNMP community name matches the printer web settings;
otherwise, the network printer will go offline.</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>ScanImageEditWindow</name>
    <message>
        <source>Scanning Results - Page %1</source>
        <translation>Scanning Results - Page %1</translation>
    </message>
    <message>
        <source>Save failed, please try again</source>
        <translation>Save failed, please try again</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Saving...</source>
        <translation>Saving...</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>ScanPage</name>
    <message>
        <source>Flatbed</source>
        <translation>Flatbed</translation>
    </message>
    <message>
        <source>Auto Document Feeder</source>
        <translation>Auto Document Feeder</translation>
    </message>
    <message>
        <source>Duplex ADF</source>
        <translation>Duplex ADF</translation>
    </message>
    <message>
        <source>Full Size</source>
        <translation>Full Size</translation>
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
        <translation>Post Card</translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation>Grayscale</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>BlackWhite</source>
        <translation>BlackWhite</translation>
    </message>
    <message>
        <source>LongEdge</source>
        <translation>LongEdge</translation>
    </message>
    <message>
        <source>ShortEdge</source>
        <translation>ShortEdge</translation>
    </message>
    <message>
        <source>Error verifying folder!</source>
        <translation>Error verifying folder!</translation>
    </message>
    <message>
        <source>Saving in progress, Please wait...</source>
        <translation>Saving in progress, Please wait...</translation>
    </message>
    <message>
        <source>Choose Save Folder</source>
        <translation>Choose Save Folder</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>FLATBED_OPERATION_GUIDE</source>
        <translation>Lift the cover, place the original face down on the glass at the marked corner, close the cover, then start the scan.</translation>
    </message>
    <message>
        <source>AUTO_DOCUMENT_FEEDER_OPERATION_GUIDE</source>
        <translation>Place the originals face up in the document feeder, top edge first, and slide the guides against them, then start the scan.</translation>
    </message>
    <message>
        <source>Scan Source</source>
        <translation>Scan Source</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>Page Size</source>
        <translation>Page Size</translation>
    </message>
    <message>
        <source>Color Mode</source>
        <translation>Color Mode</translation>
    </message>
    <message>
        <source>OriginalDuplexDocument‌</source>
        <translation>Original Duplex Document</translation>
    </message>
    <message>
        <source>Save path</source>
        <translation>Save path</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>Scan Result</source>
        <translation>Scan Result</translation>
    </message>
    <message>
        <source>View scanned files</source>
        <translation>View scanned files</translation>
    </message>
    <message>
        <source>Start Scan</source>
        <translation>Start Scan</translation>
    </message>
    <message>
        <source>Scanning...</source>
        <translation>Scanning...</translation>
    </message>
</context>
<context>
    <name>ScanResultPage</name>
    <message>
        <source>Selected %1 Pages</source>
        <translation>Selected %1 Pages</translation>
    </message>
    <message>
        <source>Selected All</source>
        <translation>Selected All</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>Save File</translation>
    </message>
    <message>
        <source>Confirm deletion of selected images?</source>
        <translation>Confirm deletion of selected images?</translation>
    </message>
    <message>
        <source>Confirm batch deletion of %1 images?</source>
        <translation>Confirm batch deletion of %1 images?</translation>
    </message>
    <message>
        <source>%1 page file(s) could not be deleted</source>
        <translation>%1 page file(s) could not be deleted</translation>
    </message>
    <message>
        <source>Scan Result</source>
        <translation>Scan Result</translation>
    </message>
    <message>
        <source>*Long drag the order</source>
        <translation>*Long drag the order</translation>
    </message>
    <message>
        <source>The scanned file has been saved to the default path.</source>
        <translation>The scanned file has been saved to the default path.</translation>
    </message>
    <message>
        <source>Click View</source>
        <translation>Click View</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Preview - Page %1</source>
        <translation>Preview - Page %1</translation>
    </message>
    <message>
        <source>Batch Delete</source>
        <translation>Batch Delete</translation>
    </message>
    <message>
        <source>View  results</source>
        <translation>View  results</translation>
    </message>
    <message>
        <source>Continue Scanning</source>
        <translation>Continue Scanning</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Save As</translation>
    </message>
</context>
<context>
    <name>SearchDeviceTypeSelectPage</name>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Choose how to add a printer</source>
        <translation>Choose how to add a printer</translation>
    </message>
    <message>
        <source>Is the printer connected to the network?</source>
        <translation>Is the printer connected to the network?</translation>
    </message>
    <message>
        <source>Yes. The printer is connected to the network</source>
        <translation>Yes. The printer is connected to the network</translation>
    </message>
    <message>
        <source>No. The printer has not been connected to the network or wants to reconnect to the network</source>
        <translation>No. The printer has not been connected to the network or wants to reconnect to the network</translation>
    </message>
    <message>
        <source>Only use USB to connect the computer and printer</source>
        <translation>Only use USB to connect the computer and printer</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Next</translation>
    </message>
</context>
<context>
    <name>SearchDevicesView</name>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Installing driver</source>
        <translation>Installing driver</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <source>Added device failed!</source>
        <translation>Added device failed!</translation>
    </message>
    <message>
        <source>Searching for printers...</source>
        <translation>Searching for printers...</translation>
    </message>
    <message>
        <source>No printer found</source>
        <translation>No printer found</translation>
    </message>
    <message>
        <source>Found printers</source>
        <translation>Found printers</translation>
    </message>
    <message>
        <source>Together displaying IPv6 spare devices</source>
        <translation>Together displaying IPv6 spare devices</translation>
    </message>
    <message>
        <source>Currently only searched for IPv6 devices</source>
        <translation>Currently only searched for IPv6 devices</translation>
    </message>
    <message>
        <source>IPv6:</source>
        <translation>IPv6:</translation>
    </message>
    <message>
        <source>IPv4:</source>
        <translation>IPv4:</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Check these items to help locate your printer</source>
        <translation>Check these items to help locate your printer</translation>
    </message>
    <message>
        <source>Ensure the printer is powered on and turned on.</source>
        <translation>Ensure the printer is powered on and turned on.</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Add device with IP address</source>
        <translation>Add device with IP address</translation>
    </message>
    <message>
        <source>If the printer is already connected to the network, please make sure that the computer and the printer are on the same network.</source>
        <translation>If the printer is already connected to the network, please make sure that the computer and the printer are on the same network.</translation>
    </message>
    <message>
        <source>After preparation, &lt;b&gt;click on the refresh button in the upper right corner&lt;/b&gt;, search again, and the application will guide you through the subsequent steps to find the printer. If the issue persists, try adding the printer using the IP address.</source>
        <translation>After preparation, &lt;b&gt;click on the refresh button in the upper right corner&lt;/b&gt;, search again, and the application will guide you through the subsequent steps to find the printer. If the issue persists, try adding the printer using the IP address.</translation>
    </message>
</context>
<context>
    <name>SearchUSBDevicesView</name>
    <message>
        <source>DEVICE_NOT_FOUND</source>
        <translation>No USB devices found
 Please confirm that the device has been connected using a USB cable</translation>
    </message>
    <message>
        <source>MULTIPLE_DEVICES</source>
        <translation>Multiple USB devices are currently recognized connected
 Please insert the USB in sequence to add devices</translation>
    </message>
    <message>
        <source>NO_SUPPORT_WIFI</source>
        <translation>This device does not support Wi-Fi configuration.
 Please return and choose 'USB Connection Only' to add.</translation>
    </message>
    <message>
        <source>Device adding</source>
        <translation>Device adding</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <source>Added device failed!</source>
        <translation>Added device failed!</translation>
    </message>
    <message>
        <source>Verifying and connecting</source>
        <translation>Verifying and connecting</translation>
    </message>
    <message>
        <source>Operation failed!</source>
        <translation>Operation failed!</translation>
    </message>
    <message>
        <source>Connection failed, please try again.</source>
        <translation>Connection failed, please try again.</translation>
    </message>
    <message>
        <source>PASSWORD_ERROR</source>
        <translation>The network security key is incorrect, Please try again.</translation>
    </message>
    <message>
        <source>Set Wifi Network Failed!</source>
        <translation>Set Wifi Network Failed!</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>USB_PRINTER_AND_CONFIG_NETWORK</source>
        <translation>USB connection to printer and network connection</translation>
    </message>
    <message>
        <source>· The printer is already turned on</source>
        <translation>· The printer is already turned on</translation>
    </message>
    <message>
        <source>· Connect the printer to the computer using the printer USB cable</source>
        <translation>· Connect the printer to the computer using the printer USB cable</translation>
    </message>
    <message>
        <source>Search again</source>
        <translation>Search again</translation>
    </message>
</context>
<context>
    <name>SettingPage</name>
    <message>
        <source>PELK Settings</source>
        <translation>PELK Settings</translation>
    </message>
    <message>
        <source>SNMP Settings</source>
        <translation>SNMP Settings</translation>
    </message>
    <message>
        <source>About PELK</source>
        <translation>About PELK</translation>
    </message>
</context>
<context>
    <name>StatusText</name>
    <message>
        <source>ResStr_Please_contact_customer_support__SCxxx</source>
        <translation>Please shut down the printer and restart it.
If the error persists, please call the customer service hotline: </translation>
    </message>
    <message>
        <source>SERVICE_PHONE_NUMBER</source>
        <translation>Customer service phone number: </translation>
    </message>
    <message>
        <source>ResStr_Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>ResStr_Offline_Tips</source>
        <translation>Device is offline</translation>
    </message>
    <message>
        <source>ResStr_Offline_USB_GuideInfo</source>
        <translation>Please check that the printer is powered on and that the USB cable is firmly connected at both ends.
Try another USB port, then another computer.
If the printer is still offline, please call customer service: </translation>
    </message>
    <message>
        <source>ResStr_Offline_Net_GuideInfo</source>
        <translation>Please check the power of the printer and of the Wi-Fi router.
Print the help information page from the printer's panel and compare its network name with the computer's.
Check the printer's Wi-Fi light: delete and add the device again, or reset the device network on the add-printer page; or connect with a USB cable.
If the printer is still offline, please call customer service: </translation>
    </message>
    <message>
        <source>ResStr_Offline_KasoNet_GuideInfo</source>
        <translation>Please check the power of the printer and of the Wi-Fi router.
Print the help information page from the printer's panel and compare its network name with the computer's.
Check the printer's Wi-Fi light: delete and add the device again, or reset the device network on the add-printer page; or connect with a USB cable.
If the printer is still offline, please call customer service: </translation>
    </message>
    <message>
        <source>ResStr_Offline_R72Net_GuideInfo</source>
        <translation>Print the report page from the printer's panel and check the wired and wireless network on it.
Reset the Wi-Fi from the panel, or plug the network cable in again; or connect with a USB cable.
If the printer is still offline, please call customer service: </translation>
    </message>
    <message>
        <source>Log_Product_Service_Website</source>
        <translation>; Or log in to the product service website: </translation>
    </message>
    <message>
        <source>ResStr_Ready</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>ResStr_Busy</source>
        <translation>Busy</translation>
    </message>
    <message>
        <source>ResStr_Sleep</source>
        <translation>Sleep</translation>
    </message>
    <message>
        <source>ResStr_WarmingUp</source>
        <translation>WarmingUp</translation>
    </message>
    <message>
        <source>ResStr_Print_Cancelling</source>
        <translation>Print Cancelling</translation>
    </message>
    <message>
        <source>ResStr_Processing</source>
        <translation>Processing</translation>
    </message>
    <message>
        <source>ResStr_Copying</source>
        <translation>Copying</translation>
    </message>
    <message>
        <source>ResStr_Copy_Cancelling</source>
        <translation>Copy Cancelling</translation>
    </message>
    <message>
        <source>ResStr_ID_Card_Mode</source>
        <translation>ID Card Mode</translation>
    </message>
    <message>
        <source>ResStr_Duplex_Copy_Mode</source>
        <translation>Duplex Copy Mode</translation>
    </message>
    <message>
        <source>ResStr_Scanning</source>
        <translation>Scanning</translation>
    </message>
    <message>
        <source>ResStr_Scan_Cancelling</source>
        <translation>Scan Cancelling</translation>
    </message>
    <message>
        <source>ResStr_Scanner_Busy</source>
        <translation>Scanner Busy</translation>
    </message>
    <message>
        <source>ResStr_Copy_Scan_Next_Page</source>
        <translation>Copy wait</translation>
    </message>
    <message>
        <source>ResStr_Nin1_Copy_the_reverse</source>
        <translation>Placing the next page of the original, Close the cover and press the printer start key.</translation>
    </message>
    <message>
        <source>ResStr_Turn_card_over_to_copy_the_reverse_</source>
        <translation>Turn the ID card over and put it in place, Close the cover and press the printer start key.</translation>
    </message>
    <message>
        <source>ResStr_Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>ResStr_Toner_End_VORN_Plus</source>
        <translation>Toner End, Please replace a new toner cartridge.</translation>
    </message>
    <message>
        <source>ResStr_OPC_Toner_End_R72</source>
        <translation>The toner box is exhausted, please replace a new toner cartridge.</translation>
    </message>
    <message>
        <source>ResStr_Toner_Near_End</source>
        <translation>Toner Near End, please replace it promptly.</translation>
    </message>
    <message>
        <source>ResStr_OPC_Toner_Near_End_R72</source>
        <translation>The toner box is about to run out, please replace it promptly.</translation>
    </message>
    <message>
        <source>ResStr_OPC_Near_End</source>
        <translation>OPC Near End, please replace it promptly.</translation>
    </message>
    <message>
        <source>ResStr_OPC_End_VORN_Plus</source>
        <translation>OPC End</translation>
    </message>
    <message>
        <source>ResStr_OPC_End_Update</source>
        <translation>Please replace the photosensitive drum, then press the drum reset button on the settings page.</translation>
    </message>
    <message>
        <source>ResStr_Waiting_2nd_pages_when_print_manual_duplex_job</source>
        <translation>Waiting 2nd pages when print manual duplex job</translation>
    </message>
    <message>
        <source>ResStr_Cover_Open</source>
        <translation>Cover or Back door Open</translation>
    </message>
    <message>
        <source>No_Paper</source>
        <translation>No Paper</translation>
    </message>
    <message>
        <source>ResStr_Msg_No_Toner</source>
        <translation>No toner installed, please continue using it after installation.</translation>
    </message>
    <message>
        <source>ResStr_Msg_No_Toner_R72</source>
        <translation>No toner installed, please continue using it after installation.</translation>
    </message>
    <message>
        <source>ResStr_FW_Updating</source>
        <translation>FW Updating</translation>
    </message>
    <message>
        <source>ResStr_FW_Update_Wait</source>
        <translation>Firmware upgrade takes about 5 minutes, please do not turn off the printer</translation>
    </message>
    <message>
        <source>ResStr_Printer_Busy</source>
        <translation>Printer Busy</translation>
    </message>
    <message>
        <source>ResStr_Overheat</source>
        <translation>Cooling in progress, please try again later.</translation>
    </message>
    <message>
        <source>ResStr_Msg_Toner_Mismatch</source>
        <translation>Toner mismatch, please install the correct model toner.</translation>
    </message>
    <message>
        <source>ResStr_Msg_Toner_Mismatch_R72</source>
        <translation>Toner mismatch, please install the correct model toner.</translation>
    </message>
    <message>
        <source>ResStr_ADF_Cover_Open</source>
        <translation>Auto Document Feeder's cover is open, please close it.</translation>
    </message>
    <message>
        <source>ResStr_USB_write_failed_during_scan_job_cancelling</source>
        <translation>Scanning failed, please check the USB cable connection and try again.</translation>
    </message>
    <message>
        <source>Auto Document Feeder is jammed</source>
        <translation>Auto Document Feeder is jammed</translation>
    </message>
    <message>
        <source>ResStr_NET_write_failed_during_scan_job_cancelling</source>
        <translation>Scan failed, please check your wireless network connection and try again.</translation>
    </message>
    <message>
        <source>The consumables cannot be recognized.</source>
        <translation>The consumables cannot be recognized.</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam_Duplex_Entry_Sensor</source>
        <translation>Paper Jam: duplex entry sensor</translation>
    </message>
    <message>
        <source>ResStr_Entry_Paper_Jam_Help</source>
        <translation>Open the upper cover and close it again: the printer discharges the paper by itself.
If that fails, remove the paper by hand from behind the consumables or the back door, then printing resumes.</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam_Duplex_Nofeed</source>
        <translation>Paper Jam: Duplex Nofeed</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam_Duplex_Help</source>
        <translation>Open the upper cover and close it again: the printer discharges the paper by itself.
If that fails, pull out the paper box, open the duplex unit cover and remove the paper by hand, then printing resumes.</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam__Paper_Remained</source>
        <translation>Paper Jam: Paper Remained</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam__Nofeed</source>
        <translation>No feed, please add paper and lightly press the start button to continue printing.</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam_Nofeed_In_R72_SFP</source>
        <translation>No feed, please add paper and press the OK button to continue printing.</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam__Regist</source>
        <translation>Paper Jam: Regist</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam_Regist_Help</source>
        <translation>Open the upper cover and close it again: the printer discharges the paper by itself.
If that fails, take out the consumables and remove the paper behind them by hand, then printing resumes.</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam__Exit_NotReach</source>
        <translation>Paper Jam: Inner</translation>
    </message>
    <message>
        <source>ResStr_Paper_Jam__Exit</source>
        <translation>Paper Jam: Exit</translation>
    </message>
    <message>
        <source>ResStr_PDL_Memory_Overflow</source>
        <translation>PDL Memory Overflow</translation>
    </message>
    <message>
        <source>ResStr_Polygon_Motor_on_timeout_error</source>
        <translation>Polygon Motor on timeout error</translation>
    </message>
    <message>
        <source>ResStr_Polygon_Motor_off_timeout_error</source>
        <translation>Polygon Motor off timeout error</translation>
    </message>
    <message>
        <source>ResStr_Polygon_Motor_lock_signal_error</source>
        <translation>Polygon Motor lock signal error</translation>
    </message>
    <message>
        <source>ResStr_Beam_synchronize_error</source>
        <translation>Beam synchronize error</translation>
    </message>
    <message>
        <source>ResStr_Bias_leak</source>
        <translation>Bias leak</translation>
    </message>
    <message>
        <source>ResStr_plate_action_error</source>
        <translation>Plate action error</translation>
    </message>
    <message>
        <source>ResStr_Main_Motor_error</source>
        <translation>Main Motor error</translation>
    </message>
    <message>
        <source>ResStr_Fan_Motor_error</source>
        <translation>Fan Motor error</translation>
    </message>
    <message>
        <source>ResStr_Fuser_thermistor_error</source>
        <translation>Fuser thermistor error</translation>
    </message>
    <message>
        <source>ResStr_Fuser_reload_error</source>
        <translation>Fuser reload error</translation>
    </message>
    <message>
        <source>ResStr_High_temperature_soft_check_error</source>
        <translation>High temperature soft check error</translation>
    </message>
    <message>
        <source>ResStr_High_temperature_hard_check_error</source>
        <translation>High temperature hard check error</translation>
    </message>
    <message>
        <source>ResStr_Fuser_full_heater_error</source>
        <translation>Fuser full heater error</translation>
    </message>
    <message>
        <source>ResStr_Fuser_3times_jam_error</source>
        <translation>Fuser 3times jam error</translation>
    </message>
    <message>
        <source>ResStr_Low_voltage_fuser_reload_error</source>
        <translation>Low voltage fuser reload error</translation>
    </message>
    <message>
        <source>ResStr_Machine_thermistor_error</source>
        <translation>Machine thermistor error</translation>
    </message>
    <message>
        <source>ResStr_Print_timeout</source>
        <translation>Print Timeout!</translation>
    </message>
    <message>
        <source>ResStr_Print_request_signal_doesnt_come</source>
        <translation>Print request signal doesn't come</translation>
    </message>
    <message>
        <source>ResStr_Scanner_not_found_home_position</source>
        <translation>Scanner not found home position</translation>
    </message>
    <message>
        <source>ResStr_Wireless_Dongle_Config_Fail</source>
        <translation>Wireless Dongle Config Fail</translation>
    </message>
    <message>
        <source>ResStr_Scan_Calibration_Error</source>
        <translation>Scan Calibration Error</translation>
    </message>
    <message>
        <source>ResStr_Touch_Panel_Error</source>
        <translation>Touch Panel Error</translation>
    </message>
    <message>
        <source>ResStr_DMA_Error</source>
        <translation>DMA Error</translation>
    </message>
    <message>
        <source>The fuser high temperature elect error is misreport</source>
        <translation>The fuser high temperature elect error is misreport</translation>
    </message>
    <message>
        <source>The fuser temperature rise is fail to reach the standard</source>
        <translation>The fuser temperature rise is fail to reach the standard</translation>
    </message>
    <message>
        <source>The fuser temperature is not up to 45 degrees</source>
        <translation>The fuser temperature is not up to 45℃</translation>
    </message>
    <message>
        <source>ResStr_Init</source>
        <translation>Initializing</translation>
    </message>
    <message>
        <source>ResStr_Printing</source>
        <translation>Printing</translation>
    </message>
    <message>
        <source>ResStr_Calibrating</source>
        <translation>Calibrating</translation>
    </message>
    <message>
        <source>ResStr_Cleaning</source>
        <translation>Cleaning</translation>
    </message>
    <message>
        <source>ResStr_PaperSizeMismatch</source>
        <translation>Paper size mismatch.</translation>
    </message>
    <message>
        <source>PaperSizeMismatch_Please_Restart</source>
        <translation>Please load paper of the size the job needs, then restart the printer.</translation>
    </message>
    <message>
        <source>ResStr_PaperJam</source>
        <translation>Paper jam.</translation>
    </message>
    <message>
        <source>PaperJam_Please_Clean_Restart</source>
        <translation>Please remove the jammed paper, then restart the printer.</translation>
    </message>
    <message>
        <source>ResStr_PaperFetchFail</source>
        <translation>Paper could not be fed.</translation>
    </message>
    <message>
        <source>PaperFetchFail_PutPaper_Restart</source>
        <translation>Please load the paper again, then restart the printer.</translation>
    </message>
    <message>
        <source>ResStr_FontCoverOpen</source>
        <translation>The front cover is open.</translation>
    </message>
    <message>
        <source>ResStr_CarrierStallOnHome</source>
        <translation>The print head carrier is stuck at its home position.</translation>
    </message>
    <message>
        <source>ResStr_KPrintheadMismatch</source>
        <translation>The black print head does not match.</translation>
    </message>
    <message>
        <source>ResStr_ColorPrintheadMismatch</source>
        <translation>The colour print head does not match.</translation>
    </message>
    <message>
        <source>ResStr_BlackPrintheadCircuitFault</source>
        <translation>Black print head over-current.</translation>
    </message>
    <message>
        <source>ResStr_ColorPrintheadCircuitFault</source>
        <translation>Colour print head over-current.</translation>
    </message>
    <message>
        <source>ResStr_VLPrintheadCircuitFault</source>
        <translation>Voltage fault of both print heads.</translation>
    </message>
    <message>
        <source>ResStr_KPrintheadFault</source>
        <translation>Black print head fault.</translation>
    </message>
    <message>
        <source>ResStr_ColorPrintheadFault</source>
        <translation>Colour print head fault.</translation>
    </message>
    <message>
        <source>ResStr_KPrintheadNotDetected</source>
        <translation>No black print head detected.</translation>
    </message>
    <message>
        <source>ResStr_ColorPrintheadNotDetected</source>
        <translation>No colour print head detected.</translation>
    </message>
    <message>
        <source>ResStr_KPrintheadAbnormalyRecognition</source>
        <translation>The black print head is not recognised.</translation>
    </message>
    <message>
        <source>ResStr_ColorPrintheadAbnormalyRecognition</source>
        <translation>The colour print head is not recognised.</translation>
    </message>
    <message>
        <source>PaperJam_CleanPaper_Restart</source>
        <translation>Please remove all paper from the paper path, then restart the printer.</translation>
    </message>
    <message>
        <source>ResStr_KInkEmpty</source>
        <translation>Black ink is empty.</translation>
    </message>
    <message>
        <source>ResStr_CInkEmpty</source>
        <translation>Cyan ink is empty.</translation>
    </message>
    <message>
        <source>ResStr_MInkEmpty</source>
        <translation>Magenta ink is empty.</translation>
    </message>
    <message>
        <source>ResStr_YInkEmpty</source>
        <translation>Yellow ink is empty.</translation>
    </message>
    <message>
        <source>ResStr_PrinterLifeEnd</source>
        <translation>The printer has reached the end of its life.</translation>
    </message>
    <message>
        <source>ResStr_ChooseLanguageAtFirst</source>
        <translation>Please choose the language on the printer first.</translation>
    </message>
    <message>
        <source>ResStr_CalibrateAtFirst</source>
        <translation>Please calibrate the print head first.</translation>
    </message>
    <message>
        <source>ResStr_CalibrationMotorReturnHomeFail</source>
        <translation>The calibration motor did not return home.</translation>
    </message>
    <message>
        <source>ResStr_ScannerHomeDetectionFail</source>
        <translation>Scanner home position not detected.</translation>
    </message>
    <message>
        <source>ResStr_ScannerMotorError</source>
        <translation>Scanner motor error.</translation>
    </message>
    <message>
        <source>ResStr_ScannerCalibrationFail</source>
        <translation>Scanner calibration failed.</translation>
    </message>
    <message>
        <source>ResStr_ScannerModuleCommunicationFail</source>
        <translation>Scanner module communication failed.</translation>
    </message>
    <message>
        <source>ResStr_ScannerSystemProgramError</source>
        <translation>Scanner system program error.</translation>
    </message>
    <message>
        <source>ResStr_CalibrationFail</source>
        <translation>Calibration failed.</translation>
    </message>
    <message>
        <source>CalibrationFail_Restart</source>
        <translation>Please restart the printer and calibrate again.</translation>
    </message>
    <message>
        <source>(Error_Code:%1)</source>
        <translation>(Error_Code:%1)</translation>
    </message>
    <message>
        <source>ResStr_Online</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>ResStr_Unsupported</source>
        <translation>The function is unsupported</translation>
    </message>
    <message>
        <source>ResStr_The_machine_is_busy__please_try_later_</source>
        <translation>The machine is busy, please try again later.</translation>
    </message>
    <message>
        <source>ResStr_Operation_can_not_be_carried_out_due_to_machine_malfunction_</source>
        <translation>A malfunction occurred. The operation cannot be completed.</translation>
    </message>
    <message>
        <source>ResStr_Operation_cannot_be_carried_out_due_to_insufficient_memory_or_hard_disk_space_Please_try_again_after_freeing_memory_or_hard_disk_space_</source>
        <translation>There is insufficient memory or disk space to complete the operation. Please free up some memory or disk space, then try again.</translation>
    </message>
    <message>
        <source>Auto Document Feeder is empty</source>
        <translation>Auto Document Feeder is empty.</translation>
    </message>
    <message>
        <source>The device memory is occupied by print jobs and cannot be scanned.</source>
        <translation>The device memory is occupied by print jobs and cannot be scanned.</translation>
    </message>
    <message>
        <source>The disk space of the scan save path is insufficient. Please change the save path!</source>
        <translation>Insufficient disk space. Please change the save path and try again!</translation>
    </message>
    <message>
        <source>Scan_Cancel</source>
        <translation>Scan Cancel</translation>
    </message>
    <message>
        <source>ResStr_ScanFail</source>
        <translation>Fail to scan!</translation>
    </message>
</context>
<context>
    <name>USBDeviceAddPage</name>
    <message>
        <source>Discovered a USB device</source>
        <translation>Discovered a USB device</translation>
    </message>
    <message>
        <source>Is it connected to WI-FI</source>
        <translation>Is it connected to WI-FI</translation>
    </message>
    <message>
        <source>After success connect to WI-FI, WI-FI and USB devices will be added</source>
        <translation>After success connect to WI-FI, WI-FI and USB devices will be added</translation>
    </message>
    <message>
        <source>Click "Cancel" only add USB devices to list</source>
        <translation>Click "Cancel" only add USB devices to list</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Start Connect</source>
        <translation>Start Connect</translation>
    </message>
</context>
<context>
    <name>USBDeviceAddResultPage</name>
    <message>
        <source>WI-FI add success</source>
        <translation>WI-FI add success</translation>
    </message>
    <message>
        <source>WI-FI add failed</source>
        <translation>WI-FI add failed</translation>
    </message>
    <message>
        <source>USB add success</source>
        <translation>USB add success</translation>
    </message>
    <message>
        <source>USB add failed</source>
        <translation>USB add failed</translation>
    </message>
    <message>
        <source>Start Using</source>
        <translation>Start Using</translation>
    </message>
</context>
<context>
    <name>USBDeviceAutoAddDetected</name>
    <message>
        <source>Automatically add USB devices ...</source>
        <translation>Automatically add USB devices ...</translation>
    </message>
</context>
<context>
    <name>UpdateFailPage</name>
    <message>
        <source>Update failed!</source>
        <translation>Update failed!</translation>
    </message>
    <message>
        <source>Check network and retry.</source>
        <translation>Check network and retry.</translation>
    </message>
    <message>
        <source>Return Home</source>
        <translation>Return Home</translation>
    </message>
</context>
<context>
    <name>UpdateHeader</name>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Zelmar Page</source>
        <translation>Zelmar Page</translation>
    </message>
    <message>
        <source>Zelmar Print</source>
        <translation>Zelmar Print</translation>
    </message>
</context>
<context>
    <name>UpdatingNewPage</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>The package has been downloaded. Click to update and install.</source>
        <translation>The package has been downloaded. Click to update and install.</translation>
    </message>
    <message>
        <source>Updating to the new version....</source>
        <translation>Updating to the new version....</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
</context>
<context>
    <name>UsbSteps</name>
    <message>
        <source>Please confirm the following actions:</source>
        <translation>Please confirm the following actions:</translation>
    </message>
</context>
<context>
    <name>WLANPage</name>
    <message>
        <source>Not connected to the network</source>
        <translation>Not connected to the network</translation>
    </message>
    <message>
        <source>Connect Network</source>
        <translation>Connect Network</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>CHECK_THE_NETWORK</source>
        <translation>The printer and computer are not on the same network, please check the network environment!</translation>
    </message>
    <message>
        <source>Replace Network</source>
        <translation>Replace Network</translation>
    </message>
    <message>
        <source>Add Device</source>
        <translation>Add Device</translation>
    </message>
    <message>
        <source>In get printer information</source>
        <translation>In get printer information</translation>
    </message>
    <message>
        <source>Added device failed!</source>
        <translation>Added device failed!</translation>
    </message>
    <message>
        <source>Operation failed!</source>
        <translation>Operation failed!</translation>
    </message>
    <message>
        <source>Connection failed, please try again.</source>
        <translation>Connection failed, please try again.</translation>
    </message>
    <message>
        <source>PASSWORD_ERROR</source>
        <translation>The network security key is incorrect, Please try again.</translation>
    </message>
    <message>
        <source>Save_set_success</source>
        <translation>Save settings successfully</translation>
    </message>
    <message>
        <source>Hotspot</source>
        <translation>Hotspot</translation>
    </message>
    <message>
        <source>Hotspot Name</source>
        <translation>Hotspot Name</translation>
    </message>
    <message>
        <source>Hotspot Password</source>
        <translation>Hotspot Password</translation>
    </message>
    <message>
        <source>Wireless Network</source>
        <translation>Wireless Network</translation>
    </message>
    <message>
        <source>Wireless Name: </source>
        <translation>Wireless Name: </translation>
    </message>
    <message>
        <source>Network settings (IPv4/IPv6)</source>
        <translation>Network settings </translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
</context>
<context>
    <name>WiFiSettingWindow</name>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Set and add</source>
        <translation>Set and add</translation>
    </message>
    <message>
        <source>Set and connect</source>
        <translation>Set and connect</translation>
    </message>
    <message>
        <source>Open Wi-Fi</source>
        <translation>Open Wi-Fi</translation>
    </message>
    <message>
        <source>Password cannot be less than 8 characters</source>
        <translation>Password cannot be less than 8 characters</translation>
    </message>
    <message>
        <source>Wi-Fi</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>Select the detected Wi-Fi or manually add a wireless network.</source>
        <translation>Select the detected Wi-Fi or manually add a wireless network.</translation>
    </message>
    <message>
        <source>Add Method</source>
        <translation>Add Method</translation>
    </message>
    <message>
        <source>Select Add</source>
        <translation>Select Add</translation>
    </message>
    <message>
        <source>Manual Add</source>
        <translation>Manual Add</translation>
    </message>
    <message>
        <source>Network Name</source>
        <translation>Network Name</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ZConfig</name>
    <message>
        <source>Zelmar Page</source>
        <translation>Zelmar Page</translation>
    </message>
    <message>
        <source>DO Vadar</source>
        <translation>DO Vadar</translation>
    </message>
    <message>
        <source>Zelmar Print</source>
        <translation>Zelmar Print</translation>
    </message>
</context>
<context>
    <name>ZDeleteConfirm</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>ZDeviceDetailItem</name>
    <message>
        <source>buleEmpty</source>
        <translation>buleInkEmpty</translation>
    </message>
    <message>
        <source>blackEmpty</source>
        <translation>blackInkEmpty</translation>
    </message>
    <message>
        <source>redEmpty</source>
        <translation>redInkEmpty</translation>
    </message>
    <message>
        <source>yellowEmpty</source>
        <translation>yellowInkEmpty</translation>
    </message>
    <message>
        <source>tonerEmpty</source>
        <translation>inkEmpty</translation>
    </message>
    <message>
        <source>allTonerEmpty</source>
        <translation>allTonerEmpty</translation>
    </message>
    <message>
        <source>tonerNormal</source>
        <translation>inkTonerNormal</translation>
    </message>
    <message>
        <source>USB Printer Offline Help</source>
        <translation>USB Printer Offline Help</translation>
    </message>
    <message>
        <source>WiFi Printer Offline Help</source>
        <translation>WiFi Printer Offline Help</translation>
    </message>
    <message>
        <source>Calibrate the print head for optimal service.</source>
        <translation>Calibrate the print head for optimal service.</translation>
    </message>
    <message>
        <source>To Calibration</source>
        <translation>To Calibration</translation>
    </message>
    <message>
        <source>View Detail</source>
        <translation>View Detail</translation>
    </message>
    <message>
        <source>Consumable replenishment</source>
        <translation>Consumable</translation>
    </message>
    <message>
        <source>Remain Toner</source>
        <translation>Remain Toner</translation>
    </message>
    <message>
        <source>Remain Toner: </source>
        <translation>Remain Toner: </translation>
    </message>
    <message>
        <source>EPY: </source>
        <translation>EPY: </translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Page</translation>
    </message>
</context>
<context>
    <name>ZFileDialog</name>
    <message>
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Choose Save File</source>
        <translation>Choose Save File</translation>
    </message>
    <message>
        <source>Choose File</source>
        <translation>Choose File</translation>
    </message>
</context>
<context>
    <name>ZGuideItem</name>
    <message>
        <source>OpenVideo</source>
        <translation>Unboxing video</translation>
    </message>
    <message>
        <source>ConnectVideo</source>
        <translation>Connection video</translation>
    </message>
    <message>
        <source>QuickGuide</source>
        <translation>Quick guide</translation>
    </message>
    <message>
        <source>UserManual</source>
        <translation>User manual</translation>
    </message>
</context>
<context>
    <name>ZLabelPassword</name>
    <message>
        <source>Input password</source>
        <translation>Input password</translation>
    </message>
</context>
</TS>