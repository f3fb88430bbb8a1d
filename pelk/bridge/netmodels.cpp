/*
 * Turns fixed-layout device records into Qt models, and builds records again from the two address
 * models. Raw bytes first pass the helpers at the top: the SSIDs in WifiAPs and WifiInfo go
 * through character-set probing, other text fields are read as UTF-8, and IPv4 addresses become
 * dotted text. updateFrom then stores the results. Most setters share PELK_SET, which signals only
 * on a real change, whereas WifiConfigsV6 is filled without signals and WifiAPs signals once after
 * the last page. toRecord runs the other way for WifiConfigsV4 and WifiConfigsV6, starting from a
 * zeroed record.
 */
#include "bridge/netmodels.h"

#include <QDebug>
#include <QTextCodec>
#include <QVariantList>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>

namespace {

// One candidate for the probing in decodeMultiByteString. The two names are separate because
// callers compare and show the first, while iconv_open needs the second.
struct Charset {
    const char* name;   // the name reported
    const char* iconv;  // glibc's name for it
};

// Tried in this order; the first that decodes every byte (a character cut at the
// very end aside) wins.
const Charset kCharsets[] = {
    {"UTF-8", "UTF-8"},          {"GB18030", "GB18030"},       {"Big5", "BIG5"},
    {"Shift-JIS", "SHIFT_JIS"},  {"EUC-KR", "EUC-KR"},         {"ISO-8859-1", "ISO-8859-1"},
    {"Windows-1252", "WINDOWS-1252"},
};

// Decodes strictly: false on an invalid sequence or when the set is missing.
// An incomplete sequence at the end is dropped.
bool strictDecode(const char* charset, const QByteArray& in, QString* out)
{
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == iconv_t(-1))
        return false;
    // Four output bytes for each input byte plus a reserve, so a 32-byte field gets 144 bytes.
    // iconv moves dst forward, and the distance from the start of buf is later the length of the
    // text.
    QByteArray buf(in.size() * 4 + 16, '\0');
    // iconv takes a non-const pointer but only moves it and does not write to the input, so the
    // cast leaves the caller's bytes alone.
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = buf.data();
    size_t dstLeft = size_t(buf.size());
    bool ok = true;
    while (srcLeft > 0) {
        // Any result other than -1 means the whole input was consumed, so one call is enough.
        // Every path leaves the loop, and its condition only keeps empty input away from iconv.
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        // What was converted before the cut is already in buf and is kept. Ten three-byte
        // characters followed by two bytes of an eleventh give a text of ten characters.
        if (errno == EINVAL)
            break;  // cut at the end of the field
        ok = false;  // EILSEQ, or E2BIG which cannot happen with this room
        break;
    }
    // Shift states end cleanly.
    if (ok)
        iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    // Closed before the result is tested, so the failing path releases the descriptor too. *out is
    // written only on success.
    iconv_close(cd);
    if (!ok)
        return false;
    *out = QString::fromUtf8(buf.constData(), int(dst - buf.constData()));
    return true;
}

// Copies the bytes before the first zero, or maxLength bytes when there is none, so a completely
// filled field needs no terminator. The result is a deep copy and does not depend on the record's
// lifetime.
QByteArray fieldBytes(const uint8_t* bytes, int maxLength)
{
    int n = 0;
    while (n < maxLength && bytes[n] != 0)
        ++n;
    return QByteArray(reinterpret_cast<const char*>(bytes), n);
}

}  // namespace

