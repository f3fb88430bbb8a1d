import QtQuick 2.15
import "."

// Stacks toasts in a column above everything.
Column {
    id: root
    spacing: 5
    z: 100000
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined

    function show(text, result, duration) {
        console.log("tip:" + text + ",result = " + result)
        var t = toastComponent.createObject(root)
        t.selfDestroying = true
        t.show(text, result, duration)
        return t
    }
    Component { id: toastComponent; ZToast {} }
}
