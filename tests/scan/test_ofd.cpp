// The OFD writer: package structure and ids against hand-written parts, read
// back with unzip, xmllint and Python's zipfile.
#include "scan/ofdlibrary.h"
#include "scan_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <map>

using namespace scantest;

namespace {

// The builders below return the complete expected text of a part, and the tests compare it with
// the packed part byte for byte. A changed line break, attribute order or space in the writer
// therefore fails a test even if the XML means the same.
const char* kNs = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// Prints one line per archive entry, in archive order, with its zip compression method. Method 8
// is deflate, so the tests pin three things at once: which entries exist, their order, and that
// even folder entries are marked as deflated.
std::string entryNames(const QString& zip)
{
    return python("import sys, zipfile\n"
                  "for i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.filename, i.compress_type)",
                  {zip});
}

std::string entry(const QString& zip, const QString& name)
{
    // With -p, unzip writes only the raw bytes of the entry to standard output, so the result can
    // be compared directly with XML text or with JPEG data.
    const auto r = run({"unzip", "-p", zip, name});
    EXPECT_EQ(r.exitCode, 0) << name.toStdString() << r.err;
    return r.out;
}

// The argument goes in directly before the closing DocInfo tag and must bring its own line break
// if one is expected. An empty string stands for a document without keywords, where no Keywords
// element appears at all.
std::string ofdXml(const std::string& keywordsLine)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD ") + kNs +
           " Version=\"1.0\" DocType=\"OFD\">\n<ofd:DocBody>\n<ofd:DocInfo>\n"
           "<ofd:Creator>Zelmar_Page_OFD_Creator</ofd:Creator>\n" +
           keywordsLine +
           "</ofd:DocInfo>\n<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot>\n</ofd:DocBody>\n</ofd:OFD>\n";
}

// Width and height are whole millimetres and serve three times: as the page box, as the object's
// boundary and as the scale in the CTM. For 210 by 297 the matrix is "210 0 0 297 0 0", which
// stretches the unit-sized image over the full page. The res argument must equal the ID that
// media() gives the same image.
std::string content(int w, int h, int layer, int object, int res)
{
    const std::string W = std::to_string(w), H = std::to_string(h);
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page ") + kNs + ">\n" +
           "<ofd:Area><ofd:PhysicalBox>0 0 " + W + " " + H + "</ofd:PhysicalBox>\n</ofd:Area>\n" +
           "<ofd:Content>\n<ofd:Layer ID=\"" + std::to_string(layer) + "\" Type=\"Body\"><ofd:ImageObject ID=\"" +
           std::to_string(object) + "\" CTM=\"" + W + " 0 0 " + H + " 0 0\" Boundary=\"0 0 " + W + " " + H +
           "\" ResourceID=\"" + std::to_string(res) + "\"/></ofd:Layer></ofd:Content>\n</ofd:Page>";
}

// The PhysicalBox here stays 210 by 297 whatever the pages measure; the real size of a page stands
// only in its own Content.xml. The maxId argument is the highest ID used, which is the ID of the
// last page.
std::string document(int maxId, const std::string& pages)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Document ") + kNs + ">\n" +
           "<ofd:CommonData>\n<ofd:MaxUnitID>" + std::to_string(maxId) + "</ofd:MaxUnitID>\n" +
           "<ofd:PageArea>\n<ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>\n</ofd:PageArea>\n" +
           "<ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>\n</ofd:CommonData>\n<ofd:Pages>\n" + pages +
           "</ofd:Pages>\n</ofd:Document>";
}

// BaseLoc is "Res", so the media file names listed inside are relative to that folder: "0.jpg" is
// the entry Doc_0/Res/0.jpg.
std::string documentRes(const std::string& media)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res ") + kNs + " BaseLoc=\"Res\">\n" +
           "<ofd:MultiMedias>\n" + media + "</ofd:MultiMedias>\n</ofd:Res>";
}

std::string media(int id, const std::string& file)
{
    return "<ofd:MultiMedia ID=\"" + std::to_string(id) + "\" Type=\"Image\" Format=\"JPEG\"><ofd:MediaFile>" +
           file + "</ofd:MediaFile></ofd:MultiMedia>\n";
}

// The ID comes from the document-wide counter, while i is the zero-based page index that names the
// folder. The two are unrelated in value: page index 1 has ID 8.
std::string pageEntry(int id, int i)
{
    return "<ofd:Page ID=\"" + std::to_string(id) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) +
           "/Content.xml\"/>\n";
}

