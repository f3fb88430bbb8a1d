import QtQuick 2.15
import com.VeKitBridge 1.0
import "../qmlcontrols"

// Log-on panel of the online service; the main window does not include it.
Rectangle {
    id: page
    objectName: "logonPage"
    width: 810; height: 547
    radius: 12
    color: "white"
    // A number from a range kept for fiction: the page is a test panel.
    property string mobileNumber: "+447700900123"
    property var lastResult: undefined
    Column {
        anchors.centerIn: parent
        spacing: 18
        Image { anchors.horizontalCenter: parent.horizontalCenter; width: 64; height: 64; source: ZConfig.oemInfo.appIconNoMargin }
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: qsTr("Zelmar Print"); font.pixelSize: 20; font.bold: true; color: "#FF32333C" }
        ZTextInput { objectName: "userInput"; width: 320; height: 40; name: qsTr("User") }
        ZTextInput { objectName: "passwordInput"; width: 320; height: 40; name: qsTr("Password:"); echoMode: TextInput.Password }
        ZPushButton {
            objectName: "logonButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 160; height: 36; text: qsTr("Logon")
            onClicked: {
                var ret = VeKitBridge.requestVerifyCode(page.mobileNumber)
                page.lastResult = ret
                console.log("ret=" + ret)
            }
        }
    }
}
