<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>UninstallContent</name>
    <message>
        <source>REMOVE_PRINTERS_TEXT</source>
        <translation>以下打印机当前已添加。卸载驱动后，这些打印机将无法正常工作。如果希望在卸载时一并删除打印机，请在列表中选中它们，然后点击“卸载”。</translation>
    </message>
    <message>
        <source>UNINSTALL_DRIVER_TIP</source>
        <translation>确定要卸载驱动吗？
不会删除任何打印机。</translation>
    </message>
    <message>
        <source>REMOVE_PRINTERS_AND_DRIVER_TIP</source>
        <translation>确定要删除以下打印机并卸载驱动吗？</translation>
    </message>
    <message>
        <source>Selected: %1 printer(s)</source>
        <translation>已选择：%1 台打印机</translation>
    </message>
    <message>
        <source>Loading printers...</source>
        <translation>正在加载打印机…</translation>
    </message>
    <message>
        <source>No printers found</source>
        <translation>未找到打印机</translation>
    </message>
    <message>
        <source>Confirm Uninstall</source>
        <translation>确认卸载</translation>
    </message>
    <message>
        <source>Uninstall Failed</source>
        <translation>卸载失败</translation>
    </message>
    <message>
        <source>Failed to uninstall the printer driver. Please try again.</source>
        <translation>打印机驱动卸载失败，请重试。</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Printer Name: %1</source>
        <translation>打印机名称：%1</translation>
    </message>
    <message>
        <source>URI: %1</source>
        <translation>URI：%1</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>卸载</translation>
    </message>
    <message>
        <source>Uninstalling, please wait...</source>
        <translation>正在卸载，请稍候…</translation>
    </message>
    <message>
        <source>Successfully uninstalled the printer driver.
Thank you for your usage.</source>
        <translation>打印机驱动已成功卸载。
感谢您的使用。</translation>
    </message>
    <message>
        <source>Successfully deleted the following printers and uninstalled driver:
%1
Thank you for your usage.</source>
        <translation>已成功删除以下打印机并卸载驱动：
%1
感谢您的使用。</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>完成</translation>
    </message>
</context>
<context>
    <name>ZMessageBox</name>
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
        <source>Confirm</source>
        <translation>确认</translation>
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
    <name>ZConfig</name>
    <message>
        <source>Zelmar Print Uninstall</source>
        <translation>泽玛打印 卸载</translation>
    </message>
    <message>
        <source>Zelmar Page Uninstall</source>
        <translation>泽玛页印 卸载</translation>
    </message>
    <message>
        <source>DO Vadar Uninstall</source>
        <translation>都瓦达 卸载</translation>
    </message>
</context>
</TS>