// Goes from the surest answer to the weakest: empty, plain ASCII, the first character set that
// fits, then raw bytes. The bytes C4 E3 fail as UTF-8, because E3 cannot follow the lead byte C4,
// but form one character in GB18030, so that name is reported.
QString decodeMultiByteString(const uint8_t* bytes, int maxLength, QString* encoding)
{
    const QByteArray raw = fieldBytes(bytes, maxLength);
    auto setEnc = [&](const char* e) {
        if (encoding)
            *encoding = QString::fromLatin1(e);
    };
    if (raw.isEmpty()) {
        setEnc("UNKNOWN");
        return QString();
    }
    // Tested before the probing because ASCII bytes are valid UTF-8 as well and would otherwise be
    // reported under that name.
    bool ascii = true;
    for (char c : raw)
        if (uint8_t(c) > 0x7F)
            ascii = false;
    if (ascii) {
        setEnc("ASCII");
        return QString::fromLatin1(raw);
    }
    for (const Charset& c : kCharsets) {
        QString text;
        // A field holding just a lone lead byte, such as E4, counts as cut and decodes to nothing.
        // The check for empty text lets the search go on instead of returning an empty name for a
        // field that has bytes.
        if (strictDecode(c.iconv, raw, &text) && !text.isEmpty()) {
            setEnc(c.name);
            return text;
        }
    }
    // Latin-1 maps each byte to one character, so even this last resort loses no byte.
    setEnc("RAW");
    return QString::fromLatin1(raw);
}

QString ipv4_ntoa(const uint8_t* b)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    return QString::fromLatin1(text);
}

// Accepts any text and never reports an error. "300.1" gives 44, 1, 0, 0, since 300 & 0xFF is 44,
// and a part without digits gives 0 but still takes its place, so "1.x.2" gives 1, 0, 2, 0.
std::array<uint8_t, 4> ipv4_aton(const QString& text)
{
    std::array<uint8_t, 4> out{0, 0, 0, 0};
    // Fifteen characters hold the longest dotted address; whatever follows is cut off before the
    // split.
    const QByteArray t = text.left(15).toLatin1();
    const QList<QByteArray> parts = t.split('.');
    int i = 0;
    for (const QByteArray& p : parts) {
        // An empty part takes no place, so "1..2" gives 1, 2, 0, 0.
        if (p.isEmpty())
            continue;
        // Ends at a fifth non-empty part, which keeps the index inside the four-byte array.
        if (i == 4)
            break;
        // Decimal as strtol reads it: blanks and a sign, then digits; overflow just wraps to the low byte.
        const char* s = p.constData();
        while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
            ++s;
        bool neg = false;
        // The comparison uses the sign and the pointer then steps over it. Just one sign is taken:
        // in "--5" the digit loop stops at the second one and the part is 0.
        if (*s == '+' || *s == '-')
            neg = *s++ == '-';
        unsigned long long v = 0;
        while (*s >= '0' && *s <= '9') {
            v = v * 10 + unsigned(*s - '0');
            // Keeping 32 bits leaves room for the next multiplication by ten however many digits
            // follow, and does not alter the low byte that is finally stored.
            if (v > 0xFFFFFFFFull)
                v &= 0xFFFFFFFFull;
            ++s;
        }
        // Unsigned subtraction wraps, so "-1" ends up as 255 in the low byte.
        if (neg)
            v = 0u - v;
        out[size_t(i++)] = uint8_t(v & 0xFF);
    }
    return out;
}

// The length is bounded by size, so a field filled to its last byte without a zero is still read
// correctly.
QString utf8Field(const char* field, int size)
{
    return QString::fromUtf8(field, int(qstrnlen(field, uint(size))));
}

