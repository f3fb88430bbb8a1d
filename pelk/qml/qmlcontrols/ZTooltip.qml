import QtQuick 2.15
import QtQuick.Controls 2.15
import "../qmlcommon/ProductData.js" as ProductData

// A one-line tooltip on the tooltip picture; shown only when it has a text.
ToolTip {
    id: tip
    visible: text !== "" && visible
    contentItem: Text {
        text: tip.text
        font.pixelSize: 12
        color: "#FFF5F5F5"
        elide: Text.ElideRight
    }
    background: BorderImage {
        source: ProductData.image.tooltipBg
        border { left: 6; right: 6; top: 6; bottom: 6 }
    }
}
