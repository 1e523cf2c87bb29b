// A test's application folder, in-memory main window and archive procedures, wired together.
#pragma once

#include <string>

#include "form/PodArchive.h"
#include "tests/form/MemoryControls.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"

struct ArchiveFixture {
    TempFolder folder{"APP"};  // the application folder, inside a sandbox
    MemoryForm form;
    PodArchive archive{folder.Path(), form.controls};

    // Writes `bytes` as `name` into the application folder.
    void Put(const std::string& name, const std::string& bytes) {
        SaveFile(folder.Child(name).string(), bytes);
    }
    void PutPod(const std::string& name, const PodRecipe& recipe) { Put(name, BuildPod(recipe)); }
    std::string Get(const std::string& relative, bool* ok = nullptr) const {
        return LoadFile(folder.Child(relative).string(), ok);
    }
    bool Exists(const std::string& relative) const {
        return std::filesystem::exists(folder.Child(relative));
    }
};
