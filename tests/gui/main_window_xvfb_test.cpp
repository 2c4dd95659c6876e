#include "cli/SampleSiteServer.h"
#include "model/TQLTask.h"
#include "reports/Browse.h"
#include "shell/ShellHooks.h"
#include "shell/TFormBrowser.h"
#include "shell/TFormQuarlo.h"
#include "shell/TFormStatus.h"
#include "shell/ToolPanel.h"
#include "support/GuiFixture.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace quarlo;
using namespace quarlo::test;
using quarlo::shell::TFormQuarlo;

namespace {

std::int64_t pagesSaved(TQLTask* task) {
    if (task == nullptr)
        return 0;
    return taskCounters(*task).PagesSaved;
}

// The window as the X server shows it: the web engine's content included, which a widget
// grab would leave blank.
bool saveScreenshot(TFormQuarlo& window, const QString& name) {
    QTest::qWait(300);
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    return !shot.isNull() && shot.save(screenshotPath(name));
}

QVariant evaluate(QWebEngineView* view, const QString& script) {
    QVariant value;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& result) {
        value = result;
        done = true;
    });
    waitUntil([&] { return done; }, 10000);
    return value;
}

QString pageTitle(QWebEngineView* view) {
    return evaluate(view, QStringLiteral("document.title")).toString();
}

// What the details page shows in its row of the name, as rendered.
QString detailsCell(QWebEngineView* view, const QString& name) {
    return evaluate(view, QStringLiteral("(function () {"
                                         "  for (const row of document.querySelectorAll('tr')) {"
                                         "    const th = row.querySelector('th');"
                                         "    if (th && th.textContent === '%1')"
                                         "      return row.querySelector('td').textContent;"
                                         "  }"
                                         "  return '';"
                                         "})()")
                              .arg(name))
        .toString();
}

QString statusLine(TFormQuarlo& window) {
    return window.statusWindow()->findChild<QLabel*>(QStringLiteral("lblStatus"))->text();
}

} // namespace

class MainWindowScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void aFirstStartARunAndTheDetailsPageThatFollowsIt();
};

