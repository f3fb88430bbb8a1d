import QtQuick 2.15
import QtTest 1.15
import "qrc:/qmlcontrols"
import "qrc:/qmlui"

// The page's texts in the catalogue that the host loaded for testLanguage.
Item {
    id: root
    width: 650
    height: 480

    TestCase {
        name: "UninstallLocale"
        when: windowShown
        readonly property bool chinese: testLanguage.indexOf("zh") === 0

        Component {
            id: bodyComponent
            Item {
                width: 650; height: 440
                property alias box: box
                UninstallContent { anchors.fill: parent; messageBox: box }
                ZMessageBox { id: box }
            }
        }

        function test_texts() {
            var body = createTemporaryObject(bodyComponent, root)
            waitForRendering(body)
            compare(findChild(body, "refreshButton").text, chinese ? "刷新" : "Refresh")
            verify(findChild(body, "explanation").text.indexOf(chinese ? "以下打印机" : "The following printers") === 0)
            testManager.sendList("[]")
            compare(findChild(body, "loadingLabel").text, chinese ? "未找到打印机" : "No printers found")
            var u = findChild(body, "uninstallButton")
            mouseClick(u, u.width / 2, u.height / 2)
            compare(body.box.titleText, chinese ? "确认卸载" : "Confirm Uninstall")
            compare(body.box.messageText, chinese ? "确定要卸载驱动吗？\n不会删除任何打印机。"
                                                  : "Are you sure you want to uninstall the driver?\nNo printers will be removed.")
            compare(findChild(body.box.msgBox, "messageButton1").text, chinese ? "确认" : "Confirm")
            compare(ZConfig.oemInfo.appTitle, chinese ? "泽玛打印 卸载" : "Zelmar Print Uninstall")
            body.box.close()
        }
    }
}
