#include "cli/Progress.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/Console.h"
#include "cli/Output.h"

namespace {

const double kLeastSecondsForRate = 1.0;  // before this a rate says little of what is to come
const int kLeastBar = 10, kMostBar = 40;
const char kGap[] = "  ";

std::string Duration(double seconds) {
    const long s = long(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

// The unit for amounts of up to `scale` bytes: its size and name.
std::pair<double, const char*> Unit(int64_t scale) {
    if (scale >= int64_t(1) << 30) return {double(int64_t(1) << 30), "GiB"};
    if (scale >= int64_t(1) << 20) return {double(int64_t(1) << 20), "MiB"};
    if (scale >= int64_t(1) << 10) return {1024.0, "KiB"};
    return {1.0, "B"};
}

std::string Number(int64_t bytes, double unit) {
    char text[32];
    if (unit == 1.0) std::snprintf(text, sizeof text, "%lld", static_cast<long long>(bytes));
    else std::snprintf(text, sizeof text, "%.1f", double(bytes) / unit);
    return text;
}

// The last `columns` columns of `text`, "..." in front when it had to be cut.
std::string CutFront(const std::string& text, int columns) {
    if (Columns(text) <= columns) return text;
    if (columns <= 3) return std::string(size_t(std::max(columns, 0)), '.');
    size_t at = 0;
    int drop = Columns(text) - (columns - 3);
    while (at < text.size() && drop > 0) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        --drop;
    }
    return "..." + text.substr(at);
}

}  // namespace

std::string Amount(int64_t bytes, int64_t scale) {
    const auto unit = Unit(scale);
    return Number(bytes, unit.first) + " " + unit.second;
}

std::string Amount(int64_t bytes) { return Amount(bytes, bytes); }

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

void ProgressBar::Finish(const ExtractionProgress& progress, bool stopped) {
    if (!shown_ || !drawnOnce_) return;
    lastColumns_ += 2;  // the terminal's own "^C" after the line, when Ctrl+C ended it
    if (stopped) {
        const std::string blank =
            "\r" + std::string(size_t(std::clamp(lastColumns_, 0, TerminalColumns() - 1)), ' ') +
            "\r";
        std::fwrite(blank.data(), 1, blank.size(), stderr);
        std::fflush(stderr);
        return;
    }
    Draw(progress);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void ProgressBar::Draw(const ExtractionProgress& progress) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    const int columns = TerminalColumns() - 1;  // a line as wide as the terminal would wrap
    std::string line = Line(label_, progress, elapsed, columns);
    const int length = Columns(line);
    const int clear = std::min(lastColumns_, std::max(columns, 0));
    if (length < clear) line.append(size_t(clear - length), ' ');  // over the last drawing
    lastColumns_ = length;
    line.insert(line.begin(), '\r');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    drawnOnce_ = true;
}

std::string ProgressBar::Line(const std::string& label, const ExtractionProgress& p, double elapsed,
                              int columns) {
    const double fraction = p.bytesTotal > 0     ? double(p.bytesDone) / double(p.bytesTotal)
                            : p.entriesTotal > 0 ? double(p.entriesDone) / double(p.entriesTotal)
                                                 : 1.0;
    const auto unit = Unit(p.bytesTotal);
    // The figures, the most wanted first; a narrow terminal drops them from the end.
    std::vector<std::string> figures = {Number(p.bytesDone, unit.first) + "/" +
                                        Amount(p.bytesTotal)};
    const bool hasRate = elapsed >= kLeastSecondsForRate && p.bytesDone > 0;
    if (fraction >= 1) figures.push_back("done in " + Duration(elapsed));
    else if (hasRate)
        figures.push_back(
            Duration(elapsed * double(p.bytesTotal - p.bytesDone) / double(p.bytesDone)) + " left");
    figures.push_back(std::to_string(p.entriesDone) + "/" + std::to_string(p.entriesTotal) +
                      " entries");
    if (hasRate) figures.push_back(Amount(int64_t(double(p.bytesDone) / elapsed)) + "/s");

    const int room = columns > 0 ? columns : 1000;
    auto joined = [&figures](size_t parts) {
        std::string text;
        for (size_t k = 0; k < parts; ++k) text += (k == 0 ? "" : kGap) + figures[k];
        return text;
    };
    // label  [bar]  figures: the label takes at most a third of the line, the bar at least
    // kLeastBar columns; figures go before the bar does.
    std::string name = CutFront(label, std::max(room / 3, 8));
    size_t parts = figures.size();
    auto barRoom = [&] {
        return room - Columns(name) - 4 - (parts > 0 ? 2 + int(joined(parts).size()) : 0);
    };
    while (parts > 0 && barRoom() < kLeastBar) --parts;
    if (barRoom() < kLeastBar)
        name = CutFront(name, std::max(0, Columns(name) - (kLeastBar - barRoom())));
    const int barWidth = std::max(0, std::min(kMostBar, barRoom()));
    const int filled = int(fraction * barWidth + 1e-9);
    std::string line = name + kGap + "[" + std::string(size_t(filled), '#') +
                       std::string(size_t(barWidth - filled), '.') + "]";
    if (parts > 0) line += kGap + joined(parts);
    return line;
}