// A private temporary folder, so leftovers of the working folder show.
struct PrivateTmp {
    // Member order matters. The root folder is created while TMPDIR still has its old value, and
    // tmp is built from root, so root has to be declared first.
    QTemporaryDir root;
    QByteArray saved = qgetenv("TMPDIR");
    QString tmp;
    PrivateTmp() : tmp(root.filePath("tmp"))
    {
        QDir().mkpath(tmp);
        // From here on, temporary files placed through TMPDIR land in tmp. The tests keep their
        // images and output directly in root, so anything found in tmp was left behind by the work
        // under test.
        qputenv("TMPDIR", QFile::encodeName(tmp));
    }
    ~PrivateTmp()
    {
        // A null value means the variable was not set before, which differs from set but empty, so
        // it is removed again instead of being set to an empty string. This runs before root is
        // destroyed, so TMPDIR does not point to a deleted folder.
        if (saved.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", saved);
    }
    // Hidden entries are listed too, so a leftover whose name starts with a dot also counts.
    QStringList leftovers() const { return QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
};

void expectWellFormed(const QString& zip, const QStringList& xmlParts)
{
    // The -t option unpacks each entry in memory and compares its checksum, which covers the
    // images as well as the XML parts.
    const auto t = run({"unzip", "-t", zip});
    EXPECT_EQ(t.exitCode, 0) << t.out << t.err;
    for (const QString& part : xmlParts) {
        testsupport::CommandOptions o;
        o.input = entry(zip, part);
        // The lone dash makes xmllint read the part from standard input. It checks well-formedness
        // only, not conformity to an OFD schema.
        const auto x = testsupport::run_command({"xmllint", "--noout", "-"}, o);
        EXPECT_EQ(x.exitCode, 0) << part.toStdString() << x.err;
    }
}

} // namespace

TEST(OfdWriter, OnePagePackageHasTheFixedPartsAndIds)
{
    PrivateTmp env;
    const QString dir = env.root.path();
    const QString img = makeJpeg(dir, "scan.jpg", 827, 1169);
    const QString out = dir + "/one.ofd";
    OfdLibrary ofd;
    // At 100 dpi, 827 pixels are 210.06 mm and 1169 pixels are 296.93 mm, which round to the 210
    // by 297 expected in Content.xml.
    ASSERT_EQ(ofd.imageToOfd({img}, out, QString(), {100}), 0) << ofd.lastError().toStdString();

    // Each folder entry follows its contents, and Doc_0/ comes after everything inside it.
    EXPECT_EQ(entryNames(out),
              "Doc_0/Document.xml 8\nDoc_0/DocumentRes.xml 8\nDoc_0/Pages/Page_0/Content.xml 8\n"
              "Doc_0/Pages/Page_0/ 8\nDoc_0/Pages/ 8\nDoc_0/Res/0.jpg 8\nDoc_0/Res/ 8\nDoc_0/ 8\nOFD.xml 8\n");
    EXPECT_EQ(entry(out, "OFD.xml"), ofdXml(""));
    // One page uses four IDs: 1 for the image resource, 2 for the layer, 3 for the image object
    // and 4 for the page, so the highest ID is 4.
    EXPECT_EQ(entry(out, "Doc_0/Document.xml"), document(4, pageEntry(4, 0)));
    EXPECT_EQ(entry(out, "Doc_0/DocumentRes.xml"), documentRes(media(1, "0.jpg")));
    EXPECT_EQ(entry(out, "Doc_0/Pages/Page_0/Content.xml"), content(210, 297, 2, 3, 1));
    // The image has to be packed unchanged; decoding and encoding it again would alter the bytes.
    EXPECT_EQ(QByteArray::fromStdString(entry(out, "Doc_0/Res/0.jpg")), readFile(img));
    expectWellFormed(out, {"OFD.xml", "Doc_0/Document.xml", "Doc_0/DocumentRes.xml",
                           "Doc_0/Pages/Page_0/Content.xml"});
    EXPECT_TRUE(env.leftovers().isEmpty()) << env.leftovers().join(' ').toStdString();
}

TEST(OfdWriter, ThreePagesTakeFourIdsEachAndKeepTheirOwnSizes)
{
    PrivateTmp env;
    const QString dir = env.root.path();
    // The suffixes differ in case and length on purpose: the packed name takes the page index but
    // keeps the suffix as written, so b.JPG becomes 1.JPG.
    const QStringList imgs{makeJpeg(dir, "a.jpg", 827, 1169), makeJpeg(dir, "b.JPG", 1700, 2200),
                           makeJpeg(dir, "c.jpeg", 425, 550)};
    const QString out = dir + "/three.ofd";
    OfdLibrary ofd;
    ASSERT_EQ(ofd.imageToOfd(imgs, out, QString(), {100, 200, 50}), 0) << ofd.lastError().toStdString();

    EXPECT_EQ(entryNames(out),
              "Doc_0/Document.xml 8\nDoc_0/DocumentRes.xml 8\n"
              "Doc_0/Pages/Page_0/Content.xml 8\nDoc_0/Pages/Page_0/ 8\n"
              "Doc_0/Pages/Page_1/Content.xml 8\nDoc_0/Pages/Page_1/ 8\n"
              "Doc_0/Pages/Page_2/Content.xml 8\nDoc_0/Pages/Page_2/ 8\nDoc_0/Pages/ 8\n"
              "Doc_0/Res/0.jpg 8\nDoc_0/Res/1.JPG 8\nDoc_0/Res/2.jpeg 8\nDoc_0/Res/ 8\nDoc_0/ 8\nOFD.xml 8\n");
    // Page i, counted from zero, owns IDs 4i+1 to 4i+4. The third page has 9 for its resource, 10
    // and 11 for layer and object and 12 for itself.
    EXPECT_EQ(entry(out, "Doc_0/Document.xml"), document(12, pageEntry(4, 0) + pageEntry(8, 1) + pageEntry(12, 2)));
    EXPECT_EQ(entry(out, "Doc_0/DocumentRes.xml"),
              documentRes(media(1, "0.jpg") + media(5, "1.JPG") + media(9, "2.jpeg")));
    EXPECT_EQ(entry(out, "Doc_0/Pages/Page_0/Content.xml"), content(210, 297, 2, 3, 1));
    // 1700 by 2200 pixels at 200 dpi and 425 by 550 at 50 dpi are both 8.5 by 11 inches, or 215.9
    // by 279.4 mm, so both pages round to 216 by 279.
    EXPECT_EQ(entry(out, "Doc_0/Pages/Page_1/Content.xml"), content(216, 279, 6, 7, 5));
    EXPECT_EQ(entry(out, "Doc_0/Pages/Page_2/Content.xml"), content(216, 279, 10, 11, 9));
    const QStringList res{"Doc_0/Res/0.jpg", "Doc_0/Res/1.JPG", "Doc_0/Res/2.jpeg"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QByteArray::fromStdString(entry(out, res[i])), readFile(imgs[i])) << i;
    expectWellFormed(out, {"OFD.xml", "Doc_0/Document.xml", "Doc_0/DocumentRes.xml", "Doc_0/Pages/Page_0/Content.xml",
                           "Doc_0/Pages/Page_1/Content.xml", "Doc_0/Pages/Page_2/Content.xml"});
}

TEST(OfdWriter, KeywordsEscapeAmpersandAndLessThanOnly)
{
    PrivateTmp env;
    const QString img = makeJpeg(env.root.path(), "p.jpg", 100, 100);
    const QString out = env.root.filePath("k.ofd");
    OfdLibrary ofd;
    ASSERT_EQ(ofd.imageToOfd({img}, out, "A&B<C>D", {100}), 0);
    // The greater-than sign may stand unescaped in XML text, so it is expected as it is. The
    // keyword line has no line break, so the closing DocInfo tag follows on the same line.
    EXPECT_EQ(entry(out, "OFD.xml"),
              ofdXml("<ofd:Keywords><ofd:Keyword>A&amp;B&lt;C>D</ofd:Keyword></ofd:Keywords>"));
    expectWellFormed(out, {"OFD.xml"});
}

TEST(OfdWriter, PageSizesRoundHalfAwayFromZero)
{
    // Millimetres are pixels * 25.4 / dpi. Five pixels at 254 dpi give exactly 0.5 and must become
    // 1, while four give 0.4 and become 0.
    struct Case {
        int pixels, dpi, mm;
    } cases[] = {{2480, 300, 210}, {3508, 300, 297}, {1700, 200, 216}, {2200, 200, 279},
                 {5, 254, 1} /* 0.5 mm */, {4, 254, 0}, {6000, 1200, 127}};
    for (const Case& c : cases)
        EXPECT_EQ(OfdLibrary::pageMillimetres(c.pixels, c.dpi), c.mm) << c.pixels << "@" << c.dpi;
}

TEST(OfdWriter, AnyFailedPageFailsTheDocumentAndLeavesNothing)
{
    PrivateTmp env;
    const QString dir = env.root.path();
    const QString good = makeJpeg(dir, "good.jpg", 50, 50);
    writeFile(dir + "/broken.jpg", "not an image at all");
    // The first two cases put a good page ahead of the bad one, so there may already be work to
    // undo when the failure comes.
    struct Case {
        const char* what;
        QStringList images;
        QList<int> dpis;
    } cases[] = {
        {"unreadable image", {good, dir + "/broken.jpg"}, {100, 100}},
        {"missing image", {good, dir + "/none.jpg"}, {100, 100}},
        {"zero resolution", {good}, {0}},
        {"missing resolution", {good, good}, {100}},
        {"no pages", {}, {}},
    };
    for (const Case& c : cases) {
        const QString out = dir + "/out.ofd";
        // A fresh object for each case keeps an error text from an earlier case from satisfying
        // the lastError check.
        OfdLibrary ofd;
        EXPECT_NE(ofd.imageToOfd(c.images, out, QString(), c.dpis), 0) << c.what;
        EXPECT_FALSE(ofd.lastError().isEmpty()) << c.what;
        EXPECT_FALSE(QFile::exists(out)) << c.what;
        EXPECT_TRUE(env.leftovers().isEmpty()) << c.what;
    }
}

TEST(OfdWriter, OddSuffixesStayWellFormedAndNameTheirEntry)
{
    PrivateTmp env;
    const QString img = makeJpeg(env.root.path(), "plain.jpg", 60, 60);
    // The suffix holds characters that XML must escape but a zip entry name carries literally, so
    // the two spellings differ inside the package.
    const QString odd = env.root.filePath("scan.j&p<g>");
    ASSERT_TRUE(QFile::copy(img, odd));
    const QString out = env.root.filePath("odd.ofd");
    OfdLibrary ofd;
    ASSERT_EQ(ofd.imageToOfd({odd}, out, QString(), {100}), 0) << ofd.lastError().toStdString();
    expectWellFormed(out, {"Doc_0/DocumentRes.xml"});
    // The parsed media file name is the entry that holds the image.
    const std::string name = python("import sys, zipfile, xml.dom.minidom as m\n"
                                    "z = zipfile.ZipFile(sys.argv[1])\n"
                                    "d = m.parseString(z.read('Doc_0/DocumentRes.xml'))\n"
                                    "n = d.getElementsByTagName('ofd:MediaFile')[0].firstChild.data\n"
                                    "print(n, z.read('Doc_0/Res/' + n) == open(sys.argv[2], 'rb').read())",
                                    {out, odd});
    // "True" is Python's result of comparing the packed bytes with the source file; the name
    // before it is the unescaped one.
    EXPECT_EQ(name, "0.j&p<g> True\n");
}

TEST(OfdWriter, AnArchiveThatCannotBeWrittenInFullFailsTheDocument)
{
    PrivateTmp env;
    const QString dir = env.root.path();
    // Noise, so that deflate cannot make the archive smaller than its pages.
    QStringList imgs;
    // The generator's state must not be zero, because shifts and exclusive-ors would then yield
    // zero forever. It carries on from the first image to the second, so the two pages differ.
    quint32 x = 2463534242u;
    for (const char* name : {"a.jpg", "b.jpg"}) {
        QImage img(400, 400, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int i = 0; i < img.width(); ++i) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                // The top byte is forced to 0xff for an opaque pixel; x itself is left unchanged,
                // so the sequence is not disturbed.
                img.setPixel(i, y, x | 0xff000000u);
            }
        imgs << dir + "/" + name;
        ASSERT_TRUE(img.save(imgs.last(), "jpg", 90));
    }
    // Taking the larger page guarantees that either copy fits under the limit. With two pages of
    // about 100 KB the limit is 150 KB, while the archive needs about 200 KB.
    const qint64 page = std::max(QFileInfo(imgs[0]).size(), QFileInfo(imgs[1]).size());
    const QString out = dir + "/full.ofd";
    OfdLibrary ofd;
    {
        // Room for each page's copy in the working folder, not for both in the archive.
        FileSizeLimit disk(long(page + page / 2));
        EXPECT_NE(ofd.imageToOfd(imgs, out, QString(), {100, 100}), 0);
    }
    EXPECT_FALSE(ofd.lastError().isEmpty());
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(env.leftovers().isEmpty()) << env.leftovers().join(' ').toStdString();
}