void MainWindowScreenshotTest::aFirstStartARunAndTheDetailsPageThatFollowsIt() {
    cli::SampleSiteServer site(QUARLO_SOURCE_DATA "/sample-site");
    QVERIFY(site.start());
    ShellHome home;
    PromptRecorder prompts;
    OpenRecorder opened;
    saveQuickProfile(home.app());

    // A first start takes most of the screen, centred, with the home page up.
    TFormQuarlo window(home.engine());
    QVERIFY(showMainWindow(window));
    const QRect screen = window.screen()->availableGeometry();
    QCOMPARE(window.size(), QSize(screen.width() * 4 / 5, screen.height() * 4 / 5));
    QWebEngineView* view = window.browser()->view();
    QVERIFY(waitUntil([&] { return pageTitle(view) == "Quarlo Home"; }));
    QVERIFY(waitUntil([&] { return !window.browser()->isBusy(); }, 5000));
    // The program's own start page is no address the user typed.
    QVERIFY2(window.toolPanel()->cmbURL->currentText().isEmpty(),
             qPrintable(window.toolPanel()->cmbURL->currentText()));
    QVERIFY(saveScreenshot(window, QStringLiteral("first_start_1400x900.png")));

    // A run on a smaller window with every bottom view open.
    window.setGeometry(20, 20, 1024, 700);
    window.toggleConnections();
    window.toggleExplore();
    window.toggleZipProperties();
    const QString taskFile = goWithQuickProfile(window, site.rootUrl() + "index.html");
    QVERIFY(waitUntil([&] { return pagesSaved(home.app().currentTask()) >= 3; }));
    window.explore(taskFile);
    home.engine().hooks().flush();
    // The details page follows the run (the run paces itself, so it is still going when a
    // loaded machine takes several seconds to render the page).
    QVERIFY(waitUntil([&] { return detailsCell(view, "Status") == "Downloading..."; }, 10000));
    QVERIFY(saveScreenshot(window, QStringLiteral("during_run_1024x700.png")));

    home.app().setDispatchPause(0);
    QVERIFY(waitUntil(
        [&] { return taskStatus(home.app().currentTask()) == TaskStatus::TaskComplete; }, 60000));
    // The end of the run refreshes the page at once; how soon the browser shows it depends on
    // the machine (1.7 s here when idle, a little over 2 s under a parallel test run),
    // so the bound only tells a page that follows the run from one that stays stale.
    QElapsedTimer sinceEnd;
    sinceEnd.start();
    QVERIFY(waitUntil([&] { return detailsCell(view, "Status") == "Task Complete"; }, 10000));
    qInfo("details page showed the end of the run after %lld ms", sinceEnd.elapsed());
    TQLTask& task = *home.app().currentTask();
    const TaskCounters done = taskCounters(task);
    QCOMPARE(detailsCell(view, "Pages"),
             QStringLiteral("%1/%2").arg(done.PagesSaved).arg(done.PagesFound));
    QCOMPARE(detailsCell(view, "Title"), QStringLiteral("Bluewater Rowing Club"));
    // The end message stays on the status line through the page's reload and a link hovered
    // and left again.
    const QString ended =
        QStringLiteral("Download completed (%1)").arg(QString::fromStdString(task.taskName()));
    QVERIFY2(waitUntil([&] { return statusLine(window) == ended; }, 2000),
             qPrintable(statusLine(window)));
    const QString link = QString::fromStdString(site.rootUrl() + "index.html");
    emit view->page()->linkHovered(link);
    QCOMPARE(statusLine(window), link);
    emit view->page()->linkHovered(QString());
    QCOMPARE(statusLine(window), ended);

    // Read further down, the page keeps its place when it follows a change.
    // A refresh the run's end still sends may replace the page meanwhile: then it is read
    // down again.
    int scrolled = 0;
    QVERIFY(waitUntil(
        [&] {
            if (window.browser()->isBusy())
                return false;
            scrolled =
                evaluate(view, QStringLiteral("window.scrollTo(0, 120); window.scrollY")).toInt();
            return scrolled > 0 && !window.browser()->isBusy();
        },
        10000));
    {
        std::lock_guard lock(task.mutex());
        task.setSchedule("Daily at 10:00:00");
    }
    QVERIFY(waitUntil([&] { return detailsCell(view, "Schedule") == "Daily at 10:00:00"; }, 5000));
    QVERIFY(waitUntil(
        [&] { return evaluate(view, QStringLiteral("window.scrollY")).toInt() == scrolled; },
        10000)); // the reload and the restored place can take seconds on a loaded machine
    QCOMPARE(statusLine(window), ended);

    // A refresh whose page began to load again meanwhile waits for that load rather than
    // cutting it short: the end of the load cut short was taken for the refresh's own, and the
    // refresh's then said "Done.". When the page's position comes back before the other load
    // has begun, the refresh's load takes its place and only one load ends.
    QSignalSpy loads(view, &QWebEngineView::loadFinished);
    window.refreshInBrowser(window.browserLocation());
    window.showInBrowser(window.browserLocation(), true);
    QVERIFY(waitUntil([&] { return loads.count() >= 1 && !window.browser()->isBusy(); }, 10000));
    waitUntil([&] { return loads.count() >= 2; }, 3000);
    QVERIFY(waitUntil([&] { return !window.browser()->isBusy(); }, 10000));
    QCOMPARE(statusLine(window), ended);
    QVERIFY(saveScreenshot(window, QStringLiteral("after_run_1024x700.png")));

    // The mirrored start page opens in the browser.
    auto start = browseTarget(home.app(), *home.app().currentTask());
    QVERIFY2(start.ok(), start.message().c_str());
    window.showInBrowser(QString::fromStdString(*start));
    QVERIFY(waitUntil([&] { return pageTitle(view) == "Bluewater Rowing Club"; }));
    QVERIFY(opened.opened().isEmpty());
    QVERIFY(prompts.prompts().empty());
}

QTEST_MAIN(MainWindowScreenshotTest)
#include "main_window_xvfb_test.moc"
