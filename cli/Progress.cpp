#include "Progress.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Console.h"
#include "Output.h"

namespace {

std::string Format(const char* format, double a, double b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string Duration(double seconds) {
    const long s = long(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

double MiB(int64_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

}  // namespace

ProgressBar::ProgressBar(std::string label, bool shown)
    : label_(std::move(label)), shown_(shown), start_(Clock::now()) {}

void ProgressBar::Update(const ExtractionProgress& progress) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    // The first drawing waits as long as the others, so a short extraction draws nothing.
    if (now - (drawnOnce_ ? drawn_ : start_) < kRedrawEvery) return;
    drawn_ = now;
    Draw(progress);
}

void ProgressBar::Finish(const ExtractionProgress& progress) {
    if (!shown_ || !drawnOnce_) return;
    lastLength_ += 2;  // the terminal's own "^C" after the line, when Ctrl+C ended it
    Draw(progress);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void ProgressBar::Draw(const ExtractionProgress& progress) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    const int columns = TerminalColumns() - 1;  // a line as wide as the terminal would wrap
    std::string line = Line(label_, progress, elapsed, columns);
    const size_t length = line.size();
    const size_t clear = std::min(lastLength_, size_t(std::max(columns, 0)));
    if (length < clear) line.append(clear - length, ' ');  // over the rest of the last drawing
    lastLength_ = length;
    std::fputc('\r', stderr);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    drawnOnce_ = true;
}

std::string ProgressBar::Line(const std::string& label, const ExtractionProgress& p, double elapsed,
                              int columns) {
    const double fraction = p.bytesTotal > 0     ? double(p.bytesDone) / double(p.bytesTotal)
                            : p.entriesTotal > 0 ? double(p.entriesDone) / double(p.entriesTotal)
                                                 : 1.0;
    // The parts of the line, the most wanted first; a narrow terminal drops them from the end.
    std::vector<std::string> figures = {std::to_string(p.entriesDone) + "/" +
                                        std::to_string(p.entriesTotal) + " entries"};
    if (fraction > 0 && fraction < 1)
        figures.push_back(Duration(elapsed * (1 - fraction) / fraction) + " left");
    else if (fraction >= 1) figures.push_back("done in " + Duration(elapsed));
    figures.push_back(Format("%.1f/%.1f MiB", MiB(p.bytesDone), MiB(p.bytesTotal)));
    if (elapsed > 0) figures.push_back(Format("%.1f MiB/s", MiB(p.bytesDone) / elapsed));
    auto joined = [&figures](size_t parts) {
        std::string text;
        for (size_t k = 0; k < parts; ++k) text += (k == 0 ? "" : "  ") + figures[k];
        return text;
    };
    size_t parts = figures.size();
    const std::string name = Shown(label);
    const int room = columns > 0 ? columns : 1000;
    while (parts > 1 && int(name.size() + 2 + joined(parts).size()) > room) --parts;
    const std::string text = joined(parts);

    const int barWidth =
        std::min(40, room - int(name.size() + text.size()) - 6);  // gaps and brackets
    std::string line = name + "  ";
    if (barWidth >= 10) {
        const int filled = int(fraction * barWidth + 1e-9);
        line += "[" + std::string(size_t(filled), '#') +
                std::string(size_t(barWidth - filled), '.') + "]  ";
    }
    line += text;
    if (int(line.size()) > room)
        line = line.substr(line.size() - size_t(room));  // the figures stay
    return line;
}
