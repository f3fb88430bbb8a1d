// The platform layers: value type, wire framing, bundle texts, temporary folder, writers.
#include <fcntl.h>
#include <sys/stat.h>

#include "bundle.h"
#include "icd_wire.h"
#include "imaging.h"
#include "scandrv_fixture.h"

using namespace scandrvtest;

TEST(CFValueType, NumbersCompareByValueAndCopiesAreIndependent) {
    EXPECT_EQ(CFValue(300), CFValue(300.0));
    EXPECT_NE(CFValue(300), CFValue(300.5));
    EXPECT_NE(CFValue(1), CFValue(true));
    EXPECT_NE(CFValue("1"), CFValue(1));
    CFValue a = CFValue::dictionary();
    a.set("list", CFValue::array({1, 2}));
    CFValue b = a;
    b.find("list")->append(3);
    EXPECT_EQ(a["list"].size(), 2u);
    EXPECT_EQ(b["list"].size(), 3u);
    EXPECT_TRUE(a["missing"]["deeper"].isNull());
    EXPECT_EQ(a.description(), "{\"list\" = (1, 2)}");
}

TEST(WireFraming, ValuesRoundTripAndMalformedInputIsRefused) {
    CFValue v = CFValue::dictionary();
    v.set("n", CFValue());
    v.set("b", true);
    v.set("i", -5);
    v.set("big", 0xFFFFFFFFu);
    v.set("r", 2.5);
    v.set("s", "text \xe6\x96\x87");
    v.set("d", CFValue::data("\0\1\2", 3));
    v.set("a", CFValue::array({1, "x", CFValue::array()}));
    const auto frame = icdwire::encodeFrame(v);
    CFValue back;
    ASSERT_TRUE(icdwire::decodeValue(frame.data() + 4, frame.size() - 4, &back));
    EXPECT_EQ(back, v);
    EXPECT_TRUE(back["i"].isInteger());
    EXPECT_FALSE(back["r"].isInteger());

    std::vector<uint8_t> body(frame.begin() + 4, frame.end());
    std::vector<uint8_t> deep;
    for (int i = 0; i < 100; ++i) deep.insert(deep.end(), {'a', 1, 0, 0, 0});
    deep.push_back('n');
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"unknown tag", {'x'}},
        {"short integer", {'i', 1, 2}},
        {"string longer than the data", {'s', 10, 0, 0, 0, 'a'}},
        {"huge array count", {'a', 0xFF, 0xFF, 0xFF, 0x7F, 'n'}},
        {"huge dictionary count", {'D', 0xFF, 0xFF, 0xFF, 0x7F}},
        {"trailing bytes", {'n', 'n'}},
        {"too deep", deep},
        {"truncated frame", std::vector<uint8_t>(body.begin(), body.end() - 1)},
    };
    for (const auto& c : cases) {
        CFValue out;
        EXPECT_FALSE(icdwire::decodeValue(c.bytes.data(), c.bytes.size(), &out)) << c.what;
    }
}

TEST(Bundle, TextsFollowTheLocaleWithEnglishFallback) {
    BundleSetResourceDir(SCANDRV_TEST_BUNDLE_DIR);
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* key;
        bool chinese;
        bool empty;
    } cases[] = {
        {"", "zh_CN.UTF-8", "MsgScanFail", true, false},
        {"", "fr_FR.UTF-8", "MsgScanFail", false, false},
        {"en_GB.UTF-8", "zh_CN.UTF-8", "MsgScanFail", false, false},
        {"", "C", "MsgScanFail", false, false},
        {"", "zh_CN.UTF-8", "NoSuchKey", false, true},
        {"", "../../etc", "MsgScanFail", false, false},
    };
    for (const auto& c : cases) {
        ::unsetenv("LC_MESSAGES");
        if (*c.lcAll) ::setenv("LC_ALL", c.lcAll, 1);
        else ::unsetenv("LC_ALL");
        ::setenv("LANG", c.lang, 1);
        const std::string text = BundleLocalizedString(c.key);
        EXPECT_EQ(text.empty(), c.empty) << c.lang << " " << c.key;
        if (!c.empty) {
            EXPECT_EQ(text.find("\xe6\x89\xab") != std::string::npos, c.chinese) << c.lang << ": " << text;
        }
    }
    ::unsetenv("LC_ALL");
    ::setenv("LANG", "C.UTF-8", 1);
    EXPECT_FALSE(BundlePathForResource("ScannerProperties", "plist").empty());
    EXPECT_TRUE(BundlePathForResource("../share/scandrv/ScannerProperties", "plist").empty());
    EXPECT_TRUE(PlistReadFile(std::string(SCANDRV_TEST_BUNDLE_DIR) + "/missing.plist").isNull());
    BundleSetResourceDir("");
}

TEST(TemporaryFolder, IsAPrivateFolderOfOurOwn) {
    const std::string dir = makeTempDir();
    const std::string saved = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", dir.c_str(), 1);
    const std::string want = dir + "/scandrv-" + std::to_string(::geteuid());
    EXPECT_EQ(ICDTemporaryFolder(), want);
    struct stat st;
    ASSERT_EQ(::stat(want.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod(want.c_str(), 0755);
    EXPECT_EQ(ICDTemporaryFolder(), want);
    ::stat(want.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::rmdir(want.c_str());
    ::mkdir((dir + "/elsewhere").c_str(), 0700);
    ASSERT_EQ(::symlink((dir + "/elsewhere").c_str(), want.c_str()), 0);
    EXPECT_EQ(ICDTemporaryFolder(), "");  // a link in its place is not used
    ::unsetenv("TMPDIR");
    EXPECT_EQ(ICDTemporaryFolder(), "/tmp/scandrv-" + std::to_string(::geteuid()));
    if (!saved.empty()) ::setenv("TMPDIR", saved.c_str(), 1);
    removeTree(dir);
}

TEST(Writers, FormatsAndWhatTheyRefuse) {
    const std::string dir = makeTempDir();
    ImageSpec cmyk;
    cmyk.width = 4;
    cmyk.height = 2;
    cmyk.samplesPerPixel = 4;
    cmyk.model = kICDColorModelCMYK;
    cmyk.dpiX = 200;
    cmyk.dpiY = 100;
    cmyk.orientation = 6;
    EXPECT_EQ(ImageFileWriterCreate(kUTTypePNG, cmyk), nullptr);
    EXPECT_EQ(ImageFileWriterCreate(kUTTypeBMP, cmyk), nullptr);
    auto w = ImageFileWriterCreate(kUTTypeTIFF, cmyk);
    ASSERT_TRUE(w);
    const std::string path = dir + "/c.tiff";
    ASSERT_TRUE(w->begin(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600), cmyk));
    uint8_t row[16] = {};
    ASSERT_TRUE(w->writeRow(row));
    EXPECT_FALSE(w->finish());  // one row short
    w = ImageFileWriterCreate(kUTTypeTIFF, cmyk);
    ::unlink(path.c_str());
    ASSERT_TRUE(w->begin(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600), cmyk));
    ASSERT_TRUE(w->writeRow(row) && w->writeRow(row));
    ASSERT_TRUE(w->finish());
    const std::string info = testsupport::run_command({"tiffinfo", path}).out;
    EXPECT_NE(info.find("separated"), std::string::npos) << info;
    EXPECT_NE(info.find("Resolution: 200, 100 pixels/inch"), std::string::npos) << info;
    EXPECT_NE(info.find("Orientation: row 0 rhs, col 0 top"), std::string::npos) << info;
    removeTree(dir);
}
