// The real open dialog as Browse asks for it, shown without a modal loop: with the Steam copies'
// places it is Qt's own dialog with them in its side bar; without, the desktop's own where the
// platform theme has one (run once without a theme and once with GTK's). And the seams that
// answer both boxes in the window's tests.

#include "ui/qt/Dialogs.h"
#include "TestFiles.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

bool GtkTheme() {
    return qEnvironmentVariable("QT_QPA_PLATFORMTHEME") == "gtk3";
}

QString Text(const fs::path& path) {
    return QString::fromStdString(path.string());
}

QStringList SavedSideBar() {
    QSettings settings(QSettings::UserScope, "QtProject");
    return settings.value("FileDialog/shortcuts").toStringList();
}

int SavedSideBarWidth() {
    QSettings settings(QSettings::UserScope, "QtProject");
    return settings.value("FileDialog/sidebarWidth").toInt();
}

class OpenDialog : public tamarvell::test::ScratchFolder {
  protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        for (const char* game : {"Star Wars Battlefront II Classic (2005)", "SWBF2"})
            tamarvell::test::WriteBytes(
                root / "steamapps" / "common" / game / "GameData" / "BattlefrontII.exe", "MZ");
        tamarvell::test::WriteBytes(root / "home" / "BattlefrontII.exe", "MZ");
        request.filter = "Battlefront2ExecuteFile (BattlefrontII.exe)";
        request.initialDir = Text(root / "home");
        request.fileName = Text(root / "home" / "BattlefrontII.exe");
    }

    QList<QUrl> Places() const {
        return {QUrl::fromLocalFile(
                    Text(root / "steamapps/common/Star Wars Battlefront II Classic (2005)")),
                QUrl::fromLocalFile(Text(root / "steamapps/common/SWBF2"))};
    }

    // Shows dialog as exec() would, without its loop, until its folder is read.
    static void Show(QFileDialog& dialog) {
        dialog.open();
        QApplication::processEvents();
        QTest::qWait(50);
    }

    ui::qt::OpenDialogRequest request;
};

TEST_F(OpenDialog, WithPlacesItIsQtsOwnDialogShowingThemAfterItsUsualOnes) {
    request.places = Places();
    QList<QUrl> usual;
    int usualWidth = 0;
    {
        QFileDialog plain;
        plain.setOption(QFileDialog::DontUseNativeDialog);
        usual = plain.sidebarUrls();
        Show(plain);
        usualWidth = plain.findChild<QListView*>("sidebar")->width();
        plain.reject();
    }
    ASSERT_FALSE(usual.isEmpty());
    ASSERT_EQ(SavedSideBarWidth(), usualWidth);
    {
        ui::qt::TOpenDialog dialog(nullptr, request);
        Show(dialog);
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_FALSE(dialog.testAttribute(Qt::WA_DontShowOnScreen)) << "not Qt's own dialog";
        EXPECT_EQ(dialog.sidebarUrls(), usual + request.places);
        // What the side bar shows: each game's own folder name, after the usual places.
        auto* sideBar = dialog.findChild<QListView*>("sidebar");
        ASSERT_TRUE(sideBar);
        ASSERT_TRUE(sideBar->isVisible());
        const QAbstractItemModel* shown = sideBar->model();
        ASSERT_EQ(shown->rowCount(), usual.size() + 2);
        EXPECT_EQ(shown->index(static_cast<int>(usual.size()), 0).data().toString(),
                  "Star Wars Battlefront II Classic (2005)");
        EXPECT_EQ(shown->index(static_cast<int>(usual.size()) + 1, 0).data().toString(), "SWBF2");
        // Wide enough for the whole names.
        EXPECT_GE(sideBar->viewport()->width(), sideBar->sizeHintForColumn(0));
        EXPECT_GT(sideBar->width(), usualWidth);

        // Still in HomeDir, with the previous path and the filter.
        EXPECT_EQ(dialog.directory().absolutePath(), request.initialDir);
        EXPECT_EQ(dialog.selectedFiles(), QStringList{request.fileName});
        EXPECT_EQ(dialog.nameFilters(), QStringList{request.filter});
        EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
        dialog.reject();
    }
    // Qt keeps its dialog's side bar in the user's settings: none of the places stays there.
    for (const QUrl& place : request.places)
        EXPECT_FALSE(SavedSideBar().contains(place.toString())) << place.toString().toStdString();
    EXPECT_EQ(SavedSideBarWidth(), usualWidth);
}

