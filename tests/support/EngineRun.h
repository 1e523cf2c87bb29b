// The extraction engine on its own, as the command-line tool uses it: an archive built from a
// recipe in a fresh folder, its tables, and a job that extracts every entry into OUT beside it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive/ExtractionEngine.h"
#include "archive/FileSystem.h"
#include "tests/support/PodWriter.h"
#include "tests/support/TempFolder.h"

struct EngineRun {
    TempFolder folder;
    PodRecipe recipe;
    std::vector<int32_t> sizes, offsets;
    std::vector<std::string> names;
    PackedNames packed;  // `names`, as Tables() last packed them
    ExtractionJob job;
    std::vector<char> buffer;

    explicit EngineRun(PodRecipe s, unsigned threads = 8) : recipe(std::move(s)) {
        const std::string bytes = BuildPod(recipe);
        SaveFile(folder.Child("A.POD").string(), bytes);
        std::filesystem::create_directory(folder.Child("OUT"));
        for (int i = 1; i <= int(recipe.entries.size()); ++i) {
            names.push_back(recipe.entries[size_t(i - 1)].name);
            sizes.push_back(int32_t(recipe.entries[size_t(i - 1)].data.size()));
            offsets.push_back(int32_t(DataOffset(recipe, i)));
            job.entries.push_back(i);
        }
        Stamp("A.POD");
        job.outputFolder = folder.Child("OUT").string();
        job.threads = threads;
    }
    // Reads the job's archive from `relative` inside the folder instead.
    void Stamp(const std::string& relative) {
        files::InputFile archive;
        archive.Open(folder.Child(relative).string());
        job.archivePath = folder.Child(relative).string();
        job.archiveStamp = archive.Stamp();
    }
    // The tables over the names as they are now.
    EntryTables Tables() {
        packed = PackedNames(names);
        return EntryTables(sizes, offsets, packed);
    }
    std::vector<EntryOutcome> Run(const std::function<void(const ExtractionProgress&)>& progress =
                                      [](const ExtractionProgress&) {}) {
        return Extract(Tables(), job, buffer, progress);
    }
    std::filesystem::path Out(const std::string& relative = "") const {
        return relative.empty() ? folder.Child("OUT") : folder.Child("OUT/" + relative);
    }
};
