// The test PPDs of the filter: clean under cupstestppd, and each carries the
// throughput, bounds and options that the filter tests rely on.
#include "run_command.h"
#include "temp_home.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#include <cups/raster.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// What the tests expect of one PPD file. A false flag is checked too: the option, choice or bounds
// must then be absent.
struct PpdCase {
    const char* file;
    int throughput;
    bool bounds;  // custom sizes from 72 x 72 to 612 x 1008 points
    bool inputSlot;
    bool zshift;
    bool has1200;
};

// Each row runs through all the FilterPpd tests, so a new PPD needs just a row here. The file name
// also supplies the test name and must stay unique once its punctuation is replaced.
const PpdCase kPpds[] = {
    {"zelmar-p2626dn.ppd", 26, true, true, true, false},
    {"zelmar-p3333d.ppd", 33, true, false, false, false},
    {"yt-p3535dn.ppd", 35, false, true, true, true},
    {"yt-p4040dn.ppd", 40, true, true, true, true},
    {"zelmar-p4040d.ppd", 40, false, false, false, true},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of PpdCase;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const PpdCase& c, std::ostream* os) { *os << c.file; }

std::string ppdPath(const char* file) { return source_path(std::string("tests/filter/ppd/") + file); }

// Empty on purpose of the parameter: the fixture holds no state, and each test opens its own PPD.
class FilterPpd : public ::testing::TestWithParam<PpdCase> {};

}  // namespace

TEST_P(FilterPpd, PassesCupstestppdWithTheFilterInstalled) {
    // An alternate root in which the named filter exists, so the filter line is checked too.
    std::string root = make_temp_dir("ppdroot");
    ASSERT_FALSE(root.empty());
    // Grows by one part per pass, and mkdir makes a single level, so the parts must run from the
    // outermost to the innermost.
    std::string dir = root;
    for (const char* part : {"/usr", "/lib", "/cups", "/filter"}) {
        dir += part;
        ::mkdir(dir.c_str(), 0755);
    }
    std::string filter = dir + "/rastertozelmar";
    std::string real = bin_path("rastertozelmar");
    // When the filter has not been built, a link to /bin/true takes its place, so the PPD can
    // still be checked.
    if (::access(real.c_str(), X_OK) == 0) {
        ASSERT_EQ(::symlink(real.c_str(), filter.c_str()), 0);
    } else {
        ASSERT_EQ(::symlink("/bin/true", filter.c_str()), 0);
    }
    auto r = run_command({"cupstestppd", "-R", root, ppdPath(GetParam().file)});
    // The tree goes before the expectations; the result is already held in r.
    remove_tree(root);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(": PASS"), std::string::npos) << r.out;
}

TEST_P(FilterPpd, NamesTheFilterAndCarriesItsThroughputBoundsAndOptions) {
    const PpdCase& c = GetParam();
    ppd_file_t* ppd = ppdOpenFile(ppdPath(c.file).c_str());
    ASSERT_NE(ppd, nullptr);
    // Fatal, because the next line reads filters[0].
    ASSERT_EQ(ppd->num_filters, 1);
    EXPECT_STREQ(ppd->filters[0], "application/vnd.cups-raster 0 rastertozelmar");
    EXPECT_EQ(ppd->throughput, c.throughput);
    // Comparing presence with the flag catches an option that is missing as well as one that
    // should not be there.
    EXPECT_EQ(ppdFindOption(ppd, "InputSlot") != nullptr, c.inputSlot);
    EXPECT_EQ(ppdFindOption(ppd, "ZShift") != nullptr, c.zshift);
    EXPECT_EQ(ppdFindChoice(ppdFindOption(ppd, "Resolution"), "1200dpi") != nullptr, c.has1200);
    if (c.bounds) {
        EXPECT_FLOAT_EQ(ppd->custom_min[0], 72);
        EXPECT_FLOAT_EQ(ppd->custom_min[1], 72);
        EXPECT_FLOAT_EQ(ppd->custom_max[0], 612);
        EXPECT_FLOAT_EQ(ppd->custom_max[1], 1008);
    } else {
        // A PPD without custom size limits leaves all four values at 0, so one sum covers them.
        EXPECT_EQ(ppd->custom_min[0] + ppd->custom_min[1] + ppd->custom_max[0] + ppd->custom_max[1], 0);
    }
    // Every option the filter reads is there with the names it matches.
    for (const char* key : {"PageSize", "MediaType", "Duplex", "ZBrightness", "ZContrast", "TonerSave",
                            "FirstPageSimplex", "ColorModel", "Resolution"})
        EXPECT_NE(ppdFindOption(ppd, key), nullptr) << key;
    ppdClose(ppd);
}

TEST_P(FilterPpd, DefaultColorModelGivesEightBitOneChannelK) {
    ppd_file_t* ppd = ppdOpenFile(ppdPath(GetParam().file).c_str());
    ASSERT_NE(ppd, nullptr);
    // The interpreter works from the marked choices, so the defaults must be marked before the
    // call.
    ppdMarkDefaults(ppd);
    cups_page_header2_t h;
    // Returns 0 on success; h is filled in by this call and must not be read before it.
    ASSERT_EQ(cupsRasterInterpretPPD(&h, ppd, 0, nullptr, nullptr), 0) << cupsRasterErrorString();
    EXPECT_EQ(h.cupsColorSpace, CUPS_CSPACE_K);
    EXPECT_EQ(h.cupsBitsPerColor, 8u);
    EXPECT_EQ(h.cupsBitsPerPixel, 8u);
    EXPECT_EQ(h.cupsNumColors, 1u);
    EXPECT_EQ(h.HWResolution[0], 600u);
    // 595 x 842 points is A4, which must therefore be the default page size.
    EXPECT_EQ(h.PageSize[0], 595u);
    EXPECT_EQ(h.PageSize[1], 842u);
    ppdClose(ppd);
}

INSTANTIATE_TEST_SUITE_P(TestPpds, FilterPpd, ::testing::ValuesIn(kPpds),
                         [](const ::testing::TestParamInfo<PpdCase>& i) {
                             // GoogleTest accepts just letters, digits and underscores in these
                             // names. The last four characters, ".ppd", are cut off and the rest
                             // is mapped, so "yt-p3535dn.ppd" becomes yt_p3535dn.
                             std::string n = i.param.file;
                             std::string out;
                             for (char ch : n.substr(0, n.size() - 4)) out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return out;
                         });
