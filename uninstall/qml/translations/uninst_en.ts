<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>UninstallContent</name>
    <message>
        <source>REMOVE_PRINTERS_TEXT</source>
        <translation>The following printers are currently added. After driver uninstallation, the added printers will no longer work properly. If you also want to remove the printers while uninstalling, please select them in the list and click "Uninstall".</translation>
    </message>
    <message>
        <source>UNINSTALL_DRIVER_TIP</source>
        <translation>Are you sure you want to uninstall the driver?
No printers will be removed.</translation>
    </message>
    <message>
        <source>REMOVE_PRINTERS_AND_DRIVER_TIP</source>
        <translation>Are you sure you want to remove the following printers and uninstall the driver?</translation>
    </message>
    <message>
        <source>Selected: %1 printer(s)</source>
        <translation>Selected: %1 printer(s)</translation>
    </message>
    <message>
        <source>Loading printers...</source>
        <translation>Loading printers...</translation>
    </message>
    <message>
        <source>No printers found</source>
        <translation>No printers found</translation>
    </message>
    <message>
        <source>Confirm Uninstall</source>
        <translation>Confirm Uninstall</translation>
    </message>
    <message>
        <source>Uninstall Failed</source>
        <translation>Uninstall Failed</translation>
    </message>
    <message>
        <source>Failed to uninstall the printer driver. Please try again.</source>
        <translation>Failed to uninstall the printer driver. Please try again.</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Printer Name: %1</source>
        <translation>Printer Name: %1</translation>
    </message>
    <message>
        <source>URI: %1</source>
        <translation>URI: %1</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>Uninstall</translation>
    </message>
    <message>
        <source>Uninstalling, please wait...</source>
        <translation>Uninstalling, please wait...</translation>
    </message>
    <message>
        <source>Successfully uninstalled the printer driver.
Thank you for your usage.</source>
        <translation>Successfully uninstalled the printer driver.
Thank you for your usage.</translation>
    </message>
    <message>
        <source>Successfully deleted the following printers and uninstalled driver:
%1
Thank you for your usage.</source>
        <translation>Successfully deleted the following printers and uninstalled driver:
%1
Thank you for your usage.</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Finish</translation>
    </message>
</context>
<context>
    <name>ZMessageBox</name>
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
        <source>Confirm</source>
        <translation>Confirm</translation>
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
    <name>ZConfig</name>
    <message>
        <source>Zelmar Print Uninstall</source>
        <translation>Zelmar Print Uninstall</translation>
    </message>
    <message>
        <source>Zelmar Page Uninstall</source>
        <translation>Zelmar Page Uninstall</translation>
    </message>
    <message>
        <source>DO Vadar Uninstall</source>
        <translation>DO Vadar Uninstall</translation>
    </message>
</context>
</TS>
