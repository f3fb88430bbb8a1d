import QtQuick 2.15
import "../../../qmlcontrols"
import "KasoRules.js" as Rules

// A horizontal picker of whole values around 0 (count 25: -12..12, 13: -6..6).
ListView {
    id: picker
    objectName: "caliValueItem"
    property int count_: 13
    property int curValue: 0
    readonly property var values: Rules.valuesOf(count_)
    width: 13 * 26; height: 44
    orientation: ListView.Horizontal
    interactive: false
    model: values
    currentIndex: Rules.indexOfValue(curValue, count_)
    delegate: Item {
        objectName: "value_" + modelData
        width: picker.width / picker.count_; height: picker.height
        readonly property bool chosen: modelData === picker.curValue
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 2
            width: 2; height: modelData % 2 === 0 ? 16 : 9
            color: chosen ? ZConfig.accentColor : "#FFA7A7A7"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 20
            text: chosen ? "\u2714" : String(modelData)
            font.pixelSize: chosen ? 13 : 10
            color: chosen ? ZConfig.accentColor : ZConfig.textColor
        }
        MouseArea { anchors.fill: parent; onClicked: picker.curValue = modelData }
    }
}
