#pragma once
// Small page images made at test time and helpers to read results back with
// the real tools.
#include "run_command.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace scantest {

// A JPEG page of w x h pixels with a pattern that shows orientation and
// crops (gradients, a corner mark, stripes). Returns its path.
QString makeJpeg(const QString& dir, const QString& name, int w, int h, int quality = 90);
QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& data);

testsupport::CommandResult run(const QStringList& argv, const std::vector<std::pair<std::string, std::string>>& env = {});
// Runs python3 -c script with the arguments; fails the test when it does not exit 0.
std::string python(const QString& script, const QStringList& args);

// Names of the files in a folder (hidden ones included).
QStringList filesIn(const QString& dir);

// While alive, no file of this process may grow beyond `bytes`: writes past
// it fail (EFBIG) as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    long mSavedSoft = 0;
    void (*mSavedHandler)(int) = nullptr;
};

}  // namespace scantest
