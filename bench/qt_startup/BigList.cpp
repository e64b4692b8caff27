// Big map lists in the real window: start-up to the window shown and painted, opening the
// drop-down until its list is painted (the first time and again), and the process's peak
// memory, at 100,000 and 1.7 million entries of 30 characters against the demo list's eight
// entries (the floor: the same program doing the same steps, in the same run). Each run is a
// process of its own, started in a folder whose list the benchmark writes and removes again.
//
// usage: xvfb-run -a bench/qt_startup/qt_big_list [RUNS]   (QT_QPA_PLATFORM=offscreen works too)

#include "BenchAnswers.h"
#include "ui/qt/Dialogs.h"
#include "ui/qt/Unit1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kProbe = "--probe";

// Entries of the greatest length a list holds, each beginning with one of the maps' prefixes.
void WriteList(const fs::path& file, std::size_t entries) {
    static const char* const prefixes[] = {"cor", "dag", "geo", "jab", "kas", "mos", "mus", "myg"};
    fs::create_directories(file.parent_path());
    std::string bytes;
    bytes.reserve(entries * 31);
    char entry[48];
    for (std::size_t i = 0; i < entries; ++i) {
        std::snprintf(entry, sizeof entry, "%s map %09zu of the big list", prefixes[i % 8], i);
        bytes.append(entry, 30);
        bytes += '#';
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

// Runs events until done() holds, waiting for them.
template <class Done> void RunUntil(Done done) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
    while (!done() && Clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
    if (!done()) {
        std::fprintf(stderr, "qt_big_list: timed out\n");
        std::exit(1);
    }
}

// Counts the paint events a widget has received.
class PaintCounter final : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// Milliseconds from a click on the drop-down's arrow to its list painted on screen.
double OpenDropDown(QComboBox& maps) {
    PaintCounter painted(maps.view()->viewport());
    const Clock::time_point start = Clock::now();
    QTest::mouseClick(&maps, Qt::LeftButton, {}, QPoint(maps.width() - 4, maps.height() / 2));
    RunUntil([&] { return maps.view()->isVisible() && painted.count > 0; });
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    maps.hidePopup();
    RunUntil([&] { return !maps.view()->isVisible(); });
    return ms;
}

// The child: the program's own steps, timed; writes "start-up ns, first opening ms, second
// opening ms, entries" to out.
int Probe(int argc, char** argv, std::FILE* out, long startNs) {
    const bench::TAnswers answers((fs::current_path() / "game" / "BattlefrontII.exe").string());
    QApplication application(argc, argv);
    TForm1 form;
    PaintCounter painted(&form);
    form.show();
    RunUntil([&] { return form.windowHandle()->isExposed() && painted.count > 0; });
    const long shownNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
            .count();

    QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    auto* maps = form.findChild<QComboBox*>("C1");
    if (!maps->isEnabled() || maps->currentIndex() != 0) {
        std::fprintf(stderr, "qt_big_list: Browse did not select the first entry\n");
        return 1;
    }
    const double first = OpenDropDown(*maps);
    const double again = OpenDropDown(*maps);
    // A letter no entry begins with: auto-complete looks through the whole list, then the
    // guard puts the entry back. Then Enter on the last entry, which Qt's drop-down looks up in
    // the list from its start.
    maps->setFocus();
    maps->lineEdit()->selectAll();
    Clock::time_point start = Clock::now();
    QTest::keyClick(maps, 'z');
    const double key = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (maps->currentIndex() != 0) {
        std::fprintf(stderr, "qt_big_list: the key left another entry selected\n");
        return 1;
    }
    const int last = maps->count() - 1;
    maps->setCurrentIndex(last);
    start = Clock::now();
    QTest::keyClick(maps, Qt::Key_Return);
    const double enter = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (maps->currentIndex() != last) {
        std::fprintf(stderr, "qt_big_list: Enter left another entry selected\n");
        return 1;
    }
    std::fprintf(out, "%ld %f %f %f %f %d\n", shownNs - startNs, first, again, key, enter,
                 maps->count());
    return 0;
}

struct Run {
    double startupMs;
    double firstMs;
    double againMs;
    double keyMs;
    double enterMs;
    long peakKb;
};

bool Measure(const char* self, const fs::path& folder, std::size_t entries, Run& run) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    const long startNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
            .count();
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        const std::string fd = std::to_string(pipeFds[1]);
        const std::string start = std::to_string(startNs);
        ::execl(self, self, kProbe, fd.c_str(), start.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::FILE* in = ::fdopen(pipeFds[0], "r");
    long startupNs = 0;
    int count = -1;
    const bool read = std::fscanf(in, "%ld %lf %lf %lf %lf %d", &startupNs, &run.firstMs,
                                  &run.againMs, &run.keyMs, &run.enterMs, &count) == 6;
    std::fclose(in);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0) {
    }
    run.startupMs = static_cast<double>(startupNs) / 1e6;
    run.peakKb = usage.ru_maxrss;
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        count != static_cast<int>(entries)) {
        std::fprintf(stderr, "qt_big_list: the run with %zu entries failed (status %d, %d)\n",
                     entries, status, count);
        return false;
    }
    return true;
}

