// The real main window (WindowFixture.h): its start-up, Browse, the drop-down, Make, Restore,
// Launch and the error box.

#include "ui/qt/Unit1.h"
#include "FakeHoldClock.h"
#include "SteamHome.h"
#include "TestFiles.h"
#include "WindowFixture.h"
#include "WineHome.h"
#include "installer/MissionRecord.h"
#include "installer/State.h"
#include "installer/platform/Faults.h"
#include "ui/common/FullBarHold.h"
#include "ui/qt/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using installer::MissionPatchOffset;
using installer::TMissionRecord;

// Not in file order by name, with one capital, so order and case both show.
constexpr const char* kList =
    "kashyyyk#coruscant#mos eisley#dagobah#Mustafar#jabba's palace#geonosis#mygeeto#";
// The list text above cut at each "#". The closing "#" ends the last entry and does not begin an
// empty ninth one. Later tests rely on the positions: 0 is kashyyyk, 2 mos eisley, 3 dagobah, 4
// Mustafar and 5 jabba's palace.
const std::vector<QString> kEntries = {"kashyyyk", "coruscant",      "mos eisley", "dagobah",
                                       "Mustafar", "jabba's palace", "geonosis",   "mygeeto"};

using tamarvell::test::ReadBytes;
using tamarvell::test::WriteBytes;

// The values a progress bar took, in order, from its valueChanged spy.
std::vector<int> ValuesSeen(const QSignalSpy& values) {
    // A spy keeps one argument list for each emission, and the new value is its first argument. Qt
    // emits valueChanged only when the value differs, so a run from an idle bar reads 50, 100, 0
    // with no leading 0.
    std::vector<int> seen;
    for (const QList<QVariant>& signal : values)
        seen.push_back(signal.at(0).toInt());
    return seen;
}

// The record for an entry's first letters, such as "kas" for kashyyyk, as a string so that it can
// be spliced into a file's expected bytes with std::string::replace. The result is dereferenced
// unchecked, so the prefix must be one that has a record.
std::string RecordBytes(const char* prefix) {
    const auto record = installer::RecordForEntry(prefix);
    return std::string(record->bytes.begin(), record->bytes.end());
}

// A file or folder taken away, and the error box text that follows.
struct RemovedPath {
    const char* label;
    // Either a file or a folder: the tests pass it to remove_all, which takes both.
    fs::path remove;
    QString text;
};

// An error box's message: the error's own line, then whose file it is and what to do.
QString Box(const std::string& own, const std::string& whose, const std::string& todo) {
    // The tests compare the whole text, so the blank line after the error's own line and the
    // single line break before the advice are part of what is checked.
    return QString::fromStdString(own + "\n\n" + whose + "\n" + todo);
}
// Joined by hand because streaming a path puts a backslash before each quote or backslash in it,
// which the boxes' texts do not do.
std::string Quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

// The window with the demo-like list; the fixture's home has no launcher unless a test gives
// it one.
class Unit1 : public tamarvell::test::WindowFixture {
  protected:
    // The list has to be on disk before Open, since the window reads it while starting. A test
    // that needs another list overwrites this one first, and one that needs none removes it.
    void SetUp() override {
        WindowFixture::SetUp();
        WriteList(kList);
    }
};

// The caption of every error box: the test program's own name, as the application title.
const QString kTitle = "Tamarvellqttests";

// Checks the state that the later tests start from: the four controls that need a chosen game are
// disabled, nothing is selected and the prompt is in the path box.
TEST_F(Unit1, StartsWithOnlyBrowseThePathBoxAndTheBarsEnabled) {
    Open();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->windowTitle(), "Tamarvell");
    EXPECT_EQ(form->size(), QSize(Scaled(501), Scaled(213)));
    // Equal minimum and maximum sizes are how a Qt window is fixed in size.
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "the window can be resized";
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    // The window is centred in the virtual desktop, which spans all the screens, not in its own
    // screen. A width of 1024 and a window of 501 give x = (1024 - 501) / 2 = 261, and the max
    // keeps a window larger than the desktop from starting at a negative position.
    const QRect desktop = form->screen()->virtualGeometry();
    EXPECT_EQ(form->pos(), QPoint(std::max(0, (desktop.width() - form->width()) / 2),
                                  std::max(0, (desktop.height() - form->height()) / 2)));

    struct Row {
        const char* name;
        QRect rect;
        // Compared for the push buttons and the path box alone; the label, the drop-down and the
        // bars carry an empty string that is not looked at.
        QString caption;
        bool enabled;
    };
    // Positions are in unscaled design units. ScaledRect turns them into the pixels expected on
    // this screen, as Scaled does for the window's size.
    const Row rows[] = {
        {"I", ScaledRect(8, 8, 489, 41), "", true},
        {"B1", ScaledRect(200, 104, 193, 25), "Make", false},
        {"new", ScaledRect(8, 64, 401, 25), "Path to BattlefrontII.exe", true},
        {"Button1", ScaledRect(416, 64, 81, 25), "Browse", true},
        {"L", ScaledRect(8, 136, 489, 41), "Launch SWBattlefront2", false},
        {"C1", ScaledRect(8, 104, 185, 21), "", false},
        {"Button2", ScaledRect(8, 184, 385, 25), "Restore default \"mission.lvl\" file", false},
        {"PB", ScaledRect(400, 104, 97, 25), "", true},
        {"PB1", ScaledRect(400, 184, 97, 25), "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Controls are looked up by object name, so these short names are part of what the tests
        // depend on. A failed lookup ends the test here, before the pointer is used.
        QWidget* control = Control<QWidget>(row.name);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->geometry(), row.rect);
        EXPECT_TRUE(form->rect().contains(control->geometry()));
        EXPECT_EQ(control->isEnabled(), row.enabled);
        // The cast gives null for a control of another kind, so one loop can serve rows of
        // different classes.
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            EXPECT_EQ(button->text(), row.caption);
        }
        if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
            EXPECT_EQ(box->toPlainText(), row.caption);
        }
    }

    auto* path = Control<QPlainTextEdit>("new");
    EXPECT_TRUE(path->isReadOnly());
    EXPECT_EQ(path->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(path->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(path->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // One whole line shows; the rest of a long path wraps out of sight.
    const int line = QFontMetrics(path->font()).height();
    // The visible height must hold one line but not two: with a font 15 pixels high, anything from
    // 15 to 29 passes.
    EXPECT_GE(path->viewport()->height(), line);
    EXPECT_LT(path->viewport()->height(), 2 * line);

    auto* maps = Control<QComboBox>("C1");
    EXPECT_TRUE(maps->isEditable());
    // By default Qt selects the first item added to an empty drop-down, so having no selection
    // beside a filled list is a state that has to be brought about, not one that comes for free.
    EXPECT_EQ(maps->currentIndex(), -1);
    EXPECT_EQ(Field(), "");
    // The count is asserted first because the loop below indexes kEntries with the drop-down's own
    // count.
    ASSERT_EQ(maps->count(), static_cast<int>(kEntries.size()));
    for (int i = 0; i < maps->count(); ++i)
        EXPECT_EQ(maps->itemText(i), kEntries[static_cast<std::size_t>(i)]);

    for (const char* name : {"PB", "PB1"}) {
        auto* bar = Control<QProgressBar>(name);
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 100);
        EXPECT_EQ(bar->value(), 0);
    }
    // The picture keeps its 489 by 41 pixels even where the label around it is scaled. A picture
    // that failed to load has size 0 by 0 and fails the same check.
    const QPixmap banner = Control<QLabel>("I")->pixmap();
    EXPECT_EQ(banner.size(), QSize(489, 41)) << "the banner is missing or scaled";

    // Tab order of the focusable controls, and focus in the path box.
    std::vector<QString> order;
    // The focus chain is a ring, so a walk from Make comes back to Make and the loop ends. The
    // do-while form is needed because the start is also the stopping point.
    QWidget* at = Control<QWidget>("B1");
    do {
        // The chain also passes through widgets inside the controls, such as the drop-down's own
        // line edit. Asking for a name and for the window as parent leaves just the controls that
        // the window placed itself.
        if ((at->focusPolicy() & Qt::TabFocus) && !at->objectName().isEmpty() &&
            at->parentWidget() == form.get())
            order.push_back(at->objectName());
        at = at->nextInFocusChain();
    } while (at != Control<QWidget>("B1"));
    EXPECT_EQ(order, (std::vector<QString>{"B1", "new", "Button1", "L", "C1", "Button2"}));
    for (const char* name : {"I", "PB", "PB1"})
        EXPECT_EQ(Control<QWidget>(name)->focusPolicy(), Qt::NoFocus) << name;
    EXPECT_EQ(form->focusWidget(), path);

    // The home folder is the folder the program was started in, and it is taken before any game is
    // chosen.
    EXPECT_EQ(installer::State().HomeDir, fs::current_path().string());
    EXPECT_FALSE(installer::State().GameChosen);
}

// What a control holds when it is first drawn.
class FirstDrawing : public QObject {
  public:
    // Watches a widget from outside: the filter sees the widget's events before the widget does,
    // so what is read belongs to the moment before the first pixels are drawn.
    FirstDrawing(QWidget* surface, std::function<QString()> read) : read_(std::move(read)) {
        surface->installEventFilter(this);
    }
    // Empty until the first paint event arrives, which is also what the test waits on.
    std::optional<QString> text;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Later paint events leave the text alone, so a prompt filled in after the first drawing
        // would not hide an empty first one.
        if (event->type() == QEvent::Paint && !text)
            text = read_();
        // False lets the event go on to the widget, so watching does not stop it from being drawn.
        return false;
    }

  private:
    // Called from inside the event filter, so whatever it captures must live as long as the
    // watched widget can still be painted.
    std::function<QString()> read_;
};

