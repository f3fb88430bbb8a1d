#pragma once
// The module's bundle: resources under ../share/scandrv beside the program's folder,
// XML property lists read with libplist, localized strings per language.
#include <string>

#include "cfvalue.h"

// The resource folder; set it to override (tests), "" goes back to the default.
std::string BundleResourceDir();
void BundleSetResourceDir(const std::string& dir);

// Path of <dir>/<name>.<type> when that is a regular file, else "".
std::string BundlePathForResource(const std::string& name, const std::string& type);

// The text for `key` from <dir>/<lang>.lproj/Localizable.plist for the locale's language
// (LC_ALL, LC_MESSAGES, LANG: "zh_CN.UTF-8" tries zh_CN, then zh), then en; "" when missing.
std::string BundleLocalizedString(const std::string& key);
// The language folders tried, in order (for tests and the log).
std::string BundleLanguage();

// Reads an XML (or binary) property list; a null value when the file is missing or bad.
CFValue PlistReadFile(const std::string& path);
// Writes an XML property list; false on failure.
bool PlistWriteFile(const std::string& path, const CFValue& value);

// A 0700 folder of the user's own under $TMPDIR (else /tmp), made when missing;
// "" when no such folder can be had.
std::string ICDTemporaryFolder();
