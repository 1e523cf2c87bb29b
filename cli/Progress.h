// The progress bar of extract: one line on standard error, redrawn in place a few times a
// second, with entries and bytes done, the rate and the time left.
#pragma once

#include <chrono>
#include <string>

#include "ExtractionEngine.h"

class ProgressBar {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kRedrawEvery{250};

    // Draws nothing unless `shown`; `label` (the archive) starts the line.
    ProgressBar(std::string label, bool shown);
    // Redraws the line when the last drawing is at least kRedrawEvery old.
    void Update(const ExtractionProgress& progress);
    // Draws the last state, when anything was drawn, and ends the line.
    void Finish(const ExtractionProgress& progress);

    // The line for `progress` after `elapsed` seconds, at most `columns` characters.
    static std::string Line(const std::string& label, const ExtractionProgress& progress,
                            double elapsed, int columns);

private:
    void Draw(const ExtractionProgress& progress);

    std::string label_;
    bool shown_;
    Clock::time_point start_;
    Clock::time_point drawn_;
    bool drawnOnce_ = false;
    size_t lastLength_ = 0;
};