TEST_F(Unit1, TheFirstDrawingShowsThePrompt) {
    // The window is built here and not through Open, because the filter must be in place before
    // the window is shown.
    form = std::make_unique<TForm1>();
    auto* path = Control<QPlainTextEdit>("new");
    // A scroll area paints its content on its viewport, so the filter goes there; the text itself
    // is read from the edit around it.
    const FirstDrawing drawn(path->viewport(), [path] { return path->toPlainText(); });
    form->show();
    // Waits for the drawing itself; the bound only keeps a window that is never drawn from
    // hanging the run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.text.has_value(); }, 120'000)) << "never drawn";
    EXPECT_EQ(*drawn.text, "Path to BattlefrontII.exe");
}

TEST_F(Unit1, ActivationResetRunsOnceAtTheStart) {
    Open();
    Browse(game());
    const std::string levelDir = installer::State().LevelDir;
    // Moves the process to another folder, so that a second run of the start-up reset would show
    // as a changed HomeDir. Without this step both runs would give the same value.
    fs::current_path(game().parent_path());

    // Shown and activated again, as after a dialog or another program.
    form->hide();
    form->show();
    // Sent straight to the window, so it gets the event whether or not the window system grants
    // the activation asked for below.
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(form.get(), &activation);
    form->activateWindow();
    QApplication::processEvents();

    EXPECT_EQ(installer::State().HomeDir, root.string());
    EXPECT_EQ(installer::State().LevelDir, levelDir);
    EXPECT_EQ(Control<QPlainTextEdit>("new")->toPlainText(),
              QString::fromStdString(game().string()));
}

TEST_F(Unit1, CancelledBrowseChangesNothing) {
    Open();
    // No answer has been queued for the dialog, which stands for the user cancelling it. The
    // request is still recorded, so what the dialog was opened with can be checked.
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filter, "Battlefront2ExecuteFile (BattlefrontII.exe)");
    EXPECT_EQ(requests[0].initialDir, QString::fromStdString(root.string()));
    EXPECT_EQ(requests[0].fileName, "");
    EXPECT_TRUE(requests[0].places.isEmpty()) << "places without Steam";
    // The checks cover each thing that a confirmed choice changes: the state, the path box, the
    // selection and the four enabled controls.
    EXPECT_FALSE(installer::State().GameChosen);
    EXPECT_EQ(Control<QPlainTextEdit>("new")->toPlainText(), "Path to BattlefrontII.exe");
    EXPECT_EQ(Control<QComboBox>("C1")->currentIndex(), -1);
    for (const char* name : {"B1", "L", "C1", "Button2"})
        EXPECT_FALSE(Control<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Unit1, ConfirmedBrowseShowsThePathSelectsTheFirstMapAndEnablesAll) {
    Open();
    Browse(game());

    EXPECT_EQ(Control<QPlainTextEdit>("new")->toPlainText(),
              QString::fromStdString(game().string()));
    EXPECT_TRUE(installer::State().GameChosen);
    // The stored folder mixes separators: the game's folder, one forward slash, then a tail with
    // backslashes. Files still land in data/_lvl_pc on disk, as the Make tests show, so this text
    // must not be taken for a plain path of this system.
    EXPECT_EQ(installer::State().LevelDir, (root / "game").string() + "/data\\_lvl_pc\\");
    auto* maps = Control<QComboBox>("C1");
    EXPECT_EQ(maps->currentIndex(), 0);
    EXPECT_EQ(Field(), "kashyyyk");
    for (const char* name : {"B1", "L", "C1", "Button2", "new", "Button1"})
        EXPECT_TRUE(Control<QWidget>(name)->isEnabled()) << name;

    // A second Browse starts from the first choice and replaces it.
    maps->setCurrentIndex(3);
    const fs::path other = root / "other" / "BattlefrontII.exe";
    Browse(other);
    ASSERT_EQ(requests.size(), 2u);
    // The second dialog is offered the complete path of the first choice, not just its file name.
    EXPECT_EQ(requests[1].fileName, QString::fromStdString(game().string()));
    EXPECT_EQ(installer::State().LevelDir, (root / "other").string() + "/data\\_lvl_pc\\");
    EXPECT_EQ(maps->currentIndex(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Unit1, BrowseWithAnEmptyListEnablesButSelectsNothing) {
    // Replaces the list from SetUp with an empty file, which is a valid list of no entries and not
    // an error. The controls are enabled by the choice of a game, not by there being a map to
    // select.
    WriteBytes(root / "data" / "list.bft", "");
    Open();
    Browse(game());
    auto* maps = Control<QComboBox>("C1");
    EXPECT_TRUE(maps->isEnabled());
    EXPECT_EQ(maps->currentIndex(), -1);
    EXPECT_EQ(Field(), "");
    EXPECT_TRUE(Control<QPushButton>("B1")->isEnabled());
}

TEST_F(Unit1, BrowseOffersTheSteamCopiesAsPlacesAndStartsOnTheFirstUntilAFileIsChosen) {
    const tamarvell::test::SteamHome steam(root / "disks");
    UseHome(steam.home);
    QList<QUrl> places;
    // The places are the games' own folders in the order the Steam set-up lists them; the dialog's
    // starting folder below is GameData inside the first of these.
    for (const tamarvell::test::FoundGame& found : steam.games)
        places.push_back(QUrl::fromLocalFile(QString::fromStdString(found.folder.string())));
    Open();
    // Cancelled, then confirmed: until then each Browse opens in the first copy's GameData with
    // its executable in the file-name box, so that pressing Open chooses it.
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    Browse(game());

    ASSERT_EQ(requests.size(), 2u);
    // Both requests were made before a file had been chosen, the second because the first was
    // cancelled, so they must be alike.
    for (const ui::qt::OpenDialogRequest& request : requests) {
        EXPECT_EQ(request.places, places);
        EXPECT_EQ(request.filter, "Battlefront2ExecuteFile (BattlefrontII.exe)");
        EXPECT_EQ(request.initialDir,
                  QString::fromStdString((steam.games[0].folder / "GameData").string()));
        EXPECT_EQ(request.fileName, "BattlefrontII.exe");
    }
    EXPECT_TRUE(boxes.empty());

    // Once a file is chosen the dialog starts as it always did, in HomeDir with the previous
    // path; a game installed meanwhile is among the places at the next Browse.
    const fs::path added = tamarvell::test::AddSteamGame(steam.disk, "ZZ New");
    // The new game is expected as the third place, ahead of whatever stood there. Its path is made
    // canonical because the places are expected with links resolved. The lookup has to run again
    // at each Browse for it to appear at all.
    places.insert(2, QUrl::fromLocalFile(QString::fromStdString(fs::canonical(added).string())));
    Browse(game());
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].places, places);
    // From here on the start is HomeDir and the previous path, although Steam copies are still
    // offered as places.
    EXPECT_EQ(requests[2].initialDir, QString::fromStdString(root.string()));
    EXPECT_EQ(requests[2].fileName, QString::fromStdString(game().string()));
}

