/*
 * Registers the embedded QML and translation resources, which must happen before either is loaded.
 */
#include "uninstallstartup.h"

#include <QtGlobal>

static void initUninstallResources() {
    Q_INIT_RESOURCE(uninstall_qml);
    Q_INIT_RESOURCE(uninstall_translations);
}

void uninstallInitResources() { initUninstallResources(); }
