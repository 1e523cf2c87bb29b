// darvex-cli lst: the very bytes that the window's Make Response File writes.
#include "form/PodArchive.h"
#include "tests/cli/CliFixture.h"
#include "tests/form/MemoryControls.h"

namespace {

class ResponseFileTest : public CliTest {
protected:
    void SetUp() override {
        PodRecipe recipe;
        // The awkward names come first: one of 41 characters (7 + 30 + 4), one with a byte that is
        // not valid UTF-8 where it stands, and an empty one. Whatever the window's code makes of
        // them, lst has to make the same.
        recipe.entries = {{"TRUCK\\BIGFOOT.BIN", "1"},
                          {"SOUNDS\\" + std::string(30, 'S') + ".WAV", "2"},
                          {"CAF\xC9.TXT", "3"},
                          {"", "4"}};
        // With CRLF these names take 88890 bytes: 10 lines of 15, 90 of 16, 900 of 17 and 4000 of
        // 18. That keeps the list above the 65536 bytes the first test insists on.
        for (int i = 0; i < 5000; ++i)
            recipe.entries.push_back({"DIR\\FILE" + std::to_string(i) + ".BIN", ""});
        PutPod("CARS.POD", recipe);
    }

    // What darvex.exe writes for CARS.POD, through its own procedures.
    std::string WindowResponseFile() {
        MemoryForm form;
        PodArchive archive(folder.Path(), form.controls);
        archive.LoadPod("CARS.POD");
        // The name is given without an extension and becomes WINDOW.lst, so this file never
        // collides with the CARS.lst that the command writes.
        archive.MakeResponseFile("WINDOW");
        // EXPECT is needed here: a fatal ASSERT returns without a value, which does not compile in
        // a function that returns a string.
        EXPECT_EQ(form.shell.status, "Response File WINDOW.lst Was Created Successfully.");
        bool ok = false;
        std::string bytes = Get("WINDOW.lst", &ok);
        EXPECT_TRUE(ok);
        return bytes;
    }
};

TEST_F(ResponseFileTest, TheFileStandardOutputAndANamedFileHoldTheWindowsBytes) {
    const std::string window = WindowResponseFile();
    ASSERT_GT(window.size(), size_t(1) << 16) << "more than one piece of the writer";
    // 21 characters are the 17 of the first name, its CRLF and the first two of the next name,
    // which pins the line ending as well.
    ASSERT_EQ(window.substr(0, 21), "TRUCK\\BIGFOOT.BIN\r\nSO");

    CliResult r = Run({"lst", "CARS.POD"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(Get("CARS.lst"), window) << "beside the archive, .lst for its extension";

    r = RunRaw({"lst", "CARS.POD", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, window) << "standard output takes the bytes unchanged";

    std::filesystem::create_directory(folder.Child("LISTS"));
    // At 200000 bytes the old file is longer than the list, so a write that did not truncate would
    // leave a tail of x's.
    Put("LISTS\\NAMES.TXT", std::string(200000, 'x'));
    r = Run({"lst", "CARS.POD", "LISTS/NAMES.TXT"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Get("LISTS\\NAMES.TXT"), window)
        << "a longer file is replaced whole, its name kept as given";
}

TEST_F(ResponseFileTest, TheDefaultNameReplacesTheArchivesExtension) {
    struct Case {
        std::string archive, file;
    };
    // Only a dot inside the last path component, and not at its start, begins an extension:
    // SUB.D/NOEXT keeps its folder's dot, and .POD counts as a name without an extension. The
    // expected files all differ, so one case's output cannot satisfy another.
    const Case cases[] = {{"CARS.POD", "CARS.lst"},
                          {"SUB/CARS.pod", "SUB/CARS.lst"},
                          {"NOEXT", "NOEXT.lst"},
                          {"SUB.D/NOEXT", "SUB.D/NOEXT.lst"},
                          {".POD", ".POD.lst"}};
    std::filesystem::create_directory(folder.Child("SUB"));
    std::filesystem::create_directory(folder.Child("SUB.D"));
    const std::string archive = Get("CARS.POD");
    for (const Case& c : cases) {
        Put(c.archive, archive);
        EXPECT_EQ(Run({"lst", c.archive}).status, 0) << c.archive;
        bool ok = false;
        Get(c.file, &ok);
        EXPECT_TRUE(ok) << c.archive << " should give " << c.file;
    }
}

TEST_F(ResponseFileTest, AnArchiveThatCannotBeReadOrAFileThatCannotBeWrittenIsStatusTwo) {
    // The tag is right but the file is only 16 bytes long, so the failure is about length and not
    // about the kind of file.
    Put("BAD.POD", "POD2 and no more");
    CliResult r = Run({"lst", "BAD.POD"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "darvex-cli: BAD.POD: the archive ends inside its header\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Child("BAD.lst"))) << "nothing is written for it";

    // A directory at the output path makes the write fail even for a user whom file permissions
    // would not stop.
    std::filesystem::create_directory(folder.Child("TAKEN.lst"));
    r = Run({"lst", "CARS.POD", "TAKEN.lst"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "darvex-cli: TAKEN.lst: the response file could not be written: Is a directory\n");
    EXPECT_TRUE(std::filesystem::is_directory(folder.Child("TAKEN.lst")));
}

// `lst *.POD` as the shell expands it names a second archive for FILE: no archive is ever
// written over, the one being read least of all, whatever name leads to it.
TEST_F(ResponseFileTest, NoArchiveIsWrittenOver) {
    const std::string cars = Get("CARS.POD");
    PutPod("TRACKS.POD", Recipe({{"WORLD\\TRACK1.BIN", "t"}}));
    const std::string tracks = Get("TRACKS.POD");
    Put("names.lst", cars);  // an archive whose own name is its default response file's
    struct Case {
        std::vector<std::string> args;
        std::string file, message;
    };
    // The first case is recognised by the target's content, the others by its being the input
    // itself. CARS.POD is a POD2 archive too, so its message shows that being the input is the
    // reason told first; ./CARS.POD shows that a different spelling does not hide it.
    const Case cases[] = {
        {{"lst", "CARS.POD", "TRACKS.POD"}, "TRACKS.POD", "it is a POD2 archive"},
        {{"lst", "CARS.POD", "CARS.POD"}, "CARS.POD", "it is the archive being read"},
        {{"lst", "CARS.POD", "./CARS.POD"}, "./CARS.POD", "it is the archive being read"},
        {{"lst", "names.lst"}, "names.lst", "it is the archive being read"},
    };
    for (const Case& c : cases) {
        const CliResult r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_EQ(r.err, "darvex-cli: " + c.file + ": not written over: " + c.message +
                             " (lst writes the names of one archive, to FILE or beside it as "
                             "NAME.lst)\n");
    }
    EXPECT_EQ(Get("CARS.POD"), cars);
    EXPECT_EQ(Get("TRACKS.POD"), tracks);
    EXPECT_EQ(Get("names.lst"), cars);
}

}  // namespace
