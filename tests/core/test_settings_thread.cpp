// The settings store asked for first from another thread, as an SNMP request
// of a watcher thread can do before start-up reaches the store. Its own
// program, so that no earlier test has created the store already.
#include "app/appsettingsmanager.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

TEST(SnmpStoreThread, FirstCreatedOnAnotherThreadItStillLivesInTheApplicationThread) {
    AppSettingsManager* fromThread = nullptr;
    std::thread t([&] { fromThread = AppSettingsManager::instance(); });
    t.join();
    ASSERT_NE(fromThread, nullptr);
    EXPECT_EQ(fromThread, AppSettingsManager::instance());
    EXPECT_EQ(fromThread->thread(), QCoreApplication::instance()->thread());
}
