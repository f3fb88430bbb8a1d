#pragma once
// Status reader threads: StatusReader holds the supported CUPS queues, the
// stop protocol and the timed loop around watcher_job(); CurrentStatusReader
// polls one printer (the "current printer") and keeps its last status.
//
// Printers are keyed by their CUPS queue name: two queues that share a
// description stay apart. Lists come out sorted by name, then queue name.
#include <QList>
#include <QMap>
#include <QReadWriteLock>
#include <QString>
#include <QThread>

#include <atomic>

#include "app/stopsignal.h"
#include "device/printer_struct.h"
#include "status/printerstatus.h"

class StatusReader : public QThread {
    Q_OBJECT
public:
    // Not started. readNow: fill the list from CUPS at once.
    explicit StatusReader(QObject* parent = nullptr, bool readNow = false);
    // Stops the thread and waits for it (the most derived destructor does so first).
    ~StatusReader() override;

    void setAbort(bool abort);
    bool shouldAbort() const;

    // Inserts a copy under its queue name; null is ignored.
    void setPrinter(Printer_struct* printer);
    // Replaces the list.
    void setPrinters(const QList<Printer_struct>& list);
    // Reads the supported local queues from CUPS anew and copies them out.
    // 0; -1 when CUPS could not be asked: the reader keeps its list, and
    // `list` gets that kept list.
    int get_printer_list(QList<Printer_struct>& list);
    // Adds the supported local queues to the list; the enumeration's result.
    int get_system_printer_list();
    // The printer of that queue name: 0 found, -1 not found (out untouched).
    int get_printer_from_current_list(const QString& queueName, Printer_struct& out);
    // The list as it stands, sorted by name, then queue name.
    QList<Printer_struct> printerList() const;

    // The supported local queues, sorted; cups_get_printers's result.
    static int read_supported_printers(QList<Printer_struct>& out);

    // Time from the start of one step to the start of the next; from the
    // setting Status/pollIntervalMs (3000) unless set here.
    void setPollIntervalMs(int ms) { pollMs.store(ms > 0 ? ms : 1); }
    int pollIntervalMs() const { return pollMs.load(); }
    static int defaultPollIntervalMs();

    // Stops the thread and waits for it without a time limit. Subclasses that
    // override the destructor call it first, before their members go.
    void stopAndWait();

signals:
    // Emitted in the thread the reader object belongs to, once its thread ended.
    void readyDelete();

public slots:
    // Asks the thread to stop and returns at once; ends the pause and any
    // SNMP or CUPS wait of the current step at once.
    void stopAsync();

protected:
    void run() override;
    // One polling step; nothing here.
    virtual void watcher_job();

    // Raised by stopAsync; the thread's blocking waits watch it.
    StopSignal stopSignal;

private:
    static QList<Printer_struct> sorted(const QMap<QString, Printer_struct>& map);

    mutable QReadWriteLock listLock;
    QMap<QString, Printer_struct> printers;  // by queue name
    std::atomic<bool> abortFlag{false};
    std::atomic<int> pollMs;
};

class CurrentStatusReader : public StatusReader {
    Q_OBJECT
public:
    explicit CurrentStatusReader(QObject* parent = nullptr, bool readNow = false);
    ~CurrentStatusReader() override;

    // The queue name of the printer reported on.
    QString get_current_printer() const;
    void set_current_printer_internal(const QString& queueName);
    PrinterInfo_struct get_current_printer_info() const;
    // A copy of the current status; always 0.
    int get_currentprinter_info(PrinterInfo_struct& out);
    // Stores a reading; dropped while stopping or when it is not of the
    // current printer (by queue name).
    void set_current_printer_info(const PrinterInfo_struct& info);

    // The bundle before the first reading: every status field -1, the
    // printer offline (241), not connected, levels -1, default consumables.
    static PrinterInfo_struct initialInfo(const Printer_struct& printer = Printer_struct());
    // {"calibration": true, "toner_c": 0, ...} as Qt's indented JSON text.
    static QString defaultExtraJson();

signals:
    void update_current_printer_status();
    // For listeners and subclasses; the reader never emits it.
    void update_printerlist();

public slots:
    // Chooses the printer to report on, by queue name.
    void set_current_printer(QString printer);

protected:
    void watcher_job() override;
    // Called in each step of a printer that is not an inkjet model, on a copy
    // of the bundle, before the device is read; may adjust it.
    virtual void get_printer_info_else(PrinterInfo_struct* info);

private:
    mutable QReadWriteLock infoLock;
    QString currentName;  // queue name
    PrinterInfo_struct currentInfo;
};
