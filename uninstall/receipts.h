#pragma once
// The package records: one "<identifier>.list" per installed package in the
// receipts folder, holding what the installer laid down (one path a line,
// relative to the install place unless absolute, folders included).
#include <QString>
#include <QStringList>

struct ReceiptFiles {
    enum Status { Installed, NotInstalled, Unreadable };
    Status status = NotInstalled;
    QStringList entries;  // empty lines dropped
    QString error;        // for Unreadable
};

// A missing record means the package is not installed; one that exists but
// cannot be read whole (not a regular file, read error, too large) is Unreadable.
ReceiptFiles readReceipt(const QString& path);
