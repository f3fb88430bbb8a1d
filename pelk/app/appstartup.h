#pragma once
// Start-up choices of pelk that tests can drive on their own: the catalogue
// for the UI languages and the application font.
#include <QFont>
#include <QString>
#include <QStringList>

class QTranslator;

// Loads into translator the catalogue of the first UI language that has one,
// else the English one. True when a catalogue was loaded.
bool loadUiTranslation(QTranslator* translator, const QStringList& uiLanguages);

// The family tried for Chinese UI languages ("UI/zhFontFamily" in the settings
// store, default "PingFang SC").
QString zhFontFamily();

// The application font for the first UI locale's name: the Chinese family when
// the name begins with "zh" and the system has an exact match, else baseFont;
// antialiased, 14 px.
QFont chooseApplicationFont(const QString& firstLocaleName, const QFont& baseFont, const QString& zhFamily);