TEST_F(Unit1, BrowseOffersEveryLaunchersCopiesAfterSteamsAsPlaces) {
    const tamarvell::test::SteamHome steam(root / "disks");
    const tamarvell::test::WineHome wine(root / "disks");
    // Without the native Heroic's files (they lie in XDG_CONFIG_HOME): its GOG copy is the
    // Flatpak Lutris', and the prefix it names is not looked in.
    UseHome(wine.home, wine.dataHome.string(), wine.winePrefix.string());
    QList<QUrl> places;
    for (const tamarvell::test::FoundGame& found : steam.games)
        places.push_back(QUrl::fromLocalFile(QString::fromStdString(found.folder.string())));
    // The order in which the copies are expected, not the order in which the set-up holds them:
    // copy 0 comes fourth, after 2, 3 and 4, and copy 1 is not offered.
    for (const std::size_t copy : {2u, 3u, 4u, 0u, 5u, 6u, 7u})
        places.push_back(
            QUrl::fromLocalFile(QString::fromStdString(wine.copies[copy].folder.string())));
    Open();
    Browse(game());

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].places, places);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Unit1, MakeAndLaunchUseTheChosenFileThatThePathBoxShowsUnderAnotherName) {
    // The path box shows a no-break space as a plain one; the game beside has that name.
    const fs::path chosen = root / "SW\u00a0BF2" / "BattlefrontII.exe";
    const fs::path beside = root / "SW BF2" / "BattlefrontII.exe";
    const fs::path record = root / "started";
    // Both folders get a working program and a level folder, so an action on the wrong one would
    // succeed there and be seen, rather than fail for want of a file.
    for (const fs::path& exe : {chosen, beside}) {
        // The script writes the name it was started under. It writes to a temporary name and then
        // renames it, so once the awaited file exists its content is complete.
        WriteBytes(exe, "#!/bin/sh\nprintf '%s\\n' \"$0\" > '" + record.string() + ".tmp' && mv '" +
                            record.string() + ".tmp' '" + record.string() + "'\n");
        fs::permissions(exe, fs::perms::owner_all);
        fs::create_directories(exe.parent_path() / "data" / "_lvl_pc");
    }
    Open();
    Browse(chosen);
    QTest::mouseClick(Control<QPushButton>("B1"), Qt::LeftButton);

    // Browse selects the first entry, kashyyyk, so Make is expected to put the "kas" record into
    // the template at MissionPatchOffset. The bytes before and after the record stay the
    // template's.
    std::string expected = templateBytes;
    expected.replace(MissionPatchOffset, TMissionRecord::kSize, RecordBytes("kas"));
    EXPECT_EQ(ReadBytes(chosen.parent_path() / "data" / "_lvl_pc" / "mission.lvl"), expected);
    EXPECT_FALSE(fs::exists(beside.parent_path() / "data" / "_lvl_pc" / "mission.lvl"));
    EXPECT_TRUE(boxes.empty());

    QTest::mouseClick(Control<QPushButton>("L"), Qt::LeftButton);
    // The click returns without waiting for the started program, so its file is polled for: at
    // most 1000 waits of 10 ms, about ten seconds in all.
    for (int i = 0; i < 1000 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(record)) << "the game was not started";
    EXPECT_EQ(ReadBytes(record), chosen.string() + "\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Unit1, AChosenNameThatIsNotUtf8IsRefusedAndChangesNothing) {
    // Qt's dialog hands a Latin-1 name over as U+FFFD, which is also the name of the folder
    // beside it: neither may be taken for the other.
    const std::string latin1 = root.string() + "/SW\xe9" + "BF2/BattlefrontII.exe";
    const fs::path lookalike = root / "SW\ufffdBF2" / "BattlefrontII.exe";
    for (const fs::path& exe : {fs::path(latin1), lookalike}) {
        WriteBytes(exe, "MZ stand-in");
        fs::create_directories(exe.parent_path() / "data" / "_lvl_pc");
    }
    const QString asQtGivesIt = QFile::decodeName(QByteArray::fromStdString(latin1));
    // Makes sure that the two different folders on disk really do give the same QString. Without
    // this the test would prove nothing about telling them apart.
    ASSERT_EQ(asQtGivesIt, QString::fromStdString(lookalike.string()));
    const QString refusal = "Tamarvell cannot use \"" + asQtGivesIt +
                            "\": a name in it is not UTF-8 text, which the open dialog cannot "
                            "pass on unchanged.";
    Open();

    // Queued as the QString the dialog would hand over, since the loss has already happened by the
    // time the window gets the name.
    answers.push_back(asQtGivesIt);
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].content.text, refusal);
    EXPECT_FALSE(installer::State().GameChosen);
    EXPECT_EQ(Control<QPlainTextEdit>("new")->toPlainText(), "Path to BattlefrontII.exe");
    EXPECT_EQ(Control<QComboBox>("C1")->currentIndex(), -1);
    for (const char* name : {"B1", "L", "C1", "Button2"})
        EXPECT_FALSE(Control<QWidget>(name)->isEnabled()) << name;

    // After a good choice, a refused one leaves it as it was.
    Browse(game());
    // An entry other than the first, so that a refused choice which still reset the drop-down
    // would show as 0 in place of 2.
    Control<QComboBox>("C1")->setCurrentIndex(2);
    const std::string levelDir = installer::State().LevelDir;
    answers.push_back(asQtGivesIt);
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].content.text, refusal);
    EXPECT_EQ(installer::State().LevelDir, levelDir);
    EXPECT_EQ(Control<QPlainTextEdit>("new")->toPlainText(),
              QString::fromStdString(game().string()));
    EXPECT_EQ(Control<QComboBox>("C1")->currentIndex(), 2);
    // A cancelled Browse, used to look inside: its request carries the file name the window still
    // remembers, which must be the good choice and not the refused one.
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    EXPECT_EQ(requests.back().fileName, QString::fromStdString(game().string()));

    // Make must still work for the good choice and write into neither refused folder. The box
    // count stays at the two refusals.
    QTest::mouseClick(Control<QPushButton>("B1"), Qt::LeftButton);
    EXPECT_TRUE(fs::exists(gameFile()));
    for (const fs::path& exe : {fs::path(latin1), lookalike})
        EXPECT_FALSE(fs::exists(exe.parent_path() / "data" / "_lvl_pc" / "mission.lvl"));
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(Unit1, AChosenPathWithABackslashIsRefusedAndChangesNothing) {
    // On this system a backslash is an ordinary character in a name, so this is one folder called
    // SW\BF2. LevelDir uses backslashes as separators, so such a name could not be told from two
    // folders there.
    const fs::path chosen = root / "SW\\BF2" / "BattlefrontII.exe";
    WriteBytes(chosen, "MZ stand-in");
    fs::create_directories(chosen.parent_path() / "data" / "_lvl_pc");
    const QString refusal = "The path \"" + QString::fromStdString(chosen.string()) +
                            "\" holds a backslash in a name, which no folder of the game holds; "
                            "choose a BattlefrontII.exe whose path has none.";
    Open();
    auto* maps = Control<QComboBox>("C1");

    // Before any choice, and after a good one with another map selected.
    const struct {
        const char* label;
        bool chosenBefore;
    } cases[] = {{"first choice", false}, {"after a choice", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.chosenBefore) {
            Browse(game());
            maps->setCurrentIndex(2);
        }
        // What the window shows is taken before the refused choice and compared after it, so one
        // set of checks serves both cases: the untouched prompt and a working selection.
        const QString pathBox = Control<QPlainTextEdit>("new")->toPlainText();
        const int selected = maps->currentIndex();
        const std::string levelDir = installer::State().LevelDir;
        // The window stays open from one case to the next, so boxes of the previous case are
        // dropped before counting.
        boxes.clear();

        Browse(chosen);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].content.text, refusal);
        EXPECT_EQ(installer::State().GameChosen, c.chosenBefore);
        EXPECT_EQ(installer::State().LevelDir, levelDir);
        EXPECT_EQ(Control<QPlainTextEdit>("new")->toPlainText(), pathBox);
        EXPECT_EQ(maps->currentIndex(), selected);
        for (const char* name : {"B1", "L", "C1", "Button2"})
            EXPECT_EQ(Control<QWidget>(name)->isEnabled(), c.chosenBefore) << name;
        for (const char* name : {"new", "Button1"})
            EXPECT_TRUE(Control<QWidget>(name)->isEnabled()) << name;
    }
}

