import QtQuick 2.15
import QtTest 1.15

// The QML harness runs offscreen in the pages' test host and loads the window from the resources.
TestCase {
    name: "MainWindowOffscreen"

    function test_theWindowLoadsVisibleWithItsTitle() {
        var component = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        compare(component.status, Component.Ready, component.errorString())
        var window = component.createObject(null)
        verify(window !== null)
        compare(window.title, "Zelmar Print")
        verify(window.visible)
        window.destroy()
    }
}
