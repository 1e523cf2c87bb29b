// A test's working folder for darvex-cli, inside a sandbox folder that shows whether anything
// was written beside it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliProgram.h"
#include "PodWriter.h"
#include "TempFolder.h"

class CliTest : public ::testing::Test {
protected:
    TempFolder folder{"WORK"};

    CliResult Run(const std::vector<std::string>& args) { return RunCli(args, folder.Path()); }
    void Put(const std::string& name, const std::string& bytes) { SaveFile(folder.Child(name).string(), bytes); }
    void PutPod(const std::string& name, const PodSpec& recipe) { Put(name, BuildPod(recipe)); }
    std::string Get(const std::string& relative, bool* ok = nullptr) const {
        return LoadFile(folder.Child(relative).string(), ok);
    }
};

// A recipe of the given entries.
inline PodSpec Recipe(const std::vector<PodEntry>& entries, const std::string& volume = "TEST VOLUME") {
    PodSpec recipe;
    recipe.volume = volume;
    recipe.entries = entries;
    return recipe;
}
