import QtQuick 2.15

// A dimming overlay that swallows clicks and shows one loaded item.
Rectangle {
    id: root
    property alias loaderItem: loader.item
    property alias loaderStatus: loader.status
    property alias loaderId: loader
    color: "#4D32333C"
    radius: 12
    visible: false

    function loadingItem(url) { loader.source = url }
    function open() { visible = true }
    function close() { visible = false; loader.source = "" }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        onWheel: wheel.accepted = true
    }
    Loader {
        id: loader
        anchors.centerIn: parent
    }
}
