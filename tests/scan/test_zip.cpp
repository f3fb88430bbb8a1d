// The ZIP packer, read back with Python's zipfile as the independent reader.
#include "scan/ziplibrary.h"
#include "scan_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace scantest;

namespace {

// Prints one line per entry: name, method, size, date_time fields, CRC check.
const char* kListEntries = R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    for i in z.infolist():
        print(i.filename, i.compress_type, i.file_size, *i.date_time, i.external_attr, len(i.extra), len(i.comment))
    print("comment", len(z.comment), "bad", bad)
)PY";

// A folder with the cases the packer must handle: a hidden file, an empty folder, nested folders,
// and names in mixed case that sort differently when case counts. The files are written only after
// their folders exist.
struct Tree {
    QTemporaryDir root;
    QString dir() const { return root.filePath("pkg"); }
    QByteArray big;
    Tree()
    {
        QDir d(root.path());
        d.mkpath("pkg/b/Inner");
        d.mkpath("pkg/Empty");
        writeFile(dir() + "/z.txt", "last by name");
        writeFile(dir() + "/.hidden", "hidden file");
        writeFile(dir() + "/a.txt", "first");
        writeFile(dir() + "/b/Inner/x.bin", "x");
        // 153607 bytes, the size the listing expects; the odd 7 keeps the end off any round buffer
        // border.
        big.resize(150 * 1024 + 7);
        // A computed pattern that varies with the position, so lost or swapped pieces would show
        // in the comparison. The product stays below 2^31 for this size.
        for (int i = 0; i < big.size(); ++i) big[i] = char((i * 7919) >> 3);
        writeFile(dir() + "/b/large.dat", big);
    }
};

// No time zone is given, so Qt takes the value as local time.
QDateTime fixedClock(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

} // namespace

TEST(ZipPacker, PacksEveryItemDepthFirstWithFolderAfterItsContents)
{
    Tree t;
    ZipLibrary zip;
    // Without a fixed clock the dates in the expected listing would change with each run.
    zip.setClock([] { return fixedClock(2026, 12, 20, 2, 25, 7); });
    const QString out = t.root.filePath("out.zip");
    QString err;
    ASSERT_TRUE(zip.compressFile(t.dir(), out, &err)) << err.toStdString();

    const std::string list = python(kListEntries, {out});
    // Name order ignores case (b before Empty); dates are the clock's local
    // time in two-second steps; every entry deflated, no attributes or extras.
    EXPECT_EQ(list,
              ".hidden 8 11 2026 12 20 2 25 6 0 0 0\n"
              "a.txt 8 5 2026 12 20 2 25 6 0 0 0\n"
              "b/Inner/x.bin 8 1 2026 12 20 2 25 6 0 0 0\n"
              "b/Inner/ 8 0 2026 12 20 2 25 6 0 0 0\n"
              "b/large.dat 8 153607 2026 12 20 2 25 6 0 0 0\n"
              "b/ 8 0 2026 12 20 2 25 6 0 0 0\n"
              "Empty/ 8 0 2026 12 20 2 25 6 0 0 0\n"
              "z.txt 8 12 2026 12 20 2 25 6 0 0 0\n"
              "comment 0 bad None\n");

    // Written through the binary buffer, because text output would alter the bytes.
    const std::string big = python(
        "import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read('b/large.dat'))", {out});
    EXPECT_EQ(QByteArray::fromStdString(big), t.big);
}

TEST(ZipPacker, DosDatesCarryTheCalendarMonthAndYear)
{
    // A DOS date keeps years from 1980 on and seconds halved: 59 is stored as 29 and comes back as
    // 58. January and December would expose a month counted from zero, and 1980 is the earliest
    // year the format can hold.
    struct Case {
        QDateTime when;
        const char* expected;
    } cases[] = {
        {fixedClock(2026, 1, 1, 0, 0, 10), "2026 1 1 0 0 10"},
        {fixedClock(2026, 12, 31, 23, 59, 59), "2026 12 31 23 59 58"},
        {fixedClock(1980, 1, 1, 0, 0, 0), "1980 1 1 0 0 0"},
    };
    for (const Case& c : cases) {
        QTemporaryDir tmp;
        QDir(tmp.path()).mkpath("pkg");
        // A single file, so the first entry in the archive is known to be this one.
        writeFile(tmp.filePath("pkg/f"), "data");
        ZipLibrary zip;
        zip.setClock([&] { return c.when; });
        ASSERT_TRUE(zip.compressFile(tmp.filePath("pkg"), tmp.filePath("o.zip")));
        const std::string got = python(
            "import sys, zipfile; print(*zipfile.ZipFile(sys.argv[1]).infolist()[0].date_time)",
            {tmp.filePath("o.zip")});
        EXPECT_EQ(got, std::string(c.expected) + "\n") << c.when.toString().toStdString();
    }
}

TEST(ZipPacker, AnEmptyFolderGivesAValidArchiveWithoutEntries)
{
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("empty");
    ZipLibrary zip;
    ASSERT_TRUE(zip.compressFile(tmp.filePath("empty"), tmp.filePath("o.zip")));
    // The packed folder itself gets no entry, and the archive still has to open and pass the
    // reader's check.
    EXPECT_EQ(python(kListEntries, {tmp.filePath("o.zip")}), "comment 0 bad None\n");
}

