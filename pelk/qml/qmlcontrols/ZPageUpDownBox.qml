import QtQuick 2.15
import QtQuick.Controls 2.15

// Two round arrows that ask for the previous or next page; the value is the caller's.
Rectangle {
    id: root
    enum PageChangedFlag { PageDown, PageUp }
    property int from: -1
    property int to: -1
    property int value: 0
    signal pageChanged(int flag)

    color: "transparent"
    implicitWidth: 24 * 2 + 12
    implicitHeight: 24

    Row {
        spacing: 12
        Repeater {
            model: 2
            delegate: Image {
                objectName: index === 0 ? "pageDown" : "pageUp"
                readonly property bool active: index === 0 ? root.value !== root.from : root.value !== root.to
                width: 24
                height: 24
                enabled: active
                source: "qrc:/image/arrow/page_" + (index === 0 ? "left" : "right") + (active ? "" : "_disabled") + ".png"
                MouseArea {
                    anchors.fill: parent
                    enabled: parent.active
                    onClicked: root.pageChanged(index === 0 ? ZPageUpDownBox.PageChangedFlag.PageDown
                                                            : ZPageUpDownBox.PageChangedFlag.PageUp)
                }
            }
        }
    }
}
