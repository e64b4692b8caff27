/*
 * Lays out files for the Browse benchmarks and times clicks: a zero-interval timer, polled while a
 * click is still being handled, notes when the file dialog is up and cancels it so the next click
 * can follow.
 */
#include "BrowseTiming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace bench {

void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing here brings out a failed open or a full disk, which buffered output could hide
    // until the destructor.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Needs at least one value; an even count gives the upper middle, so ten times yield the sixth
    // smallest.
    return values[values.size() / 2];
}

void Report(const char* label, const std::vector<double>& times) {
    std::printf("%-44s median %8.2f ms (min %8.2f, max %8.2f)\n", label, Median(times),
                *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()));
}

std::vector<double> TimeBrowse(TForm1& form, int clicks) {
    std::vector<double> times;
    QElapsedTimer clock;
    QTimer poll;
    poll.setInterval(0);
    // Must be connected before the click, which returns only after the dialog closes.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            dialog->reject();
        }
    });
    for (int i = 0; i < clicks; ++i) {
        poll.start();
        clock.start();
        QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
        poll.stop();
    }
    return times;
}

} // namespace bench
