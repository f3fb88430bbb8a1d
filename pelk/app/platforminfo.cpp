/*
 * Passes on QSysInfo's platform strings and finds whether CUPS already has a USB queue for a
 * serial number. existSysPrinterList runs lpstat and hands its text to lpstatListHasUsbSerial,
 * which scans it line by line. An lpstat that cannot start or runs too long counts as no queue
 * found.
 */
#include "platforminfo.h"

#include <QDebug>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

PlatformInfo::PlatformInfo(QObject* parent) : QObject(parent) {}

QString PlatformInfo::getArchitecture() const { return QSysInfo::currentCpuArchitecture(); }
QString PlatformInfo::getKernelType() const { return QSysInfo::kernelType(); }
QString PlatformInfo::getProductType() const { return QSysInfo::productType(); }

bool PlatformInfo::lpstatListHasUsbSerial(const QString& output, const QString& testSN) {
    // CUPS writes "?serial=X&interface=1": the serial ends at "&" as well as at ",".
    static const QRegularExpression serialRe(QStringLiteral("serial=([^,&]+)"));
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (!line.contains(QLatin1String("usb://"))) continue;
        if (!line.contains(QLatin1String("YT")) && !line.contains(QLatin1String("Zelmar")) &&
            !line.contains(QLatin1String("Corvane")))
            continue;
        // The captured serial must equal testSN in full: serial=AB12&interface=1 gives AB12, which
        // AB1 does not match.
        const QRegularExpressionMatch m = serialRe.match(line);
        if (m.hasMatch() && m.captured(1) == testSN) return true;
    }
    return false;
}

bool PlatformInfo::existSysPrinterList(const QString& testSN) {
    QProcess proc;
    proc.start(QStringLiteral("lpstat"), QStringList{QStringLiteral("-v")}, QIODevice::ReadOnly);
    if (proc.waitForFinished(lpstatTimeoutMs))
        return lpstatListHasUsbSerial(QString::fromLocal8Bit(proc.readAllStandardOutput()), testSN);

    qDebug().noquote() << "Failed to execute lpstat command, errorString: " + proc.errorString();
    // A program that failed to start is already NotRunning. One that timed out is asked to stop
    // and then killed, so the defaults can block the caller for about 33 seconds.
    if (proc.state() != QProcess::NotRunning) {
        proc.terminate();
        if (!proc.waitForFinished(terminateWaitMs)) {
            proc.kill();
            proc.waitForFinished(killWaitMs);
        }
    }
    return false;
}
