/*
 * Prepares the uninstaller's translation, font and QML engine; the embedded resources must be
 * registered before a translation is looked up.
 */
#include "uninstallstartup.h"

#include "app/appstartup.h"
#include "uninstallmanager.h"

#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QTranslator>

const char kUninstallVersion[] = "2.5-6";

QString loadUninstallTranslation(QTranslator* translator, const QStringList& uiLanguages) {
    for (const QString& lang : uiLanguages) {
        // QLocale reduces a tag to language and territory: "zh-Hans-CN" gives uninst_zh_CN.qm.
        const QString file = QStringLiteral(":/translations/uninst_") + QLocale(lang).name() + QStringLiteral(".qm");
        // load() also tries shortened names, such as uninst_de.qm after uninst_de_DE.qm, so
        // filePath() tells which file was really used.
        if (translator->load(file)) return translator->filePath();
    }
    return translator->load(QStringLiteral(":/translations/uninst_en.qm")) ? translator->filePath() : QString();
}

QFont uninstallFont(const QString& firstLocaleName, const QFont& base) {
    return chooseApplicationFont(firstLocaleName, base, QStringLiteral("PingFang SC"));
}

void prepareUninstallEngine(QQmlApplicationEngine* engine, UninstallManager* manager) {
    // Must precede loading the QML that uses these names; the context takes no ownership, so the
    // manager has to outlive it.
    engine->rootContext()->setContextProperty(QStringLiteral("UninstallManager"), manager);
    engine->rootContext()->setContextProperty(QStringLiteral("OEM_BRAND"), QStringLiteral("RORERUZURIV"));
    engine->addImportPath(QStringLiteral("qrc:/"));
}
