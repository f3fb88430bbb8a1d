#pragma once
// Interface to the inkjet device library. The library is not part of this
// suite: every operation answers "no data" (empty objects, arrays and texts)
// or success (0), so callers work and show nothing for inkjet models.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

class InkjetPrinter {
public:
    explicit InkjetPrinter(QString name = QString());

    static int initSDK();

    QString name() const { return m_name; }

    QJsonObject getState();
    QJsonObject getInfo();
    QJsonObject getNetwork();
    int setNetwork(QJsonObject value);
    QJsonArray getWifiList();
    int setCfgWifi(QJsonObject value);
    QJsonObject getSleep();
    int setSleep(QJsonObject value);
    int printAlignment(QJsonObject value);
    int setAlignment(QJsonObject value);
    int clearPrinthead(QJsonObject value);
    int copy(QJsonObject value);
    int copyIdCard(QJsonObject value);
    int addPrintCompleted(QJsonObject value);
    int startOTAUpgrade(QString path);

    // parameters: {"dpi", "color" (0 colour, 1 grey), "width", "height" in mm};
    // progress gets a percentage. 0 on success.
    int scanStart(QJsonObject parameters, std::function<void(int)> progress);
    int scanCancel();
    // Path of the scanned page's image file after a successful scanStart.
    QString scanResult() const;

    QJsonArray findNetPrintListInfo();
    QString getNetPrintModel(QString address);
    QString getNetPrintSN(QString address);
    void Test();

private:
    QString m_name;
};

// Model name of the inkjet printer at address, handed to done; returns 0.
int inkjet_getPrintModelName(QString address, std::function<void(QString)> done);
// Network search of inkjet printers (up to three tries), handed to done; returns 0.
int inkjet_searchDevice(std::function<void(QJsonArray)> done);
// Serial number of the printer at address (SNMP first, then the library), handed to done.
void getPrinterSNOfIP(QString a, QString b, QString address, int n,
                      std::function<void(QString, QString, QString, int, QString)> done);

// Logs the progress of an inkjet firmware upgrade (value in 1/100 %).
extern std::function<void(int)> oTAUpgradeProgressCB;