template <class T> T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int BigListMain(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], kProbe) == 0) {
        std::FILE* out = ::fdopen(std::atoi(argv[2]), "w");
        int qtArgc = 1;
        const int result = Probe(qtArgc, argv, out, std::atol(argv[3]));
        std::fclose(out);
        return result;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "qt_big_list: run under an X server (xvfb-run) or offscreen\n");
        return 2;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char* self = ::realpath("/proc/self/exe", nullptr);
    const fs::path root =
        fs::temp_directory_path() / ("tamarvell-big-list-" + std::to_string(::getpid()));
    const std::vector<std::size_t> sizes = {8, 100'000, 1'700'000};
    for (const std::size_t entries : sizes) {
        const fs::path folder = root / std::to_string(entries);
        WriteList(folder / "data" / "list.bft", entries);
        fs::create_directories(folder / "game" / "data" / "_lvl_pc");
        std::ofstream(folder / "game" / "BattlefrontII.exe") << "MZ";
    }

    std::vector<std::vector<Run>> results(sizes.size());
    // One warm-up round, then the sizes interleaved, so that they share the machine's moods.
    bool ok = true;
    for (int i = -1; i < runs && ok; ++i) {
        for (std::size_t s = 0; s < sizes.size() && ok; ++s) {
            Run run{};
            ok = Measure(self, root / std::to_string(sizes[s]), sizes[s], run);
            if (i >= 0)
                results[s].push_back(run);
        }
    }
    fs::remove_all(root);
    std::free(self);
    if (!ok)
        return 1;

    std::printf("%d runs each; medians (min-max) in ms; entries of 30 characters\n", runs);
    std::printf("%9s %21s %21s %17s %17s %17s %9s %7s\n", "entries", "start-up", "drop-down opens",
                "opens again", "key, no match", "Enter", "peak MiB", "B/entry");
    const std::vector<double Run::*> timings = {&Run::startupMs, &Run::firstMs, &Run::againMs,
                                                &Run::keyMs, &Run::enterMs};
    std::vector<std::vector<double>> medians(sizes.size());
    std::vector<double> peakKb;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        std::printf("%9zu", sizes[s]);
        std::size_t column = 0;
        for (const auto timing : timings) {
            std::vector<double> values;
            for (const Run& run : results[s])
                values.push_back(run.*timing);
            medians[s].push_back(Median(values));
            char text[64];
            std::snprintf(text, sizeof text, "%.1f (%.1f-%.1f)", medians[s].back(),
                          *std::min_element(values.begin(), values.end()),
                          *std::max_element(values.begin(), values.end()));
            std::printf(" %*s", column++ < 2 ? 21 : 17, text);
        }
        std::vector<long> kb;
        for (const Run& run : results[s])
            kb.push_back(run.peakKb);
        peakKb.push_back(static_cast<double>(Median(kb)));
        // What each entry adds to the floor's memory.
        const double perEntry =
            s == 0 ? 0.0
                   : (peakKb[s] - peakKb[0]) * 1024.0 / static_cast<double>(sizes[s] - sizes[0]);
        std::printf(" %9.1f %7.0f\n", peakKb[s] / 1024.0, perEntry);
    }
    // The store keeps an entry's bytes (30 here) and 8 bytes of place; Qt's opened list keeps
    // two ints a row, in arrays that grow by doubling.
    constexpr double kBoundPerEntry = 56;
    for (std::size_t s = 1; s < sizes.size(); ++s) {
        const double bound = peakKb[0] + kBoundPerEntry * static_cast<double>(sizes[s]) / 1024.0;
        std::printf("memory bound at %zu entries: floor + %.0f B/entry = %.1f MiB, peak %.1f MiB "
                    "(%s)\n",
                    sizes[s], kBoundPerEntry, bound / 1024.0, peakKb[s] / 1024.0,
                    peakKb[s] <= bound ? "within" : "OVER");
    }
    for (std::size_t s = 1; s < sizes.size(); ++s)
        std::printf("ratio %zu entries / floor (%zu): start-up %.2f, drop-down opens %.2f, "
                    "again %.2f, key %.2f, Enter %.2f, peak memory %.2f\n",
                    sizes[s], sizes[0], medians[s][0] / medians[0][0],
                    medians[s][1] / medians[0][1], medians[s][2] / medians[0][2],
                    medians[s][3] / medians[0][3], medians[s][4] / medians[0][4],
                    peakKb[s] / peakKb[0]);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return BigListMain(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qt_big_list: %s\n", error.what());
        return 1;
    }
}