TEST_F(OpenDialog, OnAFoundCopyItShowsItsGameDataWithTheGamesNameInTheBox) {
    // What Browse asks until a file is chosen: the first copy's GameData and the name alone.
    request.places = Places();
    const fs::path gameData =
        root / "steamapps" / "common" / "Star Wars Battlefront II Classic (2005)" / "GameData";
    request.initialDir = Text(gameData);
    request.fileName = "BattlefrontII.exe";
    ui::qt::TOpenDialog dialog(nullptr, request);
    Show(dialog);
    EXPECT_EQ(dialog.directory().absolutePath(), request.initialDir);
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    ASSERT_TRUE(name->isVisible());
    EXPECT_EQ(name->text(), "BattlefrontII.exe");
    // Open takes the copy's executable.
    EXPECT_EQ(dialog.selectedFiles(), QStringList{Text(gameData / "BattlefrontII.exe")});
    dialog.reject();
}

TEST_F(OpenDialog, WithoutPlacesItIsTheDesktopsOwnWhereTheThemeHasOne) {
    ui::qt::TOpenDialog dialog(nullptr, request);
    Show(dialog);
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    // Qt hides its own widgets while a desktop's dialog stands in for them.
    EXPECT_EQ(dialog.testAttribute(Qt::WA_DontShowOnScreen), GtkTheme());
    EXPECT_EQ(dialog.findChild<QListView*>("sidebar") != nullptr, !GtkTheme());
    EXPECT_EQ(dialog.directory().absolutePath(), request.initialDir);
    EXPECT_EQ(dialog.nameFilters(), QStringList{request.filter});
    dialog.reject();
}

// xdotool with its arguments, as the player's keyboard and mouse on the X server; true when it
// did so.
bool Xdotool(const QStringList& arguments) {
    return QProcess::execute("xdotool", arguments) == 0;
}

// As a player does, on the X server: Browse, a path typed into the file-name field, Return,
// then a click on the window. While the folder typed is read the field's list of completions
// comes and goes; none of it outlives the dialog, and the click is the window's. Each try
// types into a folder the dialog has not read yet.
TEST_F(OpenDialog, AfterATypedPathAndReturnNothingOfItStaysAndTheNextClickActs) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "typed through the X server";
    request.places = Places();
    QWidget window;
    auto* browse = new QPushButton("Browse", &window);
    auto* make = new QPushButton("Make", &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(browse);
    layout->addWidget(make);
    std::optional<QString> chosen;
    QObject::connect(browse, &QPushButton::clicked, &window,
                     [&] { chosen = ui::qt::ShowOpenDialog(&window, request); });
    QSignalSpy made(make, &QPushButton::clicked);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Far above any wait here on 2 busy cores; only a hang reaches it.
    constexpr int kGuard = 60'000;
    const int tries = std::max(qEnvironmentVariableIntValue("TAMARVELL_DIALOG_TRIES"), 5);
    for (int attempt = 0; attempt < tries; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt));
        const fs::path folder = root / "typed" / std::to_string(attempt) / "GameData";
        tamarvell::test::WriteBytes(folder / "BattlefrontII.exe", "MZ");
        tamarvell::test::WriteBytes(folder / "Battlefront.txt", "");
        const QString typed = Text(folder / "BattlefrontII.exe");
        QStringList leftOver;
        // The dialog's own loop runs once Browse is clicked: the player works in it. Whatever
        // fails there closes the dialog, so that the test goes on to report it.
        QTimer::singleShot(0, &window, [&] {
            QWidget* dialog = nullptr;
            const bool up = QTest::qWaitFor(
                [&] {
                    dialog = QApplication::activeModalWidget();
                    return dialog && dialog->isVisible();
                },
                kGuard);
            auto* name = up ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
            if (!name) {
                ADD_FAILURE() << "no dialog with its file-name field";
                if (dialog)
                    dialog->close();
                return;
            }
            // The window manager's part: the dialog gets the keyboard; the player clicks into
            // the field and empties it.
            EXPECT_TRUE(Xdotool({"windowfocus", "--sync", QString::number(dialog->winId())}));
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, kGuard));
            QTest::mouseClick(name, Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }, kGuard));
            name->clear();
            EXPECT_TRUE(Xdotool({"type", "--delay", "5", typed}));
            EXPECT_TRUE(Xdotool({"key", "Return"}));
            if (!QTest::qWaitFor([&] { return !dialog->isVisible(); }, kGuard)) {
                ADD_FAILURE() << "Return left the dialog open: " << name->text().toStdString();
                dialog->close();
            }
            // What stays on screen as the dialog closes.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top != &window && top->isVisible())
                    leftOver << top->metaObject()->className();
            }
            if (QApplication::activePopupWidget())
                leftOver << "an open popup";
        });
        QTest::mouseClick(browse, Qt::LeftButton);
        EXPECT_EQ(chosen.value_or("(none)").toStdString(), typed.toStdString());
        EXPECT_EQ(leftOver.join(", ").toStdString(), "") << "on screen as the dialog closed";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

        // The player's next click, through the X server, is Make's.
        const qsizetype before = made.size();
        const QPoint at = make->mapToGlobal(make->rect().center());
        // The X server takes the move before the click; a move to where the pointer already
        // is never ends with --sync.
        ASSERT_TRUE(
            Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return made.size() == before + 1; }, kGuard))
            << "the click did not reach Make";
    }
}

