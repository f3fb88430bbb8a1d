import QtQuick 2.15
import QtQuick.Controls 2.15

// A label elided at the right; no tooltip with the full text.
Label {
    color: "#FF32333C"
    elide: Text.ElideRight
}
