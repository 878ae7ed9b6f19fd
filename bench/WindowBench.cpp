// The desktop window on many files: adding a folder's files to the list and showing them, then a test run,
// timed inside the window under the offscreen platform. bench/compare-window runs it beside `qorvc -v` on the
// same files and prints the ratios.
//
// Usage: qorv_window_bench [--engine-only] <folder> <method list>
// Prints "add_ms=…", "show_ms=…", "test_ms=…", "heap_kib=…" and "items=…", one per line. With --engine-only
// the same items are made and loaded by the engine alone, with no window: the memory the engine holds.
// Around the scroll through the whole grid it asks the file system for two marker paths
// ("/qorv-scroll-begin", "/qorv-scroll-end"), so that a trace of the run shows what scrolling touched.
#include "core/Config.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/QorvMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>

#include <cstdio>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

// The heap in use: resident size would miss memory that freed blocks (the folder listing's) hand back to
// later allocations.
long HeapKib() {
    return static_cast<long>(mallinfo2().uordblks / 1024);
}

QStringList FilesOf(const QString& folder) {
    QStringList names;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        names << dir.absoluteFilePath(name);
    return names;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const bool engineOnly = !arguments.isEmpty() && arguments.front() == "--engine-only";
    if (engineOnly) arguments.pop_front();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "Usage: qorv_window_bench [--engine-only] <folder> <method list>\n");
        return 2;
    }
    const QStringList files = FilesOf(arguments[0]);
    const long heapBefore = HeapKib();
    QElapsedTimer timer;

    if (engineOnly) {
        qorv::TRunContext context;
        std::vector<std::string> paths;
        for (const QString& file : files)
            paths.push_back(file.toStdString());
        timer.start();
        qorv::TBatchList list;
        qorv::TRenInfoList items = qorv::MakeLoadedItems(std::move(paths), true, context);
        list.AddAll(items);
        std::printf("add_ms=%lld\nheap_kib=%ld\nitems=%d\n", timer.elapsed(), HeapKib() - heapBefore, list.Count());
        return 0;
    }

    qorv::Config().Open();
    qorv::Config().Language = "en";
    qorv::Config().ListLimit = 10'000'000;
    qorv::TQorvMain::TStartupDialogs dialogs;
    // Both questions answered as the user who runs the benchmark would: OK.
    dialogs.AcceptTerms = [](QWidget*) { return true; };
    dialogs.ChooseLanguage = [](QWidget*) { return true; };
    qorv::TQorvMain window({}, dialogs);
    window.NoSaveOnClose = true;
    window.Action("auto_test")->setChecked(false);
    window.show();
    QApplication::processEvents();
    window.LoadMethodListFile(arguments[1], true);
    const long heapWindow = HeapKib();

    timer.start();
    window.AddFiles(files);
    const qint64 addMs = timer.restart();
    QApplication::processEvents();
    window.Grid().viewport()->repaint();
    const qint64 showMs = timer.restart();

    window.RunBatch(true);
    QApplication::processEvents();
    window.Grid().viewport()->repaint();
    const qint64 testMs = timer.restart();

    // Scroll through the whole grid, painting each page.
    ::access("/qorv-scroll-begin", F_OK);
    QScrollBar* bar = window.Grid().verticalScrollBar();
    for (int value = bar->minimum(); value <= bar->maximum(); value += std::max(1, bar->pageStep())) {
        bar->setValue(value);
        window.Grid().viewport()->repaint();
    }
    ::access("/qorv-scroll-end", F_OK);
    const qint64 scrollMs = timer.elapsed();

    std::printf("add_ms=%lld\nshow_ms=%lld\ntest_ms=%lld\nscroll_ms=%lld\nheap_kib=%ld\nitems=%d\n", addMs, showMs,
                testMs, scrollMs, HeapKib() - heapWindow, window.CurrentList().Count());
    window.close();
    return 0;
}
