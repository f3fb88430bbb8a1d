#pragma once
// The laser scan loops over the scanner command protocol.
class ScannerApp;

class Scanner {
public:
    explicit Scanner(ScannerApp* app) : m_app(app) {}

private:
    ScannerApp* m_app;
};
