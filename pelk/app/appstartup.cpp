#include "appstartup.h"

#include "appsettingsmanager.h"

#include <QFontInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include <memory>

bool loadUiTranslation(QTranslator* translator, const QStringList& uiLanguages) {
    for (const QString& lang : uiLanguages) {
        // QTranslator::load cuts the name at its last "_" or "." until a file
        // exists: pelk_en_US.qm finds pelk_en.qm, pelk_zh_TW.qm finds nothing.
        const QString name = QLocale(lang).name();
        if (translator->load(QStringLiteral(":/translations/pelk_") + name + QStringLiteral(".qm"))) return true;
    }
    return translator->load(QStringLiteral(":/translations/pelk_en.qm"));
}

QString zhFontFamily() {
    std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
    const QString family = s->value(QStringLiteral("UI/zhFontFamily")).toString();
    return family.isEmpty() ? QStringLiteral("PingFang SC") : family;
}

QFont chooseApplicationFont(const QString& firstLocaleName, const QFont& baseFont, const QString& zhFamily) {
    QFont font = baseFont;
    if (firstLocaleName.startsWith(QLatin1String("zh"))) {
        // The resolved family decides: fontconfig reports no "exact match" even
        // for installed families, since it also weighs size and style.
        QFont zh(zhFamily);
        if (QFontInfo(zh).family().compare(zhFamily, Qt::CaseInsensitive) == 0) font = zh;
    }
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setPixelSize(14);
    return font;
}