TEST(ZipPacker, FailuresLeaveNoArchive)
{
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("pkg");
    // Sorts before the unreadable link, so the pack has already taken in one file when it fails.
    writeFile(tmp.filePath("pkg/good"), "good");
    // A dangling link cannot be read: the archive would lack its data.
    ASSERT_TRUE(QFile::link(tmp.filePath("missing"), tmp.filePath("pkg/unreadable")));

    // Failure while reading the contents, on the source folder, and on creating the output. Each
    // has to return false, fill in the error text and leave nothing at the output path.
    struct Case {
        const char* what;
        QString dir;
        QString out;
    } cases[] = {
        {"unreadable file", tmp.filePath("pkg"), tmp.filePath("a.zip")},
        {"missing folder", tmp.filePath("nothing"), tmp.filePath("b.zip")},
        {"archive folder missing", tmp.filePath("pkg"), tmp.filePath("no/such/c.zip")},
    };
    for (const Case& c : cases) {
        ZipLibrary zip;
        QString err;
        EXPECT_FALSE(zip.compressFile(c.dir, c.out, &err)) << c.what;
        EXPECT_FALSE(err.isEmpty()) << c.what;
        EXPECT_FALSE(QFile::exists(c.out)) << c.what;
    }
}

TEST(ZipPacker, ExtractorRestoresTheTreeAndSkipsEntriesLeavingItsFolder)
{
    Tree t;
    ZipLibrary zip;
    // The extraction folder is named after the archive up to its first dot, so this one unpacks
    // into "pkg" and not "pkg.v1".
    const QString out = t.root.filePath("pkg.v1.zip");
    ASSERT_TRUE(zip.compressFile(t.dir(), out));
    // Entries that climb out of the target, added by an independent writer.
    python("import sys, zipfile\n"
           "with zipfile.ZipFile(sys.argv[1], 'a') as z:\n"
           "    z.writestr('../escape.txt', 'no')\n"
           "    z.writestr('/abs.txt', 'no')\n"
           "    z.writestr('b/../../up.txt', 'no')\n",
           {out});
    const QString target = t.root.filePath("x");
    // Skipped entries do not make the extraction fail; the rest of the tree is still restored.
    ASSERT_TRUE(zip.unCompressFile(out, target));
    const QString base = target + "/pkg";
    EXPECT_EQ(readFile(base + "/b/large.dat"), t.big);
    EXPECT_EQ(readFile(base + "/.hidden"), "hidden file");
    EXPECT_TRUE(QFileInfo(base + "/Empty").isDir());
    // Seen from x/pkg, '../escape.txt' and 'b/../../up.txt' would land in x; seen from x, the
    // first would land in the folder above. Both readings are covered.
    EXPECT_FALSE(QFile::exists(target + "/escape.txt"));
    EXPECT_FALSE(QFile::exists(t.root.filePath("escape.txt")));
    EXPECT_FALSE(QFile::exists(target + "/up.txt"));
    EXPECT_FALSE(QFile::exists("/abs.txt"));
}

TEST(ZipPacker, AWriteThatFailsPartwayFailsThePackAndLeavesNoArchive)
{
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("pkg");
    // Two such files make 512 KiB that cannot shrink, against a limit of 300 KiB: the first fits
    // and the second breaks off partway.
    QByteArray noise(256 * 1024, 0);
    // The seed must not be zero, because xorshift would then produce nothing but zeros.
    quint32 x = 2463534242u;
    for (char& c : noise) { // xorshift: data that deflate cannot shrink
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    ASSERT_TRUE(writeFile(tmp.filePath("pkg/a.bin"), noise));
    ASSERT_TRUE(writeFile(tmp.filePath("pkg/b.bin"), noise));
    const QString out = tmp.filePath("o.zip");
    ZipLibrary zip;
    QString err;
    {
        // The limit is confined to this block, after the inputs are written and before the results
        // are checked.
        FileSizeLimit disk(300 * 1024);
        EXPECT_FALSE(zip.compressFile(tmp.filePath("pkg"), out, &err));
    }
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(QFile::exists(out));
}

TEST(ZipPacker, ExtractorJudgesALongEntryNameWhole)
{
    // Its first 4096 bytes alone would look like a harmless folder path.
    QTemporaryDir tmp;
    const QString archive = tmp.filePath("long.zip");
    // The name goes 2048 folders down, which takes exactly 4096 bytes, and then 2049 up, so it
    // ends one level above the extraction folder.
    python("import sys, zipfile\n"
           "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
           "    z.writestr('a/' * 2048 + '../' * 2049 + 'escape.txt', 'no')\n"
           "    z.writestr('kept.txt', 'yes')\n",
           {archive});
    ZipLibrary zip;
    // The long entry is left out without failing the call, and the entry after it is still
    // unpacked.
    EXPECT_TRUE(zip.unCompressFile(archive, tmp.filePath("x")));
    EXPECT_EQ(readFile(tmp.filePath("x/long/kept.txt")), "yes");
    // A reader that cut the name at 4096 bytes would have created this folder.
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("x/long/a")));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("escape.txt")));
}
