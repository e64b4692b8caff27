// The real open dialog as Browse asks for it, shown without a modal loop: with the Steam copies'
// places it is Qt's own dialog with them in its side bar; without, the desktop's own where the
// platform theme has one (run once without a theme and once with GTK's).

#include "TestFiles.h"
#include "ui/qt/Dialogs.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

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

} // namespace
