// libFuzzer target: any bytes, saved as an archive in a sandboxed application folder, go
// through LoadPod and ExtractAll. After each input nothing may have been written outside the
// application folder, and the busy pointer must be off again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "form/PodArchive.h"
#include "tests/form/MemoryControls.h"
#include "tests/support/PodWriter.h"
#include "tests/support/Sandbox.h"

namespace {

const char kArchiveName[] = "FUZZ.POD";

const Sandbox& TheSandbox() {
    static const Sandbox sandbox;
    return sandbox;
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Sandbox& s = TheSandbox();
    s.EmptyApp();
    if (!SaveFile((s.App() / kArchiveName).string(),
                  std::string(reinterpret_cast<const char*>(data), size)))
        Fail("cannot write the archive into " + s.App().string());

    {
        MemoryForm form;
        PodArchive archive(s.App().string(), form.controls);
        archive.LoadPod(kArchiveName);
        archive.ExtractAll();
        if (form.shell.busy) Fail("the busy pointer stayed on");
    }
    const std::vector<std::filesystem::path> outside = s.WritesOutside();
    if (!outside.empty()) Fail("written outside the application folder: " + outside[0].string());
    return 0;
}