TEST_F(Unit1, AFolderWithABackslashStillShowsThePromptBesideTheError) {
    const fs::path folder = root / "Tamar\\vell";
    WriteBytes(folder / "data" / "list.bft", kList);
    // The working folder becomes Tamarvell's own folder at start-up, so it has to be changed
    // before Open.
    fs::current_path(folder);
    Open();

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].content.text,
              "Tamarvell's folder \"" + QString::fromStdString(folder.string()) +
                  "\" holds a backslash in a name, which Tamarvell cannot use on this system; "
                  "start Tamarvell from a folder without one.");
    EXPECT_EQ(Control<QPlainTextEdit>("new")->toPlainText(), "Path to BattlefrontII.exe");
    // The refused folder is not kept, and HomeDir stays empty. The prompt is still set, so a
    // failure in taking the folder must not skip that part of the start-up.
    EXPECT_EQ(installer::State().HomeDir, "");
    EXPECT_TRUE(Control<QWidget>("Button1")->isEnabled());
    for (const char* name : {"B1", "L", "C1", "Button2"})
        EXPECT_FALSE(Control<QWidget>(name)->isEnabled()) << name;
}

// One step of typing into the map drop-down and what it shows afterwards.
enum class Send { Press, Release, Click };

// Press and release are separate steps because the drop-down behaves differently on each: a press
// may leave no entry selected, and the release that follows selects one again if the list has any.
struct KeyStep {
    Qt::Key key;
    char text; // 0: a key without a character
    Send send;
    // The index expected after the step, with -1 for no selection.
    int selected;
    QString field;
    std::optional<QString> highlighted; // none: not checked
};

struct GuardCase {
    // Also used as the test's name, so it may hold only letters, digits and underscores and must
    // be unique in the table.
    const char* label;
    const char* list;
    std::vector<KeyStep> steps;
};

// GoogleTest finds this by argument lookup and prints the label; otherwise it would show the raw
// bytes of the case.
void PrintTo(const GuardCase& c, std::ostream* out) {
    *out << c.label;
}

// Joins the window fixture to the table, so a case gets a newly set-up home and window and the
// steps of one cannot affect another.
class DropDownTest : public Unit1, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(DropDownTest, KeepsAnEntrySelectedAndShown) {
    const GuardCase& c = GetParam();
    WriteBytes(root / "data" / "list.bft", c.list);
    Open();
    Browse(game());
    auto* maps = Control<QComboBox>("C1");
    maps->setFocus();
    // The steps begin with the whole field highlighted, so the first typed letter replaces the
    // entry's text rather than being added to it.
    maps->lineEdit()->selectAll();

    int step = 0;
    for (const KeyStep& s : c.steps) {
        SCOPED_TRACE("step " + std::to_string(++step));
        // An event for Home, Delete or an arrow carries no text; passing the zero on as a
        // character would make it look typed.
        const QString text = s.text ? QString(QChar(s.text)) : QString();
        // A click goes through both branches, a press or a release through one. After a click the
        // checks therefore see just the state following the release.
        if (s.send != Send::Release) {
            QKeyEvent press(QEvent::KeyPress, s.key, Qt::NoModifier, text);
            // sendEvent delivers at once and returns when the event has been handled, so the
            // checks below need no waiting. The events go to the drop-down itself, not to its line
            // edit.
            QApplication::sendEvent(maps, &press);
        }
        if (s.send != Send::Press) {
            QKeyEvent release(QEvent::KeyRelease, s.key, Qt::NoModifier, text);
            QApplication::sendEvent(maps, &release);
        }
        EXPECT_EQ(maps->currentIndex(), s.selected);
        EXPECT_EQ(Field(), s.field);
        if (s.highlighted) {
            EXPECT_EQ(maps->lineEdit()->selectedText(), *s.highlighted);
        }
    }
    EXPECT_TRUE(boxes.empty());
}

constexpr Send kPress = Send::Press;
constexpr Send kRelease = Send::Release;
constexpr Send kClick = Send::Click;

