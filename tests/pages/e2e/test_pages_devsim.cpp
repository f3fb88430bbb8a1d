// The settings, maintenance, copy and inkjet pages on the real bridge: a private cupsd
// whose queues lead to simulated devices, the pages driven by the QML tests of qml/
// (in a real window under Xvfb, grabbed to build/tests/screenshots/devsim/<language>),
// and here what reached each device: the frames in order and the bytes stored.
#include "devsim_queues.h"
#include "run_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace testsupport;

namespace {

const std::vector<uint8_t> kStoredConfig = {1, 0xFE, 2, 1, 7, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The device's orders among its frames (the reads and the version queries left out).
std::vector<std::pair<int, int>> orders(const std::vector<devsim::Frame>& frames)
{
    std::vector<std::pair<int, int>> out;
    for (const devsim::Frame& f : frames) {
        const bool order = (f.command == 263 && (f.sub == 3 || f.sub == 11 || f.sub == 25 || f.sub == 26 || f.sub == 28)) ||
                           f.command == 264 || (f.command == 265 && f.sub == 1);
        if (order) out.emplace_back(f.command, f.sub);
    }
    return out;
}

const devsim::Frame* first(const std::vector<devsim::Frame>& frames, int command, int sub)
{
    for (const devsim::Frame& f : frames)
        if (f.command == command && f.sub == sub) return &f;
    return nullptr;
}

std::string text(const std::vector<uint8_t>& bytes, size_t at, size_t n)
{
    std::string s;
    for (size_t i = at; i < at + n && i < bytes.size() && bytes[i]; ++i) s += char(bytes[i]);
    return s;
}

uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

}  // namespace

TEST(PagesDevsim, SettingsMaintenanceCopyAndInkjetPagesReachTheDevices)
{
    std::string why;
    if (!DevsimQueues::available(&why)) GTEST_SKIP() << why;
    const bool xvfb = run_command({"sh", "-c", "command -v xvfb-run"}).exitCode == 0;

    DevsimQueues rig(92);
    ASSERT_TRUE(rig.start(&why)) << why;
    SimDevice* v19 = rig.addDevice("Zelmar MZ1004DN", "V1.9");
    SimDevice* v2 = rig.addDevice("Zelmar MZ1004DN", "V2.1.3");
    SimDevice* noChip = rig.addDevice("Zelmar MZ8654", "V2.1.3");
    SimDevice* faulty = rig.addDevice("Zelmar MZ8654", "V1.9");
    SimDevice* kaso = rig.addDevice("Zelmar KC61", "V1.9");
    SimDevice* kasoS = rig.addDevice("Zelmar KS61", "V2.1.3");
    ASSERT_TRUE(v19 && v2 && noChip && faulty && kaso && kasoS) << "no free 127.0.92.N";
    v19->setFirmwareInfo("ZL19000001", "FW-1.9.0");
    v2->setFirmwareInfo("ZL21300002", "FW-2.1.3");
    ASSERT_TRUE(rig.addQueue("R72-V19", *v19, &why)) << why;
    ASSERT_TRUE(rig.addQueue("R72-V213", *v2, &why)) << why;
    ASSERT_TRUE(rig.addQueue("NoChip", *noChip, &why)) << why;
    ASSERT_TRUE(rig.addQueue("Faulty", *faulty, &why)) << why;
    ASSERT_TRUE(rig.addQueue("Kaso", *kaso, &why)) << why;
    ASSERT_TRUE(rig.addQueue("Kaso-S", *kasoS, &why)) << why;

    for (const char* lang : {"en", "zh_CN"}) {
        SCOPED_TRACE(lang);
        for (SimDevice* d : {v19, v2, noChip, faulty, kaso, kasoS}) {
            d->core().clearFrames();
            d->core().setValue(263, 2, kStoredConfig);
        }
        faulty->core().setFault(265, 1, devsim::Fault::status(3, -1));

        QmlRunOptions o;
        o.configText = "[Status]\npollIntervalMs=300\n";
        o.env = {{"PELK_TEST_LANGUAGE", lang}};
        o.underXvfb = xvfb;
        if (xvfb) {
            const std::string shots = build_path(PELK_SHOT_ROOT) + "/" + lang;
            run_command({"mkdir", "-p", shots});
            o.env.emplace_back("PELK_SHOT_DIR", shots);
        }
        const CommandResult run = rig.runQml("tests/pages/e2e/qml", o);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::pair<const char*, const char*> passed[] = {{"test_1_advancedAndMaintenance", "V1.9"},
                                                              {"test_1_advancedAndMaintenance", "V2.1.3"},
                                                              {"test_2_tonerResetAndCopies", ""}, {"test_3_copyFault", ""}, {"test_4_kaso", ""},
                                                              {"test_5_kasoAlignment", ""}};
        for (const auto& fn : passed)
            EXPECT_NE(run.out.find(DevsimQueues::passLine("PagesOnDevsim", fn.first, fn.second)), std::string::npos)
                << fn.first << "(" << fn.second << ")\n" << run.out;

        // Apply, Clear (wake-up first), Calibration (no wake-up), in that order.
        const std::vector<std::pair<int, int>> maintenance = {{263, 3}, {263, 28}, {263, 11}, {264, 0}};
        for (SimDevice* d : {v19, v2}) {
            SCOPED_TRACE(d->core().versionText());
            const auto frames = d->core().frames();
            EXPECT_EQ(orders(frames), maintenance);
            for (const devsim::Frame& f : frames) EXPECT_TRUE(f.problem.empty()) << f.command << "/" << int(f.sub) << ": " << f.problem;
            // The change with the device's own hidden bytes (low humidity, plate, cooling).
            const std::vector<uint8_t> stored = d->core().value(263, 2);
            ASSERT_GE(stored.size(), 6u);
            EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + 6),
                      (std::vector<uint8_t>{0xFF, 0xFE, 3, 1, 7, 3}));
            const devsim::Frame* set = first(frames, 263, 3);
            const devsim::Frame* fuser = first(frames, 263, 11);
            ASSERT_TRUE(set && fuser);
            if (d == v2) {
                ASSERT_EQ(set->data.size(), 48u) << "the record and the access code";
                EXPECT_EQ(text(set->data, 16, 32), "305172");
                ASSERT_EQ(fuser->data.size(), 33u);
                EXPECT_EQ(text(fuser->data, 1, 32), "305172");
            } else {
                EXPECT_EQ(set->data.size(), 16u);
                EXPECT_EQ(fuser->data.size(), 1u);
            }
            EXPECT_EQ(set->answer, 0);
            EXPECT_EQ(fuser->answer, 0);
        }

