import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// A short note that fades in, stays and fades out.
Rectangle {
    id: root
    property bool selfDestroying: false
    property int time: defaultTime
    property int defaultTime: 3000
    property int fadeTime: 300
    property int margin: 10
    property string text: ""

    function displayTime(duration) {
        if (duration === undefined || duration === null) return defaultTime
        return Math.max(duration, 2 * fadeTime)
    }
    function show(text, result, duration) {
        root.text = text
        time = displayTime(duration)
        anim.restart()
    }

    width: 276
    height: 42
    radius: 21
    color: "#80292B34"
    opacity: 0

    Text {
        id: label
        objectName: "text"
        anchors.fill: parent
        anchors.margins: root.margin
        text: root.text
        color: "white"
        font.pixelSize: 16
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    MouseArea { id: hover; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
    ZTooltip { text: root.text; visible: hover.containsMouse && label.truncated }

    SequentialAnimation {
        id: anim
        NumberAnimation { target: root; property: "opacity"; from: 0.5; to: 0.9; duration: root.fadeTime }
        PauseAnimation { duration: root.time - 2 * root.fadeTime }
        NumberAnimation { target: root; property: "opacity"; to: 0; duration: root.fadeTime }
        onFinished: if (root.selfDestroying) root.destroy()
    }
}