// In FirstLetter, "m" replaces the highlighted kashyyyk and finds mos eisley at 2 before Mustafar
// at 4, leaving "os eisley" highlighted. "u" replaces that part, so "mu" finds Mustafar and leaves
// "stafar". "G" makes "MuG", which begins no entry, so nothing is selected until the release puts
// back entry 0. The first two letters come from the entry, hence the capital M.
INSTANTIATE_TEST_SUITE_P(
    Unit1, DropDownTest,
    ::testing::Values(
        // The whole field highlighted: the first letter picks the first entry in list order
        // that begins with it, whatever its case, and highlights the rest; the release keeps it.
        GuardCase{"FirstLetter",
                  kList,
                  {{Qt::Key_M, 'm', kPress, 2, "mos eisley", "os eisley"},
                   {Qt::Key_M, 'm', kRelease, 2, "mos eisley", "os eisley"},
                   {Qt::Key_U, 'u', kClick, 4, "Mustafar", "stafar"},
                   {Qt::Key_G, 'G', kPress, -1, "MuG", ""},
                   {Qt::Key_G, 'G', kRelease, 0, "kashyyyk", std::nullopt}}},
        GuardCase{"CapitalLetter", kList, {{Qt::Key_D, 'D', kClick, 3, "dagobah", "agobah"}}},
        // Typed text that matches nothing leaves no entry selected, as Backspace does; the
        // release selects the first one, whose text replaces it.
        GuardCase{"NoMatch",
                  kList,
                  {{Qt::Key_C, 'c', kClick, 1, "coruscant", "oruscant"},
                   {Qt::Key_X, 'x', kPress, -1, "cx", ""},
                   {Qt::Key_X, 'x', kRelease, 0, "kashyyyk", ""},
                   {Qt::Key_Z, 'z', kPress, -1, "kashyyykz", ""},
                   {Qt::Key_Z, 'z', kRelease, 0, "kashyyyk", ""}}},
        // Delete edits the field as a letter does; the arrows move through the entries, which
        // is no edit.
        GuardCase{"Delete",
                  kList,
                  {{Qt::Key_Home, 0, kClick, 0, "kashyyyk", ""},
                   {Qt::Key_Delete, 0, kPress, -1, "ashyyyk", ""},
                   {Qt::Key_Delete, 0, kRelease, 0, "kashyyyk", ""},
                   {Qt::Key_Down, 0, kClick, 1, "coruscant", std::nullopt}}},
        // Backspace leaves no entry selected; the release selects the first one.
        GuardCase{"Backspace",
                  kList,
                  {{Qt::Key_J, 'j', kClick, 5, "jabba's palace", "abba's palace"},
                   {Qt::Key_Backspace, '\b', kPress, -1, "j", ""},
                   {Qt::Key_Backspace, '\b', kRelease, 0, "kashyyyk", std::nullopt}}},
        GuardCase{"BackspaceWithoutHighlight",
                  kList,
                  {{Qt::Key_End, 0, kClick, 0, "kashyyyk", ""},
                   {Qt::Key_Backspace, '\b', kPress, -1, "kashyyy", ""},
                   {Qt::Key_Backspace, '\b', kRelease, 0, "kashyyyk", std::nullopt}}},
        GuardCase{"ArrowKeys",
                  kList,
                  {{Qt::Key_Down, 0, kClick, 1, "coruscant", std::nullopt},
                   {Qt::Key_Down, 0, kClick, 2, "mos eisley", std::nullopt},
                   {Qt::Key_Up, 0, kClick, 1, "coruscant", std::nullopt}}},
        GuardCase{"EmptyList",
                  "",
                  {{Qt::Key_A, 'a', kPress, -1, "a", ""},
                   {Qt::Key_A, 'a', kRelease, -1, "", ""},
                   {Qt::Key_B, 'b', kClick, -1, "", ""},
                   {Qt::Key_Backspace, '\b', kClick, -1, "", ""},
                   {Qt::Key_Down, 0, kClick, -1, "", ""}}}),
    [](const ::testing::TestParamInfo<GuardCase>& test) { return test.param.label; });

