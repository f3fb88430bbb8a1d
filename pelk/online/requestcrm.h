#pragma once
// Online-service client (service token, SMS verification code). No service
// endpoint is set up in this suite: without a token every request gives -1.
#include <QString>

class RequestCRM {
public:
    // 0 when the service sent the code, else -1.
    static int send_verifycode(QString phoneNumber);
    // The reply's status when the code checked, else -1.
    static int verify_mobilecode(QString phoneNumber, QString verifyCode);

    // The online-service base address ("Online/crmBaseUrl" in the settings store; empty: none).
    static QString serviceBaseUrl();
};
