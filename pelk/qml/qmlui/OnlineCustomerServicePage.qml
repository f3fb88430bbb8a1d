import QtQuick 2.15

// The online service panel; the main window does not include it.
Rectangle {
    objectName: "onlineCustomerServicePage"
    width: 810; height: 547
    radius: 12
    color: "white"
}
