#pragma once
// Online-service (customer account) client: a signed token request, then the
// account requests with the token as Authorization. Verified HTTPS only; the
// base address, API key and signing secret are settings, empty by default,
// and nothing is sent without them. No secret, token or signed text is logged.
#include <QString>

class RequestCRM {
public:
    RequestCRM() = default;

    // The reply body ("" when nothing came or the reply failed).
    static QString get(const QString& url, const QString& query);
    static QString post(const QString& url, const QString& body);

    static QString get_tocken();
    // 0 when the service sent the code, else -1.
    static int send_verifycode(const QString& phoneNumber);
    // The reply's numeric status when "msg" is "success", else -1.
    static int verify_mobilecode(const QString& phoneNumber, const QString& verifyCode);
    static int get_hyperlink(const QString& url, const QString& query, QString& link);
    static int get_userinfo(const QString& phoneNumber, QString& link);
    static int get_printersupplies(const QString& serialNumber, QString& link);
    static int append_PrinterData(const QString& body);

    // "Online/crmBaseUrl" (an https address ending in the service's "/api"; empty: none).
    static QString serviceBaseUrl();
    // Forgets the held token (tests).
    static void forgetToken();
};
