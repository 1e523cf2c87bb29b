// A test's working folder for darvex-cli, inside a sandbox folder that shows whether anything
// was written beside it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/CliProgram.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"

class CliTest : public ::testing::Test {
protected:
    TempFolder folder{"WORK"};

    // Lines of text end in LF: on Windows the C runtime writes text lines with CR LF, which
    // are taken back to LF here. RunRaw keeps the bytes as they came.
    CliResult Run(const std::vector<std::string>& args) {
        CliResult r = RunRaw(args);
#ifdef _WIN32
        r.out = WithLf(r.out);
        r.err = WithLf(r.err);
#endif
        return r;
    }
    CliResult RunRaw(const std::vector<std::string>& args) { return RunCli(args, folder.Path()); }
    static std::string WithLf(const std::string& text) {
        std::string lf;
        for (size_t k = 0; k < text.size(); ++k)
            if (!(text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n')) lf += text[k];
        return lf;
    }
    void Put(const std::string& name, const std::string& bytes) {
        SaveFile(folder.Child(name).string(), bytes);
    }
    void PutPod(const std::string& name, const PodRecipe& recipe) { Put(name, BuildPod(recipe)); }
    std::string Get(const std::string& relative, bool* ok = nullptr) const {
        return LoadFile(folder.Child(relative).string(), ok);
    }
};

// A recipe of the given entries.
inline PodRecipe Recipe(const std::vector<PodEntry>& entries,
                        const std::string& volume = "TEST VOLUME") {
    PodRecipe recipe;
    recipe.volume = volume;
    recipe.entries = entries;
    return recipe;
}
