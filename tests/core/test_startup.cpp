// Start-up choices: the catalogue for the UI languages, and the font.
#include "app/appsettingsmanager.h"
#include "app/appstartup.h"
#include "qml/qmlresources.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSettings>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

// The order of the language list decides: "en-GB" before "zh-CN" gives English, while "fr-FR" has
// no catalogue and lets "zh-CN" win. Loading succeeds even for an empty list, through the English
// fallback.
TEST(StartupTranslation, TheFirstUiLanguageWithACatalogueWinsElseEnglish) {
    pelk_qml_init_resources();
    struct Case {
        QStringList uiLanguages;
        const char* language;  // of the loaded catalogue
    };
    const Case cases[] = {
        {{"zh-Hant-TW", "en-US"}, "en_US"},  // no Traditional Chinese; en_US finds pelk_en
        {{"de-DE"}, "en_US"},
        {{}, "en_US"},
        {{"zh-CN"}, "zh_CN"},
        {{"zh-Hans-CN", "en-US"}, "zh_CN"},
        {{"fr-FR", "zh-CN"}, "zh_CN"},
        {{"en-GB", "zh-CN"}, "en_US"},
    };
    for (const Case& c : cases) {
        // A fresh translator for each case, so that a catalogue loaded earlier cannot make a later
        // case pass.
        QTranslator t;
        EXPECT_TRUE(loadUiTranslation(&t, c.uiLanguages)) << c.uiLanguages.join(',').toStdString();
        EXPECT_EQ(t.language(), QString::fromLatin1(c.language)) << c.uiLanguages.join(',').toStdString();
    }
}

TEST(StartupTranslation, BothCataloguesTranslateTheWindowTitle) {
    pelk_qml_init_resources();
    QTranslator zh, en;
    ASSERT_TRUE(loadUiTranslation(&zh, {"zh-CN"}));
    ASSERT_TRUE(loadUiTranslation(&en, {"en-US"}));
    EXPECT_EQ(en.translate("ZConfig", "Zelmar Print"), QStringLiteral("Zelmar Print"));
    const QString title = zh.translate("ZConfig", "Zelmar Print");
    // translate() gives an empty string for a text the catalogue does not have. Without this check
    // a missing entry would pass the comparison below.
    EXPECT_FALSE(title.isEmpty());
    EXPECT_NE(title, QStringLiteral("Zelmar Print"));
}

TEST(StartupFont, TheChineseFamilyOnlyForZhLocalesAndOnlyWhenInstalled) {
    // QFont::family() returns the family asked for and not the one matched, so this made-up name
    // works as a marker for "unchanged".
    const QFont base = QFont(QStringLiteral("BaseFamilyForTest"));
    QString installed;  // a family the system has, by its plain name
    // Names with a foundry in brackets are passed over, and QFontInfo must resolve the font to the
    // same name, which rules out aliases and substitutes.
    for (const QString& f : QFontDatabase().families())
        if (!f.contains('[') && QFontInfo(QFont(f)).family() == f) {
            installed = f;
            break;
        }
    if (installed.isEmpty()) GTEST_SKIP() << "no font installed";
    struct Case {
        const char* locale;
        QString family;
        QString expected;
    };
    const Case cases[] = {
        {"zh_CN", installed, installed},
        {"zh_TW", installed, installed},
        {"en_US", installed, base.family()},
        {"Zh_CN", installed, base.family()},
        {"zh_CN", QStringLiteral("No Such Family 1234"), base.family()},
    };
    for (const Case& c : cases) {
        const QFont f = chooseApplicationFont(QString::fromLatin1(c.locale), base, c.family);
        EXPECT_EQ(f.family(), c.expected) << c.locale << " " << c.family.toStdString();
        // The size and the antialiasing hold for every case, also where the base family is kept.
        EXPECT_EQ(f.pixelSize(), 14);
        EXPECT_TRUE(f.styleStrategy() & QFont::PreferAntialias);
    }
}

TEST(StartupFont, TheChineseFamilyIsASettingWithItsDefault) {
    std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
    s->remove(QStringLiteral("UI/zhFontFamily"));
    // zhFontFamily() is not given this object, so the change is written out before it looks.
    s->sync();
    EXPECT_EQ(zhFontFamily(), QStringLiteral("PingFang SC"));
    s->setValue(QStringLiteral("UI/zhFontFamily"), QStringLiteral("Noto Sans CJK SC"));
    s->sync();
    EXPECT_EQ(zhFontFamily(), QStringLiteral("Noto Sans CJK SC"));
}
