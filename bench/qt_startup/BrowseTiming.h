#pragma once

// What the Browse benchmarks share: laying out files of a fake home, and timing a click on
// "Browse" in the real window to its dialog being up.

#include "ui/qt/Unit1.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// Writes text to path, making the folders above it; a failure throws, so that no benchmark
// times a home that is not there.
void Write(const std::filesystem::path& path, const std::string& text);

double Median(std::vector<double> values);

// One line of label's times in milliseconds: their median, least and most.
void Report(const char* label, const std::vector<double>& times);

// Milliseconds from each click on Browse to its dialog being up; the dialog is then cancelled.
std::vector<double> TimeBrowse(TForm1& form, int clicks);

} // namespace bench
