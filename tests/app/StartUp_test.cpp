// What the slidekit program loads as it starts: a window's, a font's, a web
// request's, the sound codecs' and the PNG libraries only when a run needs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Slidekit.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

namespace fs = std::filesystem;

const fs::path EXE = SLIDEKIT_EXE;
const std::string MODULE = "slidekit-sdl.so";

// The libraries the dynamic loader opened for a run of the program.
struct LoadedRun {
    ProgramResult result;
    bool Loaded(const std::string& soname) const { return result.err.find("file=" + soname) != std::string::npos; }
};
LoadedRun RunTracingLoads(const std::string& args) { return {RunProgram("LD_DEBUG=files " + EXE.string() + " " + args)}; }

// Places the program (a hard link, or a copy across file systems) in `folder`.
void PlaceProgram(const fs::path& folder) {
    fs::create_directories(folder);
    std::error_code linked;
    fs::create_hard_link(EXE, folder / "slidekit", linked);
    if (linked) fs::copy_file(EXE, folder / "slidekit");
}

class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = Slidekit("new " + ShellQuote((tmp / "game").string()));
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    std::string Run(const std::string& extra) const {
        return "run " + ShellQuote((tmp / "game").string()) + " --data-dir " + ShellQuote((tmp / "data").string()) +
               " --frames 1 --no-log" + extra;
    }
    std::string Shot() const { return " --screenshot 1:" + ShellQuote((tmp / "shot.png").string()); }
    TempDir tmp;
};

TEST_F(StartUp, OnlyADrawnFrameLoadsTheWindowBackendAndOnlyRecordedSoundTheCodecs) {
    const std::string wav = " --audio-out " + ShellQuote((tmp / "run.wav").string());
    const struct {
        std::string what, args;
        bool drawing, codecs;  // SDL's sound server library uses the codecs' too; a drawn frame's PNG is written
    } cases[] = {
        {"--help", "--help", false, false},
        {"a block search", "solve blocks '3670276,723,2204'", false, false},
        {"a tile search", "solve tiles '4 1 3 7 2 6 5 8 0'", false, false},
        {"a headless run", Run(""), false, false},
        {"a run with a screenshot", Run(Shot()), true, true},
        {"a run recording its sound", Run(wav), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = RunTracingLoads(c.args);
        ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
        EXPECT_EQ(run.Loaded("libSDL2-2.0.so.0"), c.drawing);
        EXPECT_EQ(run.Loaded("libSDL2_ttf-2.0.so.0"), c.drawing);
        EXPECT_EQ(run.Loaded("libfreetype.so.6"), c.drawing);
        EXPECT_EQ(run.Loaded((EXE.parent_path() / MODULE).string()), c.drawing);
        EXPECT_EQ(run.Loaded("libpng16.so.16"), c.drawing);
        EXPECT_EQ(run.Loaded("libsndfile.so.1"), c.codecs);
        EXPECT_FALSE(run.Loaded("libsoxr.so.0"));
        EXPECT_FALSE(run.Loaded("libcurl.so.4"));
    }
}

TEST_F(StartUp, TheWindowBackendIsFoundBesideTheProgramOrWhereItIsInstalledAndNamedWhenMissing) {
    const fs::path built = EXE.parent_path() / MODULE;
    const struct {
        std::string layout;
        fs::path program;     // the program's folder
        fs::path module;      // where its module is put; empty for nowhere
    } cases[] = {
        {"beside", tmp / "beside", tmp / "beside" / MODULE},
        {"installed", tmp / "prefix" / "bin", tmp / "prefix" / "lib" / "slidekit" / MODULE},
        {"missing", tmp / "alone", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        PlaceProgram(c.program);
        if (!c.module.empty()) {
            fs::create_directories(c.module.parent_path());
            fs::copy_file(built, c.module);
        }
        fs::remove(tmp / "shot.png");
        auto r = RunProgram(ShellQuote((c.program / "slidekit").string()) + " " + Run(Shot()));
        if (c.module.empty()) {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_NE(r.err.find("cannot load '" + (c.program / MODULE).string() + "'"), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(tmp / "shot.png"));
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(fs::exists(tmp / "shot.png"));
        }
        // Without a drawn frame the module is never looked for.
        EXPECT_EQ(RunProgram(ShellQuote((c.program / "slidekit").string()) + " " + Run("")).exitCode, 0);
    }
}

}  // namespace
}  // namespace slidekit::testing
