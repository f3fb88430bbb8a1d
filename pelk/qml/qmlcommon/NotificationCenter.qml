pragma Singleton
import QtQuick 2.15

// The application-wide event bus.
QtObject {
    signal postEvent(string category, string event, var data)
}
