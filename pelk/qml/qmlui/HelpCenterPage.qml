import QtQuick 2.15
import QtQuick.Controls 2.15
import "../qmlcontrols"
import "../qmlcommon/ProductData.js" as ProductData

// Guides, videos and manuals per model series.
Item {
    id: page
    ListModel { id: entries }
    Component.onCompleted: ProductData.helpEntries.forEach(function (e) { entries.append(e) })
    Text { id: title; x: 30; y: 18; text: qsTr("Help Center"); font.bold: true; font.pixelSize: 24; color: "#FF32333C" }
    Text { id: sub; x: 30; anchors.top: title.bottom; anchors.topMargin: 4; text: qsTr("First open box guide!"); font.pixelSize: 14; color: "#FFA7A7A7" }
    GridView {
        objectName: "grid"
        anchors.top: sub.bottom; anchors.topMargin: 10
        x: 20; width: parent.width - 40; height: parent.height - y - 10
        cellWidth: width / 2; cellHeight: 190
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: entries
        ScrollBar.vertical: ScrollBar {}
        delegate: Item { width: GridView.view.cellWidth; height: 190; ZGuideItem { anchors.centerIn: parent } }
    }
}
