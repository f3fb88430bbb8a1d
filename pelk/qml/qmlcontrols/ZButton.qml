import QtQuick 2.15
import QtQuick.Controls 2.15

// A button that never takes the keyboard focus.
Button {
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
}
