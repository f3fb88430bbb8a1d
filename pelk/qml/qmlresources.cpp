#include "qmlresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initPelkResources() {
    Q_INIT_RESOURCE(qml);
    Q_INIT_RESOURCE(translations);
}

void pelk_qml_init_resources() { initPelkResources(); }
