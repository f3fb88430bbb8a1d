/*
 * Prepares what a print queue needs in a test: a PPD file written from a built-in text or from the
 * simulator's template, and a call to lpadmin to act on it. The two writers return the path of the
 * file, ready to be passed on in the arguments of run_lpadmin(). They do not report a failed
 * write, so a missing file shows up only when it is used.
 */
#include "test_queues.h"

#include <algorithm>
#include <fstream>

#include "run_command.h"
#include "temp_home.h"

namespace testsupport {

std::string write_test_ppd(const std::string& path, const std::string& modelName, const std::string& nickName,
                           const std::string& manufacturer)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the path is returned. The model name fills both ModelName and ShortNickName. The page
    // is 595 by 842 points, which is A4: 210 mm / 25.4 * 72 is about 595.
    std::ofstream(path) << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                           "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"TEST.PPD\"\n"
                           "*Manufacturer: \""
                        << manufacturer << "\"\n*Product: \"(Test)\"\n*ModelName: \"" << modelName
                        << "\"\n*ShortNickName: \"" << modelName << "\"\n*NickName: \"" << nickName
                        << "\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
                           "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
                           "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
                           "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
                           "*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
                           "*DefaultPageRegion: A4\n*PageRegion A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                           "*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595 842\"\n"
                           "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n";
    return path;
}

std::string write_sim_ppd(const std::string& dir, const std::string& model)
{
    const std::string from = "Zelmar PZ3004DW";
    std::string text = read_file(source_path("tests/core/data/zelmar-sim.ppd"));
    // The search goes on behind the inserted name, so a model that itself contains the old name is
    // not replaced again without end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + model.size()))
        text.replace(at, from.size(), model);
    // Only the file name gets underscores: Zelmar PZ3004DW is written to Zelmar_PZ3004DW.ppd,
    // while the text inside keeps its spaces.
    std::string file = model;
    std::replace(file.begin(), file.end(), ' ', '_');
    const std::string path = dir + "/" + file + ".ppd";
    std::ofstream(path) << text;
    return path;
}

bool run_lpadmin(const std::vector<std::string>& args, std::string* error)
{
    std::vector<std::string> argv{"lpadmin"};
    argv.insert(argv.end(), args.begin(), args.end());
    const CommandResult r = run_command(argv);
    // A tool that could not be started counts as failed too, since its code is 127 or -1. On
    // success *error keeps its old content.
    if (r.exitCode != 0 && error)
        *error = r.err + r.out;
    return r.exitCode == 0;
}

}  // namespace testsupport
