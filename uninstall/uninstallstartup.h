#pragma once
// Start-up steps of the uninstaller that tests drive on their own.
#include <QFont>
#include <QString>
#include <QStringList>

class QQmlApplicationEngine;
class QTranslator;
class UninstallManager;

extern const char kUninstallVersion[];  // "2.5-6"

// Tries ":/translations/uninst_<locale>.qm" for each UI language in order,
// then the English one. The file that was loaded, or empty.
QString loadUninstallTranslation(QTranslator* translator, const QStringList& uiLanguages);

// The application font: "PingFang SC" for a Chinese first language when the
// system has exactly that family, else `base`; antialiased, 14 px.
QFont uninstallFont(const QString& firstLocaleName, const QFont& base);

// Context properties UninstallManager and OEM_BRAND, and the qrc:/ import path.
void prepareUninstallEngine(QQmlApplicationEngine* engine, UninstallManager* manager);

// The resources of the window (QML, pictures, catalogues).
void uninstallInitResources();
