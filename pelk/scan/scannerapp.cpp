#include "scannerapp.h"

#include "scanner.h"

ScannerApp::ScannerApp(DeviceIOManager* manager) : m_manager(manager), m_scanner(new Scanner(this)) {}

ScannerApp::~ScannerApp() = default;

int ScannerApp::scan(Printer_struct* printer, ScanSettings* settings, PageEndCallback pageEnd)
{
    if (printer) m_printer = *printer;
    if (settings) {
        settings->printer = printer;
        settings->jobId = ++m_jobSeq;
    }
    // No engine yet: every job fails as the application's own error.
    if (settings && settings->source == 0 && pageEnd) pageEnd(settings, STATUS_Error_App);
    return STATUS_Error_App;
}

void ScannerApp::set_cancel(bool cancel)
{
    if (cancel) ++m_cancelCount;
}

void ScannerApp::cancelJob(uint64_t) {}

void ScannerApp::setTimings(const ScanTimings& timings)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_timings = timings;
}

ScanTimings ScannerApp::timings() const
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    return m_timings;
}

void ScannerApp::setSleeper(Sleeper sleeper) { m_sleeper = std::move(sleeper); }

void ScannerApp::setCacheFolder(const QString& folder) { m_cacheFolder = folder; }

int ScannerApp::start_scan(ScanSettings*) { return -1; }
int ScannerApp::save_scan_data(ScanSettings*, const unsigned char*, int) { return -1; }
int ScannerApp::scan_page_end(ScanSettings*, int) { return -1; }
int ScannerApp::trans_process(ScanSettings*) { return -1; }
