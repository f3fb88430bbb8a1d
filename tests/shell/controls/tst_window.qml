import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "qrc:/qmlcontrols"

// The frameless window in both looks, and the brand data.
TestCase {
    name: "WindowAndBrands"
    when: windowShown

    Component { id: winComp; ZWindow { visible: true } }

    function cleanup() { ZConfig.platformOs = Qt.platform.os }

    function test_brands_data() {
        return [
            { tag: "group", b: "ZELMAR_GROUP", title: "Zelmar Page", help: true, video: "qrc:/image/Video_olvarin", site: false },
            { tag: "print", b: "ZELMAR", title: "Zelmar Print", help: false, video: "qrc:/image/Video_tvark", site: true },
            { tag: "main", b: "RORERUZURIV", title: "Zelmar Print", help: false, video: "qrc:/image/Video_tvark", site: true },
            { tag: "yt", b: "YT", title: "DO Vadar", help: false, video: "qrc:/image/Video_tvark", site: true },
            { tag: "unknown", b: "SOMETHING", title: "Zelmar Print", help: false, video: "qrc:/image/Video_tvark", site: true }
        ]
    }
    function test_brands(d) {
        var o = ZConfig.oemInfoFor(d.b)
        compare(o.appTitle, d.title)
        compare(o.helpCenter, d.help)
        compare(o.videoGifFolderPath, d.video)
        verify(o.servicePhoneNumber !== "")
        compare(o.serviceWebsite !== "", d.site)
        verify(o.appIconNormal !== o.appIconNoMargin)
        if (d.b === "SOMETHING") compare(JSON.stringify(o), JSON.stringify(ZConfig.oemInfoFor("ZELMAR")))
        compare(ZConfig.oemInfoFor("YT").appIconNormal !== ZConfig.oemInfoFor("ZELMAR").appIconNormal, true)
    }

    function test_theWindowIsFixedAndTitledByTheBrand() {
        var w = createTemporaryObject(winComp, null)
        compare(w.width, 800)
        compare(w.minimumWidth, 800)
        compare(w.maximumHeight, 480)
        compare(w.titleBarHeight, 40)
        compare(w.title, "Zelmar Print")
        verify(w.flags & Qt.FramelessWindowHint)
    }

    function test_otherSystemsLook() {
        ZConfig.platformOs = "linux"
        var w = createTemporaryObject(winComp, null)
        waitForRendering(w.contentItem)
        var close = findChild(w.contentItem, "closeButton")
        verify(close.visible)
        verify(!findChild(w.contentItem, "macButtons").visible)
        verify(close.mapToItem(w.contentItem, 0, 0).x > 700, "minimise and close sit at the right")
        verify(Qt.colorEqual(findChild(w.contentItem, "titleText").color, "#ff6b6b6b"))
        mouseMove(close, 10, 10)
        tryVerify(function () { return Qt.colorEqual(close.color, "#ffd8403a") })
    }

    function test_macLook() {
        ZConfig.platformOs = "osx"
        var w = createTemporaryObject(winComp, null)
        verify(findChild(w.contentItem, "macButtons").visible)
        verify(!findChild(w.contentItem, "closeButton").visible)
        compare(findChild(w.contentItem, "macButtons").x, 12)
    }

    function test_minimiseHidesInTrayModeAndCloseCloses() {
        ZConfig.platformOs = "linux"
        var w = createTemporaryObject(winComp, null, { systemTrayMode: true })
        waitForRendering(w.contentItem)
        mouseClick(findChild(w.contentItem, "minButton"))
        verify(!w.visible, "tray mode hides the window")
        verify(w.flags & Qt.FramelessWindowHint, "the frameless flags return")
        w.show()
        var spy = createTemporaryQmlObject("import QtTest 1.15; SignalSpy { signalName: 'closing' }", w.contentItem)
        spy.target = w
        mouseClick(findChild(w.contentItem, "closeButton"))
        compare(spy.count, 1)
    }
}