// Any character typed as text takes part, as in the Windows window: a letter beyond ASCII, and
// one of two UTF-16 units, complete the entries they begin.
TEST_F(Unit1, ACharacterBeyondAsciiCompletesTheEntryItBegins) {
    // The entry at 1 holds the accented letter at its end and the entry at 2 begins with it, so a
    // search for the letter anywhere in an entry would stop at 1 and fail.
    WriteList("kashyyyk#cor\xc3\xa9#\xc3\xa9ta#\xf0\x9f\x8e\xae night#");
    Open();
    Browse(game());
    auto* maps = Control<QComboBox>("C1");
    // The capital accented letter does not find the entry with the small one, unlike the plain
    // letters, which match in either case. It begins nothing, so the release falls back to entry 0
    // with no highlight.
    const struct {
        const char* label;
        const char* typed; // UTF-8
        int selected;
        const char* highlighted;
    } cases[] = {
        {"e-acute", "\xc3\xa9", 2, "ta"},
        {"an emoji", "\xf0\x9f\x8e\xae", 3, " night"},
        {"a capital that begins nothing", "\xc3\x89", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        maps->setFocus();
        maps->lineEdit()->selectAll();
        const QString typed = QString::fromUtf8(c.typed);
        // The key code is unknown on purpose: the typed text alone has to decide the match.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(maps, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(maps, &release);
        EXPECT_EQ(maps->currentIndex(), c.selected);
        // The field must show the entry exactly as listed, not the typed character joined to a
        // remainder.
        EXPECT_EQ(Field(), maps->itemText(c.selected));
        EXPECT_EQ(maps->lineEdit()->selectedText(), QString::fromUtf8(c.highlighted));
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Unit1, GuardSelectsTheFirstEntryWhenNoneIsSelected) {
    Open();
    Browse(game());
    auto* maps = Control<QComboBox>("C1");
    // Puts the drop-down into a state without typing: no entry selected and foreign text in the
    // field. Shift edits nothing, so what repairs it is the guard that runs on a key, not the
    // completion.
    maps->setCurrentIndex(-1);
    maps->lineEdit()->setText("typed elsewhere");
    QTest::keyClick(maps, Qt::Key_Shift);
    EXPECT_EQ(maps->currentIndex(), 0);
    EXPECT_EQ(Field(), "kashyyyk");
}

TEST_F(Unit1, MakeInstallsTheSelectedMapAndRunsItsBar) {
    Open();
    Browse(game());
    auto* maps = Control<QComboBox>("C1");
    auto* bar = Control<QProgressBar>("PB");
    QSignalSpy values(bar, &QProgressBar::valueChanged);
    // Watches the other bar too, since Make and Restore each have their own and must leave the
    // other alone.
    QSignalSpy restoreValues(Control<QProgressBar>("PB1"), &QProgressBar::valueChanged);

    // Twice: only the last map's record remains.
    for (const char* prefix : {"jab", "kas"}) {
        SCOPED_TRACE(prefix);
        // "jab" gives entry 5 and "kas" entry 0. The same prefix selects the entry here and its
        // record below, so the two cannot drift apart.
        const int entry = maps->findText(prefix, Qt::MatchStartsWith);
        maps->setCurrentIndex(entry);
        // Drops the values of the previous round, so that each round is compared with one complete
        // run of the bar.
        values.clear();
        QTest::mouseClick(Control<QPushButton>("B1"), Qt::LeftButton);

        // Built from the untouched template in each round. If anything of the first record were
        // left after the second Make, the files would differ from it.
        std::string expected = templateBytes;
        expected.replace(MissionPatchOffset, TMissionRecord::kSize, RecordBytes(prefix));
        // Make changes the template on disk as well as the game's file, and both end up with the
        // same bytes. That is why the second round starts from a template that already holds a
        // record.
        EXPECT_EQ(ReadBytes(templateFile()), expected);
        EXPECT_EQ(ReadBytes(gameFile()), expected);
        EXPECT_EQ(ValuesSeen(values), (std::vector<int>{50, 100, 0}));
    }
    EXPECT_EQ(restoreValues.count(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Unit1, RestorePutsTheDefaultFileBackAndRunsItsBar) {
    // Content that is neither the default nor a template, so the comparison after Restore can
    // succeed only if the file was really replaced.
    WriteBytes(gameFile(), "the game's current mission");
    Open();
    Browse(game());
    QSignalSpy values(Control<QProgressBar>("PB1"), &QProgressBar::valueChanged);
    QSignalSpy makeValues(Control<QProgressBar>("PB"), &QProgressBar::valueChanged);

    QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);

    EXPECT_EQ(ReadBytes(gameFile()), defaultBytes);
    EXPECT_EQ(ValuesSeen(values), (std::vector<int>{50, 100, 0}));
    EXPECT_EQ(makeValues.count(), 0);
    EXPECT_TRUE(boxes.empty());
}

// A player's game, whose own file is shorter than the record's place: Make, Make with another
// map, Restore and Make again all go through, no box shown, and the game's own file is kept
// from the first.
TEST_F(Unit1, MakeAndRestoreAgainAndAgainOnAShortGameFile) {
    WriteBytes(gameFile(), oldGameBytes);
    Open();
    Browse(game());
    auto* maps = Control<QComboBox>("C1");
    // The ending is added to the whole file name, giving mission.lvl.before-tamarvell in the same
    // level folder.
    const fs::path kept = gameFile().string() + ".before-tamarvell";
    // A null prefix stands for Restore. The cast is needed because a bare nullptr has a type of
    // its own, and the list would then have no single element type.
    for (const char* prefix : {"kas", "cor", static_cast<const char*>(nullptr), "kas"}) {
        SCOPED_TRACE(prefix ? prefix : "Restore");
        if (prefix) {
            maps->setCurrentIndex(maps->findText(prefix, Qt::MatchStartsWith));
            QTest::mouseClick(Control<QPushButton>("B1"), Qt::LeftButton);
        } else {
            QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
        }
        // The streamed text is evaluated only when the assertion fails, so reading the first box
        // is valid there although there is normally none.
        ASSERT_TRUE(boxes.empty()) << boxes[0].content.text.toStdString();
        std::string expected = defaultBytes;
        if (prefix) {
            expected = templateBytes;
            expected.replace(MissionPatchOffset, TMissionRecord::kSize, RecordBytes(prefix));
        }
        // Compared inside EXPECT_TRUE, so that a mismatch does not print two binary files.
        EXPECT_TRUE(ReadBytes(gameFile()) == expected);
        // The kept copy must still be the player's first file after each round. A second Make that
        // saved again would put Tamarvell's own output in its place.
        EXPECT_TRUE(ReadBytes(kept) == oldGameBytes);
        // The complete listing also shows that no temporary file is left behind.
        EXPECT_EQ(tamarvell::test::Listing(levelDir()),
                  (std::vector<std::string>{"mission.lvl", "mission.lvl.before-tamarvell"}));
    }
}

// A control's picture on the screen, as the window last put it there.
QImage OnScreen(QWidget* control) {
    // Takes the pixels from the screen and does not ask the control to render itself. Rendering
    // would draw the current value afresh and hide a bar whose new value had not yet reached the
    // screen.
    const QPoint at = control->mapTo(control->window(), QPoint(0, 0));
    return control->screen()
        ->grabWindow(control->window()->winId(), at.x(), at.y(), control->width(),
                     control->height())
        .toImage();
}

// With the hold's clock standing still, each click waits out its whole hold while its bar is on
// the screen full, and the bar is there empty once the click is over.
TEST_F(Unit1, TheFullBarIsOnTheScreenThroughItsWholeHold) {
    Open();
    // A window that is not yet exposed has nothing on the screen to grab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Browse(game());
    auto* make = Control<QProgressBar>("PB");
    auto* restore = Control<QProgressBar>("PB1");
    // Each bar's pictures, empty and full, drawn by the bar itself.
    const auto pictures = [](QProgressBar* bar) {
        const QImage empty = OnScreen(bar);
        bar->setValue(100);
        // setValue merely schedules a redraw for the event loop. repaint draws at once, so the
        // grab that follows shows the new value.
        bar->repaint();
        const QImage full = OnScreen(bar);
        // Puts the bar back to 0, so that the clicks start from the same state in which the empty
        // picture was taken.
        bar->setValue(0);
        bar->repaint();
        return std::make_pair(empty, full);
    };
    const auto [makeEmpty, makeFull] = pictures(make);
    const auto [restoreEmpty, restoreFull] = pictures(restore);
    // If a bar looked the same empty and full, the comparisons below could not tell the two states
    // apart. The pair of Restore's pictures is used in the same way.
    ASSERT_NE(makeEmpty, makeFull);
    // Names what is on the screen at this moment by exact comparison with the stored pictures. A
    // partly filled bar gives "other" and fails both lists below.
    const auto look = [&] {
        const QImage makeNow = OnScreen(make), restoreNow = OnScreen(restore);
        return std::make_pair(makeNow == makeFull    ? "full"
                              : makeNow == makeEmpty ? "empty"
                                                     : "other",
                              restoreNow == restoreFull    ? "full"
                              : restoreNow == restoreEmpty ? "empty"
                                                           : "other");
    };

    tamarvell::test::TFakeHoldClock clock;
    // Puts the fake clock in place of the window's own for this scope. The clock is declared
    // first, so it is destroyed after the scoped object that refers to it.
    const ui::TScopedHoldClock useClock(clock);
    using Sight = std::pair<std::string, std::string>; // Make's bar, Restore's
    std::vector<Sight> duringHolds, afterClicks;
    // Called while a click is waiting out its hold, the one moment when the full bar should be
    // visible. After the click it is too late to look, as the bar is empty again.
    clock.during = [&] { duringHolds.push_back(look()); };
    for (const char* button : {"B1", "Button2"}) {
        QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
        afterClicks.push_back(look());
    }
    EXPECT_TRUE(boxes.empty());
    // Two clicks, two waits, each asked for with the full length of the hold and not split into
    // shorter ones.
    EXPECT_EQ(clock.waits, (std::vector<std::chrono::milliseconds>(2, ui::kFullBarHold)));
    // The first pair was seen during Make and the second during Restore: the clicked bar is full
    // while the other stays empty.
    EXPECT_EQ(duringHolds, (std::vector<Sight>{{"full", "empty"}, {"empty", "full"}}));
    EXPECT_EQ(afterClicks, (std::vector<Sight>(2, {"empty", "empty"})));
}

// On the window's own clock the full bar stays at least its hold, from its 100 to its 0. How
// much longer is printed, not asserted.
TEST_F(Unit1, TheFullBarStaysAtLeastItsHoldOnTheWindowsClock) {
    Open();
    Browse(game());
    std::vector<std::pair<int, std::chrono::steady_clock::time_point>> values;
    // The time is taken inside the signal, at the moment of the change. Measuring around the click
    // would also count the work on the files.
    QObject::connect(Control<QProgressBar>("PB"), &QProgressBar::valueChanged, [&](int value) {
        values.push_back({value, std::chrono::steady_clock::now()});
    });
    QTest::mouseClick(Control<QPushButton>("B1"), Qt::LeftButton);
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[1].first, 100);
    EXPECT_EQ(values[2].first, 0);
    // The values are 50, 100 and 0, so the span from index 1 to index 2 is the time the bar stood
    // full. A steady clock is used because it cannot be set back during the wait.
    const std::chrono::duration<double, std::milli> held = values[2].second - values[1].second;
    EXPECT_GE(held, ui::kFullBarHold);
    std::printf("full bar held %.1f ms for a hold of %lld ms\n", held.count(),
                static_cast<long long>(ui::kFullBarHold.count()));
}

TEST_F(Unit1, MakeWithoutItsTemplateShowsTheErrorAndCarriesOn) {
    const std::string whose =
        "Tamarvell's mission template is missing: " + Quoted(templateFile()) + ".";
    const std::string todo = "Put the mission template that came with your map pack in " +
                             Quoted(root / "data" / "new") + ", and its default mission file in " +
                             Quoted(root / "data" / "old") + ".";
    // The same missing template gives a different first line depending on how much is gone: with
    // just the file missing it is not found, with its folder missing the name itself is invalid.
    // The other two lines stay the same.
    const RemovedPath cases[] = {
        {"missing template", templateFile(), Box("File not found.", whose, todo)},
        {"missing template folder", templateFile().parent_path(),
         Box("Invalid filename.", whose, todo)},
    };
    Open();
    Browse(game());
    auto* bar = Control<QProgressBar>("PB");
    for (const RemovedPath& c : cases) {
        SCOPED_TRACE(c.label);
        boxes.clear();
        fs::remove_all(c.remove);
        // The game's file is removed so that its absence shows that the failed Make wrote nothing,
        // and its presence later shows that the second one did. Removing a file that is not there
        // is no error.
        fs::remove(gameFile());
        QTest::mouseClick(Control<QPushButton>("B1"), Qt::LeftButton);

        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].content.caption, kTitle);
        EXPECT_EQ(boxes[0].content.text, c.text);
        EXPECT_EQ(boxes[0].content.icon, QMessageBox::Critical);
        EXPECT_EQ(boxes[0].owner, form.get());
        // The bar stops at 50 because the failure comes after Make's first step. It is not reset
        // by the error, but by the next Make that succeeds.
        EXPECT_EQ(bar->value(), 50);
        EXPECT_FALSE(fs::exists(gameFile()));

        // The window carries on: with the template back, Make works.
        WriteBytes(templateFile(), templateBytes);
        QTest::mouseClick(Control<QPushButton>("B1"), Qt::LeftButton);
        // Still the one box from the failed Make: the count is not cleared in between.
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_TRUE(fs::exists(gameFile()));
    }
}

