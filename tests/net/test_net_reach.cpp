// Scope of the default-route interface and reachability inside a private
// namespace pair (real ping, real routes). Needs root.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include "bridge/netchecks.h"
#include "netns.h"

using testsupport::NetnsPair;

namespace {

// Runs netcheck calls on a thread inside the client side of a namespace pair, so they see that
// side's routes and addresses. The helpers read captured locals right after runOnThreadIn, so they
// rely on the thread's work being done when it returns. Routes and addresses are added within a
// test, and SetUp makes a new pair for the next.
class Reach : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!NetnsPair::available(&why))
            GTEST_SKIP() << why;
        ASSERT_TRUE(pair.create(&why)) << why;
    }
    // Runs one reachability check on a thread inside the client namespace; -1 when no answer.
    int reach(const char* ip, const char* mask, const netcheck::PingOptions& ping = netcheck::PingOptions())
    {
        int answer = -1, calls = 0;
        EXPECT_TRUE(pair.runOnThreadIn(pair.client(), [&] {
            QObject owner;
            QEventLoop loop;
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
            guard.start(20000);
            netcheck::areInSameSubnet(&owner, QLatin1String(ip), QLatin1String(mask), [&](bool ok) {
                ++calls;
                answer = ok ? 1 : 0;
                // quit() before exec() would be lost, so the zero timer delivers it from the loop.
                QTimer::singleShot(0, &loop, &QEventLoop::quit);
            }, ping);
            // A callback that already ran inside the call has set the answer; otherwise the guard
            // ends the wait after 20 s with -1.
            if (calls == 0)
                loop.exec();
        }));
        EXPECT_LE(calls, 1);
        return answer;
    }
    QString scope()
    {
        QString s = QStringLiteral("unset");
        EXPECT_TRUE(pair.runOnThreadIn(pair.client(), [&] { s = netcheck::getIpv6ScopeId(); }));
        return s;
    }
    NetnsPair pair;
};

TEST_F(Reach, theScopeIsTheDefaultRoutesWholeDashedNameAndEmptyWithoutOne)
{
    // Must come before the route is added.
    EXPECT_EQ(scope(), QString());
    std::string err;
    ASSERT_TRUE(pair.ip(pair.client(), {"route", "add", "default", "via", NetnsPair::kPrinter4}, &err)) << err;
    EXPECT_EQ(scope(), QLatin1String(NetnsPair::kClientIf));
}

TEST_F(Reach, sameSubnetStartsNoPingARoutedPeerAnswersAndASilentOneDoesNot)
{
    netcheck::PingOptions noPing;
    noPing.program = QStringLiteral("/nonexistent/ping");  // any ping would answer false
    EXPECT_EQ(reach(NetnsPair::kPrinter4, "255.255.255.0", noPing), 1);

    std::string err;
    ASSERT_TRUE(pair.ip(pair.client(), {"route", "add", "default", "via", NetnsPair::kPrinter4}, &err)) << err;
    ASSERT_TRUE(pair.ip(pair.printer(), {"addr", "add", "203.0.113.5/32", "dev", "lo"}, &err)) << err;
    EXPECT_EQ(reach("203.0.113.5", "255.255.255.0"), 1);
    // The route leads there too, but no interface holds .99; 0 rather than -1 shows the check
    // itself gave up.
    EXPECT_EQ(reach("203.0.113.99", "255.255.255.0"), 0);
}

}  // namespace
