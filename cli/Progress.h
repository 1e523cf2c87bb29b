// The progress bar of extract: one line on standard error, redrawn in place a few times a
// second, with the bytes and entries done, the time left and the rate.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "archive/ExtractionEngine.h"

// `bytes` in the unit that suits `scale` bytes (B, KiB, MiB, GiB): the bar and the closing
// summary write amounts alike.
std::string Amount(int64_t bytes, int64_t scale);
std::string Amount(int64_t bytes);

class ProgressBar {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kRedrawEvery{250};

    // Draws nothing unless `shown`; `label` (the archive, as shown) starts the line.
    ProgressBar(std::string label, bool shown);
    // Redraws the line when the last drawing is at least kRedrawEvery old.
    void Update(const ExtractionProgress& progress);
    // Draws the last state, when anything was drawn, and ends the line. After a stop the bar
    // is cleared instead, with the terminal's "^C" after it, so that the summary that says
    // what was done takes its line: its last figures (a rate falling, hours left) say nothing.
    void Finish(const ExtractionProgress& progress, bool stopped = false);

    // The line for `progress` after `elapsed` seconds, at most `columns` columns: the bar is
    // kept, and a narrow terminal shortens the label and drops the figures least wanted. The
    // time left is shown only once there is a rate to tell it by.
    static std::string Line(const std::string& label, const ExtractionProgress& progress,
                            double elapsed, int columns);

private:
    void Draw(const ExtractionProgress& progress);

    std::string label_;
    bool shown_;
    Clock::time_point start_;
    Clock::time_point drawn_;
    bool drawnOnce_ = false;
    int lastColumns_ = 0;
};
