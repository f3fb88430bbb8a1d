#pragma once
// Registers the resources compiled into the pelk_qml library: the QML files
// under ":/qmlui/" and the catalogues under ":/translations/".
void pelk_qml_init_resources();
