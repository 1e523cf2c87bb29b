// The extraction engine on its own, as the command-line tool uses it: an archive built from a
// recipe in a fresh folder, its directory, and a job that extracts every entry into OUT beside
// it.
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
    // The entries of the archive's directory as written (what the engine reads of it); its
    // names are `names`, which a test may change, as Directory() last packed them.
    PodDirectory directory;
    std::vector<std::string> names;
    ExtractionJob job;
    std::vector<char> buffer;

    explicit EngineRun(PodRecipe s, unsigned threads = 8) : recipe(std::move(s)) {
        const std::string bytes = BuildPod(recipe);
        SaveFile(folder.Child("A.POD").string(), bytes);
        std::filesystem::create_directory(folder.Child("OUT"));
        for (int i = 1; i <= int(recipe.entries.size()); ++i) {
            names.push_back(recipe.entries[size_t(i - 1)].name);
            directory.FileSize.push_back(int32_t(recipe.entries[size_t(i - 1)].data.size()));
            directory.FileOffset.push_back(int32_t(DataOffset(recipe, i)));
            job.entries.push_back(i);
        }
        directory.TotalFiles = int32_t(names.size());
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
    // The directory with the names as they are now.
    DirectoryView Directory() {
        directory.FileName = PackedNames(names);
        return DirectoryView(directory);
    }
    std::vector<EntryOutcome> Run(const std::function<void(const ExtractionProgress&)>& progress =
                                      [](const ExtractionProgress&) {}) {
        return Extract(Directory(), job, buffer, progress);
    }
    std::filesystem::path Out(const std::string& relative = "") const {
        return relative.empty() ? folder.Child("OUT") : folder.Child("OUT/" + relative);
    }
};