        // The toner reset after its wake-up (with the code on V2), then one 265/1 frame per
        // copy with the record's bytes.
        {
            const auto frames = noChip->core().frames();
            ASSERT_EQ(orders(frames), (std::vector<std::pair<int, int>>{{263, 28}, {263, 25}, {265, 1}, {265, 1}}));
            const devsim::Frame* toner = first(frames, 263, 25);
            ASSERT_EQ(toner->data.size(), 33u);
            EXPECT_EQ(toner->data[0], 0);
            EXPECT_EQ(text(toner->data, 1, 32), "305172");
            EXPECT_EQ(toner->answer, 0);
            std::vector<const devsim::Frame*> copies;
            for (const devsim::Frame& f : frames)
                if (f.command == 265 && f.sub == 1) copies.push_back(&f);
            const std::vector<uint8_t>& four = copies[0]->data;
            ASSERT_EQ(four.size(), 128u);
            EXPECT_EQ(four[5], 2) << "nUp";
            EXPECT_EQ(le16(four, 8), 100) << "scale";
            EXPECT_EQ(four[10], 0) << "duplexCopy";
            EXPECT_EQ(four[84], 0) << "originDuplexCopy";
            EXPECT_EQ(four[1], 1) << "copyNum";
            const std::vector<uint8_t>& id = copies[1]->data;
            ASSERT_EQ(id.size(), 128u);
            // density 3, one copy, scanMode 1, orgSize 0, paperSize 2 (A5), nUp 4, dpi 1, plain, 100 %, one-sided, Horizontal
            EXPECT_EQ(std::vector<uint8_t>(id.begin(), id.begin() + 12),
                      (std::vector<uint8_t>{3, 1, 1, 0, 2, 4, 1, 0, 100, 0, 0, 3}));
            for (const devsim::Frame* f : copies) EXPECT_EQ(f->answer, 0);
        }

        // The refused copy: sent again once by the command path, answered with the status each time.
        {
            const auto frames = faulty->core().frames();
            ASSERT_EQ(orders(frames), (std::vector<std::pair<int, int>>{{265, 1}, {265, 1}}));
            for (const devsim::Frame& f : frames) {
                if (f.command == 265) {
                    EXPECT_EQ(f.answer, 3);
                }
            }
        }

        // The inkjet pages went through the placeholder: nothing on the wire.
        EXPECT_TRUE(kaso->core().frames().empty()) << kaso->core().frames().size() << " frames";
        EXPECT_TRUE(kasoS->core().frames().empty()) << kasoS->core().frames().size() << " frames";
    }
}