class DialogSeams : public OpenDialog {};

// An answer stands in only while it lives: one that a test set and no box used goes with the
// test, and the next box is the real one, on the screen until it is closed.
TEST_F(DialogSeams, AnAnswerLeftUnusedGoesWithItsTestAndTheNextBoxIsTheRealOne) {
    int answered = 0;
    {
        const auto errorBox = ui::qt::ErrorBoxSeam().Answer(
            [&](QWidget*, const ui::qt::ErrorBoxContent&) { ++answered; });
        const auto openDialog =
            ui::qt::OpenDialogSeam().Answer([&](QWidget*, const ui::qt::OpenDialogRequest&) {
                ++answered;
                return std::optional<QString>(Text(root / "home" / "BattlefrontII.exe"));
            });
    }
    // Each real box is closed from its own modal loop, once that shows it.
    QString boxText;
    int realBoxes = 0;
    QString dialogFolder;
    QTimer closer;
    closer.callOnTimeout([&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
            boxText = box->text();
            ++realBoxes;
            box->done(QMessageBox::Ok);
        } else if (auto* dialog = dynamic_cast<ui::qt::TOpenDialog*>(modal);
                   dialog && dialog->isVisible()) {
            dialogFolder = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    closer.start(10);
    ui::qt::ShowErrorBox(nullptr, {"Tamarvell", "The next box.", QMessageBox::Critical});
    request.places = Places();
    const std::optional<QString> chosen = ui::qt::ShowOpenDialog(nullptr, request);
    EXPECT_EQ(answered, 0) << "an answer outlived the block that set it";
    EXPECT_EQ(boxText, "The next box.");
    EXPECT_EQ(dialogFolder, Text(root / "home"));
    EXPECT_FALSE(chosen) << "the real dialog was cancelled, yet gave a file";

    // While one lives, the box is its, and nothing is shown.
    const auto errorBox = ui::qt::ErrorBoxSeam().Answer(
        [&](QWidget*, const ui::qt::ErrorBoxContent& content) { boxText = content.text; });
    ui::qt::ShowErrorBox(nullptr, {"Tamarvell", "An answered box.", QMessageBox::Critical});
    EXPECT_EQ(boxText, "An answered box.");
    EXPECT_EQ(realBoxes, 1);
}

} // namespace