// A player's first minutes: each box names the file, whose it is and what to do, and a refused
// Make or Restore leaves its bar where the refusal found it.
TEST_F(Unit1, EveryFirstRunBoxSaysWhichFileWhoseItIsAndWhatToDo) {
    const fs::path notes = root / "Documents" / "notes.txt";
    WriteBytes(notes, "not a game");
    const std::string putTemplate =
        "Put the mission template that came with your map pack in " + Quoted(root / "data" / "new");
    // Holds a folder read-only while it has a value; reset gives the folder back. It lives outside
    // the loop so that a case's arrange step can set it and the loop can release it.
    std::optional<tamarvell::test::ReadOnlyFolder> readOnly;
    const struct {
        const char* label;
        // Run after the window is open and a game has been chosen, so the damage meets the button
        // and not the start-up, which would show a box of its own.
        std::function<void()> arrange;
        const char* button; // B1 Make, Button2 Restore
        QString text;
        // 50 where Make had passed its first step before failing, as with a missing or short
        // template, and 0 where the game's side was refused before the bar moved.
        int bar; // where the button's bar was left
    } cases[] = {
        {"Restore with no default copy and nothing kept", [&] { fs::remove(defaultFile()); },
         "Button2",
         Box("File not found.",
             "Tamarvell's default mission file is missing: " + Quoted(defaultFile()) + ".",
             "Put the default mission file that came with your map pack in " +
                 Quoted(root / "data" / "old") + "."),
         0},
        {"Make with no data folder", [&] { fs::remove_all(root / "data"); }, "B1",
         Box("Invalid filename.",
             "Tamarvell's data folder is missing: " + Quoted(root / "data") + ".",
             "Put the data folder that came with Tamarvell back there."),
         50},
        {"a template too short for the record",
         [&] { WriteBytes(templateFile(), tamarvell::test::Filler(5000, 1)); }, "B1",
         QString::fromStdString("The mission template " + Quoted(templateFile()) +
                                " is too short to hold a mission record.\n\n" + putTemplate + "."),
         50},
        {"Make in a game folder that cannot be written", [&] { readOnly.emplace(levelDir()); },
         "B1",
         Box("File access denied.",
             "The game's level folder cannot be written: " + Quoted(levelDir()) + ".",
             "Close the game, and make the folder writable for you."),
         0},
        {"Restore in a game folder that cannot be written", [&] { readOnly.emplace(levelDir()); },
         "Button2",
         Box("File access denied.",
             "The game's level folder cannot be written: " + Quoted(levelDir()) + ".",
             "Close the game, and make the folder writable for you."),
         0},
        {"a read-only game file", [&] { fs::permissions(gameFile(), fs::perms::owner_read); }, "B1",
         Box("File access denied.",
             "The game's mission file cannot be written: " + Quoted(gameFile()) + ".",
             "Close the game, and make the file and its folder writable for you."),
         0},
        {"a file chosen outside any game", [&] { Browse(notes); }, "B1",
         Box("Invalid filename.",
             "The chosen file is not in the game's folder: there is no " +
                 Quoted(notes.parent_path() / "data" / "_lvl_pc") + ".",
             "Choose the game's BattlefrontII.exe with Browse."),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case from a whole home and game, as a new player has them.
        form.reset();
        // The read-only folder must be released before the clean-up, since entries of a folder
        // without write permission cannot be removed by an ordinary user.
        readOnly.reset();
        fs::remove_all(root / "data");
        fs::remove_all(levelDir());
        WriteBytes(root / "data" / "list.bft", "kas#cor#");
        WriteBytes(templateFile(), templateBytes);
        WriteBytes(defaultFile(), defaultBytes);
        // Known content for the game's file, so that the end of the case can show that a refused
        // action left it as it was.
        WriteBytes(gameFile(), oldGameBytes);
        boxes.clear();
        Open();
        Browse(game());
        c.arrange();
        // Make drives PB, and Restore drives PB1.
        const std::string barName = std::string(c.button) == "B1" ? "PB" : "PB1";
        auto* bar = Control<QProgressBar>(barName.c_str());
        QTest::mouseClick(Control<QPushButton>(c.button), Qt::LeftButton);

        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].content.text, c.text);
        EXPECT_EQ(boxes[0].content.caption, kTitle);
        EXPECT_EQ(bar->value(), c.bar);
        // Released before the file is examined, so that its permissions and content can be reached
        // whatever the case did.
        readOnly.reset();
        if (fs::exists(gameFile())) {
            // Gives back the write permission that the read-only case took away. The other cases
            // are unaffected by it.
            fs::permissions(gameFile(), fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(ReadBytes(gameFile()), oldGameBytes) << "the game's file changed";
        }
    }
}

