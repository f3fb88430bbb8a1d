import QtQuick 2.15
import QtQuick.Controls 2.15

// The least main window: the shell with its pages replaces it.
ApplicationWindow {
    id: mainwindow
    visible: true
    width: 800
    height: 480
    title: qsTr("Zelmar Print")
}