// size must be at least 1, as one byte is set aside for the ending zero. The whole field is
// cleared first, so no old bytes stay behind a shorter text.
void putUtf8Field(char* field, int size, const QString& text)
{
    std::memset(field, 0, size_t(size));
    QByteArray u = text.toUtf8();
    // With size 5 and two ASCII letters followed by one three-byte character, n starts at 4. Bytes
    // 4 and 3 are continuation bytes, so n drops to 2, where the lead byte stands, and just the
    // two letters are copied.
    int n = qMin(u.size(), size - 1);
    // Never leave half a character.
    while (n > 0 && n < u.size() && (uint8_t(u[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(field, u.constData(), size_t(n));
}

// Body of a setter whose new value must be called v. It returns from the setter when nothing
// changes, so it has to come last, and this also stops two bound properties from triggering each
// other forever. The member is stored before the signal, so a slot that calls the getter sees the
// new value.
#define PELK_SET(member, sig) \
    if (member == v)          \
        return;               \
    member = v;               \
    emit sig();

void WifiAP::setSSID(const QString& v) { PELK_SET(mSsid, ssidChanged) }
void WifiAP::setEncryt(int v) { PELK_SET(mEncryt, encrytChanged) }

// Entries released earlier through deleteLater have already left mList, so none is deleted twice
// here.
WifiAPs::~WifiAPs()
{
    qDeleteAll(mList);
}

// Builds a new list on each read, but the pointers in it are the owned entries themselves. They
// are wrapped as QObject* because setApsListVariant unwraps that same type.
QVariant WifiAPs::apsListVariant() const
{
    QVariantList l;
    for (WifiAP* ap : mList)
        l.append(QVariant::fromValue<QObject*>(ap));
    return l;
}

// Values that are not WifiAP objects are skipped, and a variant that holds no list counts as an
// empty one. With entries A, B, C and a new list C, A, only B is released and the order becomes C,
// A. Objects that are new to the list become owned by it.
void WifiAPs::setApsListVariant(const QVariant& v)
{
    QList<WifiAP*> list;
    for (const QVariant& x : v.toList())
        if (auto* ap = qobject_cast<WifiAP*>(x.value<QObject*>()))
            list.append(ap);
    // Compares pointers and order, so handing back the same list neither releases anything nor
    // signals.
    if (list == mList)
        return;
    // Entries that stay are kept; the others leave with the old list.
    for (WifiAP* old : mList)
        if (!list.contains(old))
            old->deleteLater();
    mList = list;
    emit apsListChanged();
}

// Gives no signal, so that callers can refill the list first and announce the change once.
void WifiAPs::dropAll()
{
    for (WifiAP* ap : mList)
        ap->deleteLater();
    mList.clear();
}

// The new list must not contain entries that are in the current one, since dropAll has already
// scheduled those for deletion; setApsListVariant is the one that keeps them. Signals even when
// both lists are empty.
void WifiAPs::setApsList(const QList<WifiAP*>& list)
{
    dropAll();
    mList = list;
    emit apsListChanged();
}

// Works without touching any list: the caller receives parentless objects and must take ownership,
// as updateFrom does by appending them to mList.
QList<WifiAP*> WifiAPs::entriesOf(const cmdst_aplist_get& source)
{
    QList<WifiAP*> out;
    for (const cmdst_aplist_entry& e : source.aplist) {
        QString encoding;
        const QString name = decodeMultiByteString(e.ssid, 33, &encoding);
        if (name.isEmpty())
            continue;
        // Only the low four bits are used, so 0x13 is stored as 3.
        const int enc = e.encryption & 0x0F;
        qDebug().noquote() << "new ap: " << name << ", encoding: " << encoding << ", encrypt: " << enc;
        auto* ap = new WifiAP;
        ap->setSSID(name);
        ap->setEncryt(enc);
        ap->setEncoding(encoding);
        // For these names, encoding the text as UTF-8 again would not give back the device's
        // bytes, so the originals are kept beside it. The limit is the same 33 as in the decoding
        // above, so both cover the same bytes.
        if (encoding != QLatin1String("UTF-8") && encoding != QLatin1String("ASCII"))
            ap->setRawSSIDData(fieldBytes(e.ssid, 33));
        out.append(ap);
    }
    return out;
}

void WifiAPs::reset()
{
    dropAll();
    emit apsListChanged();
}

// For three pages, pass isMore true, true, false and isAppend false, true, true: the first call
// clears the old entries and only the last one signals. Between the calls apsList() already
// returns the partial list. The default arguments treat a single page as the full result.
void WifiAPs::updateFrom(const cmdst_aplist_get& source, bool isMore, bool isAppend)
{
    if (!isAppend)
        dropAll();
    mList.append(entriesOf(source));
    if (!isMore)
        emit apsListChanged();
}

WifiInfo::WifiInfo(QObject* parent) : QObject(parent)
{
    reset();
}

void WifiInfo::setWifiEnable(int v) { PELK_SET(mWifiEnable, wifiEnableChanged) }
void WifiInfo::setSignalLevel(int v) { PELK_SET(mSignalLevel, signalLevelChanged) }
void WifiInfo::setNetType(int v) { PELK_SET(mNetType, netTypeChanged) }
void WifiInfo::setEncryption(int v) { PELK_SET(mEncryption, encryptionChanged) }
void WifiInfo::setWepKeyId(int v) { PELK_SET(mWepKeyId, wepKeyIdChanged) }
void WifiInfo::setChannel(int v) { PELK_SET(mChannel, channelChanged) }
void WifiInfo::setSSID(const QString& v) { PELK_SET(mSsid, ssidChanged) }
void WifiInfo::setPswd(const QString& v) { PELK_SET(mPswd, pswdChanged) }
void WifiInfo::setPinCode(const QString& v) { PELK_SET(mPinCode, pinCodeChanged) }
void WifiInfo::setIPAddr(const QString& v) { PELK_SET(mIpAddr, iPAddrChanged) }

void WifiInfo::reset()
{
    setWifiEnable(0);
    setSignalLevel(0);
    setNetType(0);
    setEncryption(0);
    setWepKeyId(0);
    setChannel(0);
    setSSID(QString());
    setPswd(QString());
    setPinCode(QString());
    setIPAddr(QString());
}

// Each setter signals as soon as its own field changes, so a directly connected slot can still see
// old values in the fields that are set further down.
void WifiInfo::updateFrom(const cmdst_wifi_get& s)
{
    setWifiEnable(s.wifiEnable);
    setSignalLevel(s.signalLevel);
    setNetType(s.netType);
    setEncryption(s.encryption);
    setWepKeyId(s.wepKeyId);
    setChannel(s.channel);
    // The character set is not known here, so it is probed, and the detected name is discarded.
    // The password and PIN below are read as plain UTF-8.
    setSSID(decodeMultiByteString(s.ssid, 32));
    setPswd(utf8Field(s.pswd, sizeof s.pswd));
    setPinCode(utf8Field(s.pinCode, sizeof s.pinCode));
    setIPAddr(ipv4_ntoa(s.ipAddr));
}

void WifiSoftAP::setEnabled(bool v) { PELK_SET(mEnabled, enabledChanged) }
void WifiSoftAP::setSSID(const QString& v) { PELK_SET(mSsid, ssidChanged) }
void WifiSoftAP::setPswd(const QString& v) { PELK_SET(mPswd, passwordChanged) }

// Unlike WifiInfo, the SSID is read as UTF-8 without probing. Any non-zero enabled byte counts as
// on.
void WifiSoftAP::updateFrom(const cmdst_softap& s)
{
    setEnabled(s.enabled != 0);
    setSSID(utf8Field(s.ssid, sizeof s.ssid));
    setPswd(utf8Field(s.pswd, sizeof s.pswd));
}

void WifiSoftAP::reset()
{
    setEnabled(false);
    setSSID(QString());
    setPswd(QString());
}

WifiConfigsV4::WifiConfigsV4(QObject* parent) : QObject(parent) {}

void WifiConfigsV4::setIPMode(int v) { PELK_SET(mIPMode, ipModeChanged) }
void WifiConfigsV4::setIPAddressMode(int v) { PELK_SET(mIPAddressMode, ipAddressModeChanged) }
void WifiConfigsV4::setIPAddress(const QString& v) { PELK_SET(mIPAddress, ipAddressChanged) }
void WifiConfigsV4::setSubnetMask(const QString& v) { PELK_SET(mSubnetMask, subnetMaskChanged) }
void WifiConfigsV4::setGatewayAddress(const QString& v) { PELK_SET(mGatewayAddress, gatewayAddressChanged) }
void WifiConfigsV4::setUseManualDNS(bool v) { PELK_SET(mUseManualDNS, useManualDNSChanged) }
void WifiConfigsV4::setDNSAddress(const QString& v) { PELK_SET(mDNSAddress, dnsAddressChanged) }

void WifiConfigsV4::updateFrom(const net_info_st& s)
{
    setIPMode(s.IPMode);
    setUseManualDNS(s.UseManualDNS != 0);
    setIPAddressMode(s.IPAddressMode);
    setIPAddress(ipv4_ntoa(s.IPAddress));
    setSubnetMask(ipv4_ntoa(s.SubnetMask));
    setGatewayAddress(ipv4_ntoa(s.GatewayAddress));
    setDNSAddress(ipv4_ntoa(s.DNSAddress));
}

// A null source or the object itself changes nothing. Values pass through the setters, so bindings
// hear only about fields that differ.
void WifiConfigsV4::updateFrom(WifiConfigsV4* o)
{
    if (!o || o == this)
        return;
    setIPMode(o->mIPMode);
    setUseManualDNS(o->mUseManualDNS);
    setIPAddressMode(o->mIPAddressMode);
    setIPAddress(o->mIPAddress);
    setSubnetMask(o->mSubnetMask);
    setGatewayAddress(o->mGatewayAddress);
    setDNSAddress(o->mDNSAddress);
}

void WifiConfigsV4::reset()
{
    net_info_st zero;
    std::memset(&zero, 0, sizeof zero);
    updateFrom(zero);
}

bool WifiConfigsV4::equals(WifiConfigsV4* o) const
{
    if (o == this)
        return true;
    return o && mIPMode == o->mIPMode && mUseManualDNS == o->mUseManualDNS && mIPAddressMode == o->mIPAddressMode &&
           mIPAddress == o->mIPAddress && mSubnetMask == o->mSubnetMask && mGatewayAddress == o->mGatewayAddress &&
           mDNSAddress == o->mDNSAddress;
}

// The four addresses are filled in by a single arg call, so a percent sign inside one of them is
// not taken for a later placeholder.
QString WifiConfigsV4::desc() const
{
    return QStringLiteral("mIPMode: %1, mUseManualDNS: %2, mIPAddressMode: %3, mIPAddress: %4, mSubnetMask: %5, "
                          "mGatewayAddress: %6, mDNSAddress: %7")
        .arg(mIPMode)
        .arg(mUseManualDNS ? 1 : 0)
        .arg(mIPAddressMode)
        .arg(mIPAddress, mSubnetMask, mGatewayAddress, mDNSAddress);
}

// Clearing the record first gives padding and unset bytes a fixed value of zero. Modes keep their
// low 8 bits, and an empty address becomes four zero bytes through ipv4_aton.
net_info_st WifiConfigsV4::toRecord() const
{
    net_info_st r;
    std::memset(&r, 0, sizeof r);
    r.IPMode = uint8_t(mIPMode);
    r.IPAddressMode = uint8_t(mIPAddressMode);
    auto put = [](uint8_t* dst, const QString& t) {
        const auto b = ipv4_aton(t);
        std::memcpy(dst, b.data(), 4);
    };
    put(r.IPAddress, mIPAddress);
    put(r.SubnetMask, mSubnetMask);
    put(r.GatewayAddress, mGatewayAddress);
    r.UseManualDNS = mUseManualDNS ? 1 : 0;
    put(r.DNSAddress, mDNSAddress);
    return r;
}

WifiConfigsV6::WifiConfigsV6(QObject* parent) : QObject(parent) {}

void WifiConfigsV6::setUseManualAddress(bool v) { PELK_SET(mUseManualAddress, useManualAddressChanged) }
void WifiConfigsV6::setManualAddress(const QString& v) { PELK_SET(mManualAddress, manualAddressChanged) }
void WifiConfigsV6::setManualMask(const QString& v) { PELK_SET(mManualMask, manualMaskChanged) }
void WifiConfigsV6::setStatelessAddress1(const QString& v) { PELK_SET(mStateless[0], statelessAddress1Changed) }
void WifiConfigsV6::setStatelessAddress2(const QString& v) { PELK_SET(mStateless[1], statelessAddress2Changed) }
void WifiConfigsV6::setStatelessAddress3(const QString& v) { PELK_SET(mStateless[2], statelessAddress3Changed) }
void WifiConfigsV6::setLinkLocalAddress(const QString& v) { PELK_SET(mLinkLocalAddress, linkLocalAddressChanged) }
void WifiConfigsV6::setManualGatewayAddress(const QString& v)
{
    PELK_SET(mManualGatewayAddress, manualGatewayAddressChanged)
}
void WifiConfigsV6::setAutoGatewayAddress(const QString& v) { PELK_SET(mAutoGatewayAddress, autoGatewayAddressChanged) }
void WifiConfigsV6::setAutoStatefulAddress(const QString& v)
{
    PELK_SET(mAutoStatefulAddress, autoStatefulAddressChanged)
}
// Reduces the number to on or off before comparing, so going from 1 to 2 does not signal. The
// local is called v because PELK_SET reads that name.
void WifiConfigsV6::setDHCPv6(int x)
{
    const bool v = x != 0;
    PELK_SET(mDhcpV6, dhcpV6Changed)
}

// Assigns the members directly and so bypasses the signals of the setters. useManualAddress is
// true only for exactly 1, while any non-zero dhcpV6 counts as on.
void WifiConfigsV6::updateFrom(const net_ipv6_st& s)
{
    mUseManualAddress = s.useManualAddress == 1;
    mManualAddress = utf8Field(s.manualAddress, sizeof s.manualAddress);
    uint32_t mask;
    // Copied byte by byte from its offset, so the field need not be aligned, then read as
    // little-endian on any host: 40 00 00 00 becomes "64".
    std::memcpy(&mask, reinterpret_cast<const uint8_t*>(&s) + offsetof(net_ipv6_st, manualMask), 4);
    mManualMask = QString::number(qFromLittleEndian(mask));
    mStateless[0] = utf8Field(s.statelessAddress1, sizeof s.statelessAddress1);
    mStateless[1] = utf8Field(s.statelessAddress2, sizeof s.statelessAddress2);
    mStateless[2] = utf8Field(s.statelessAddress3, sizeof s.statelessAddress3);
    mLinkLocalAddress = utf8Field(s.linkLocalAddress, sizeof s.linkLocalAddress);
    mManualGatewayAddress = utf8Field(s.manualGatewayAddress, sizeof s.manualGatewayAddress);
    mAutoGatewayAddress = utf8Field(s.autoGatewayAddress, sizeof s.autoGatewayAddress);
    mAutoStatefulAddress = utf8Field(s.autoStatefulAddress, sizeof s.autoStatefulAddress);
    mDhcpV6 = s.dhcpV6 != 0;
}

// Silent as well, unlike the same call on WifiConfigsV4, so whoever copies must tell the views.
void WifiConfigsV6::updateFrom(WifiConfigsV6* o)
{
    if (!o || o == this)
        return;
    mUseManualAddress = o->mUseManualAddress;
    mManualAddress = o->mManualAddress;
    mManualMask = o->mManualMask;
    for (int i = 0; i < 3; ++i)
        mStateless[i] = o->mStateless[i];
    mLinkLocalAddress = o->mLinkLocalAddress;
    mManualGatewayAddress = o->mManualGatewayAddress;
    mAutoGatewayAddress = o->mAutoGatewayAddress;
    mAutoStatefulAddress = o->mAutoStatefulAddress;
    mDhcpV6 = o->mDhcpV6;
}

// A zeroed record gives empty texts and the mask "0", the same values a new object starts with.
void WifiConfigsV6::reset()
{
    net_ipv6_st zero;
    std::memset(&zero, 0, sizeof zero);
    updateFrom(zero);
}

bool WifiConfigsV6::equals(WifiConfigsV6* o) const
{
    if (o == this)
        return true;
    return o && mDhcpV6 == o->mDhcpV6 && mUseManualAddress == o->mUseManualAddress &&
           mManualAddress == o->mManualAddress && mManualMask == o->mManualMask && mStateless[0] == o->mStateless[0] &&
           mStateless[1] == o->mStateless[1] && mStateless[2] == o->mStateless[2] &&
           mLinkLocalAddress == o->mLinkLocalAddress && mManualGatewayAddress == o->mManualGatewayAddress &&
           mAutoGatewayAddress == o->mAutoGatewayAddress && mAutoStatefulAddress == o->mAutoStatefulAddress;
}

QString WifiConfigsV6::desc() const
{
    return QStringLiteral("mDHCPv6: ") + QString::number(mDhcpV6 ? 1 : 0) +
           QStringLiteral(", mAutoGatewayAddress: ") + mAutoGatewayAddress +
           QStringLiteral(", mAutoStatefulAddress: ") + mAutoStatefulAddress +
           QStringLiteral(", mStatelessAddress1: ") + mStateless[0] + QStringLiteral(", mStatelessAddress2: ") +
           mStateless[1] + QStringLiteral(", mStatelessAddress3: ") + mStateless[2] +
           QStringLiteral(", mLinkLocalAddress: ") + mLinkLocalAddress + QStringLiteral(", mUseManualAddress: ") +
           QString::number(mUseManualAddress ? 1 : 0) + QStringLiteral(", mManualAddress: ") + mManualAddress +
           QStringLiteral(", mManualGatewayAddress: ") + mManualGatewayAddress + QStringLiteral(", mManualMask: ") +
           mManualMask;
}

// Reverses updateFrom for the same record type. Texts too long for their field come back
// shortened, so a round trip need not compare equal.
net_ipv6_st WifiConfigsV6::toRecord() const
{
    net_ipv6_st r;
    std::memset(&r, 0, sizeof r);
    r.useManualAddress = mUseManualAddress ? 1 : 0;
    putUtf8Field(r.manualAddress, sizeof r.manualAddress, mManualAddress);
    // toUInt yields 0 for text that is not an unsigned number, such as an empty or negative one,
    // so that mask is sent as 0. "64" is stored as 40 00 00 00.
    const uint32_t mask = qToLittleEndian(mManualMask.toUInt());
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + offsetof(net_ipv6_st, manualMask), &mask, 4);
    putUtf8Field(r.statelessAddress1, sizeof r.statelessAddress1, mStateless[0]);
    putUtf8Field(r.statelessAddress2, sizeof r.statelessAddress2, mStateless[1]);
    putUtf8Field(r.statelessAddress3, sizeof r.statelessAddress3, mStateless[2]);
    putUtf8Field(r.linkLocalAddress, sizeof r.linkLocalAddress, mLinkLocalAddress);
    putUtf8Field(r.manualGatewayAddress, sizeof r.manualGatewayAddress, mManualGatewayAddress);
    putUtf8Field(r.autoGatewayAddress, sizeof r.autoGatewayAddress, mAutoGatewayAddress);
    putUtf8Field(r.autoStatefulAddress, sizeof r.autoStatefulAddress, mAutoStatefulAddress);
    r.dhcpV6 = mDhcpV6 ? 1 : 0;
    return r;
}