TEST_F(Unit1, MissingMapListIsShownBeforeTheWindowWhichStillOpens) {
    // Run in this order because the second case takes away the whole folder, in which the first
    // case's list would lie.
    const RemovedPath cases[] = {
        {"missing list", root / "data" / "list.bft",
         Box("File not found.",
             "Tamarvell's map list is missing: " + Quoted(root / "data" / "list.bft") + ".",
             "Put the map list that came with Tamarvell (list.bft) back in " +
                 Quoted(root / "data") + ".")},
        {"missing data folder", root / "data",
         Box("Invalid filename.",
             "Tamarvell's data folder is missing: " + Quoted(root / "data") + ".",
             "Put the data folder that came with Tamarvell back there.")},
    };
    for (const RemovedPath& c : cases) {
        SCOPED_TRACE(c.label);
        boxes.clear();
        // The previous window is closed before the path is removed and a new one opened, because
        // the list is read as a window starts.
        form.reset();
        fs::remove_all(c.remove);
        Open();

        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].content.caption, kTitle);
        EXPECT_EQ(boxes[0].content.text, c.text);
        EXPECT_EQ(boxes[0].content.icon, QMessageBox::Critical);
        EXPECT_FALSE(boxes[0].windowVisible) << "the box came after the window";
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Control<QComboBox>("C1")->count(), 0);
        // A missing list does not block the rest of the window: a game can still be chosen, and
        // the controls are enabled with an empty drop-down.
        Browse(game());
        EXPECT_TRUE(Control<QWidget>("C1")->isEnabled());
    }
}

TEST_F(Unit1, AMapListThatIsAFifoIsNamedAndTheWindowStillOpens) {
    // The ordinary list from SetUp has to go first, since mkfifo fails when the name is already
    // taken.
    fs::remove(root / "data" / "list.bft");
    ASSERT_EQ(::mkfifo((root / "data" / "list.bft").c_str(), 0666), 0);
    // Reading it would wait for a writer for ever.
    Open();

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(
        boxes[0].content.text,
        Box("\"data/list.bft\" is a named pipe, not a regular file.",
            "That is where Tamarvell's map list goes: " + Quoted(root / "data" / "list.bft") + ".",
            "Move it away, and put the map list that came with Tamarvell (list.bft) back "
            "in " +
                Quoted(root / "data") + "."));
    EXPECT_FALSE(boxes[0].windowVisible) << "the box came after the window";
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Control<QComboBox>("C1")->count(), 0);
}

TEST_F(Unit1, ListFailingPartWayKeepsTheEntriesBeforeTheFailure) {
    // The reader takes 64 KiB at a time; a read past the first block fails.
    std::string list;
    // 20000 entries of 4 bytes make 80000 bytes, more than one block of 65536, so a second read is
    // needed and can be made to fail.
    for (int i = 0; i < 20000; ++i)
        list += "cor#";
    WriteBytes(root / "data" / "list.bft", list);
    // Arms a failure for reads of the list, with the size of the first block as the point up to
    // which they succeed. It must be set before Open, which does the reading.
    installer::platform::faults::Arm(
        {installer::platform::faults::Op::Read, "data/list.bft", false, 64 * 1024}, 5);
    Open();

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(
        boxes[0].content.text,
        Box("File access denied.",
            "Tamarvell's map list cannot be read: " + Quoted(root / "data" / "list.bft") + ".",
            "Make the folder " + Quoted(root / "data") +
                " and the files in it readable and writable for you."));
    // 65536 / 4 = 16384 entries come from the first block. The block ends exactly on a "#", so no
    // half entry is left whose treatment could change the count.
    EXPECT_EQ(Control<QComboBox>("C1")->count(), 64 * 1024 / 4);
    EXPECT_EQ(Control<QComboBox>("C1")->currentIndex(), -1);
}

TEST_F(Unit1, LaunchStartsThePathBoxFileInItsFolder) {
    const fs::path record = root / "started";
    // The first line is the folder the program runs in and the second the name it was started
    // under. Both go to a temporary file that is renamed at the end, so the wait below cannot meet
    // a file with one line.
    WriteBytes(game(), "#!/bin/sh\npwd -P > '" + record.string() +
                           ".tmp' && printf '%s\\n' \"$0\" >> '" + record.string() +
                           ".tmp' && mv '" + record.string() + ".tmp' '" + record.string() + "'\n");
    // The script needs the execute permission to be started at all.
    fs::permissions(game(), fs::perms::owner_all);
    Open();
    Browse(game());
    QTest::mouseClick(Control<QPushButton>("L"), Qt::LeftButton);

    for (int i = 0; i < 1000 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(record)) << "the game was not started";
    // pwd -P resolves links, so the folder is compared in canonical form, while the program's own
    // name is expected exactly as it was chosen.
    EXPECT_EQ(ReadBytes(record),
              fs::canonical(game().parent_path()).string() + "\n" + game().string() + "\n");
    EXPECT_TRUE(boxes.empty());
}

// The path box names the file Launch starts: the chosen one while it shows that, and whatever
// other file its text names once it has been changed.
TEST_F(Unit1, LaunchStartsTheFileThePathBoxNames) {
    const fs::path other = root / "other copy" / "BattlefrontII.exe";
    const fs::path record = root / "started";
    // Both copies report into the same file and differ only in the name they write, which is how
    // the test learns which one was started.
    for (const fs::path& exe : {game(), other}) {
        WriteBytes(exe, "#!/bin/sh\nprintf '%s\\n' \"$0\" > '" + record.string() + ".tmp' && mv '" +
                            record.string() + ".tmp' '" + record.string() + "'\n");
        fs::permissions(exe, fs::perms::owner_all);
    }
    const struct {
        const char* label;
        std::optional<fs::path> typed; // none: the box as Browse left it
        fs::path started;
    } cases[] = {
        {"the chosen file", std::nullopt, game()},
        {"another game typed in", other, other},
        {"the chosen file typed in again", game(), game()},
    };
    Open();
    Browse(game());
    auto* path = Control<QPlainTextEdit>("new");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Read-only stops the user's keys but not this call, so the text can be changed without
        // going through Browse and the earlier choice stays in place behind it.
        if (c.typed)
            path->setPlainText(QString::fromStdString(c.typed->string()));
        // Takes away the report of the previous round; otherwise the wait below would end at once
        // and read the old name.
        fs::remove(record);
        Click("L");
        for (int i = 0; i < 1000 && !fs::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(record)) << "no game was started";
        EXPECT_EQ(ReadBytes(record), c.started.string() + "\n");
        // Launch reads the path box but must not write to it, so the typed text is still there
        // afterwards.
        EXPECT_EQ(path->toPlainText().toStdString(), c.started.string());
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Unit1, LaunchThatCannotStartShowsTheErrorBox) {
    // The file has neither the first bytes of a Windows program nor the execute permission, so
    // both ways of starting it are closed and Launch has to report it.
    WriteBytes(game(), "neither MZ nor executable");
    Open();
    Browse(game());
    QTest::mouseClick(Control<QPushButton>("L"), Qt::LeftButton);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].content.caption, kTitle);
    EXPECT_EQ(boxes[0].content.text,
              QString::fromStdString("Tamarvell could not start \"" + game().string() +
                                     "\": it is neither a Windows program nor one this system "
                                     "can run.\n\nChoose the game's BattlefrontII.exe with "
                                     "Browse, or repair the game."));
    EXPECT_EQ(boxes[0].content.icon, QMessageBox::Critical);
}

} // namespace
