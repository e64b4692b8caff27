#pragma once

// The real main window, offscreen, on real files in a temporary folder that is also the current
// directory, as Tamarvell's own folder is, with a home of its own: what every test of the Qt
// window builds it on. The two modal dialogs are answered for as long as the test lasts.

#include "SteamHome.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "ui/qt/Dialogs.h"
#include "ui/qt/Unit1.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tamarvell::test {

// An error box as the window asked for it.
struct ShownBox {
    QWidget* owner;
    bool windowVisible; // whether a main window was on the screen then
    ui::qt::ErrorBoxContent content;
};

class WindowFixture : public HomeAndGame {
  protected:
    void SetUp() override {
        HomeAndGame::SetUp();
        // A home without Steam unless a test gives it one.
        UseHome(root / "home");
    }

    void TearDown() override {
        form.reset();
        home_.reset();
        HomeAndGame::TearDown();
    }

    // XDG_CONFIG_HOME stays the run's own folder (TestMain.cpp), which holds no launcher's
    // files: Qt's fontconfig, set up once, leaks when it sees the folder change.
    void UseHome(const fs::path& home, const std::optional<std::string>& dataHome = {},
                 const std::optional<std::string>& winePrefix = {}) {
        fs::create_directories(home);
        home_.reset();
        const char* settings = std::getenv("XDG_CONFIG_HOME");
        home_.emplace(home.string(), settings ? std::optional<std::string>(settings) : std::nullopt,
                      dataHome, winePrefix);
    }

    void WriteList(const std::string& bytes) { WriteBytes(root / "data" / "list.bft", bytes); }
    fs::path game() const { return root / "game" / "BattlefrontII.exe"; }

    // Shown, and the activation that the show queues run, as the event loop does before any
    // input.
    void Open() {
        form = std::make_unique<TForm1>();
        form->show();
        QApplication::processEvents();
    }

    template <class T> T* Control(const char* name) {
        T* control = form->findChild<T*>(name);
        if (!control)
            ADD_FAILURE() << "no control " << name;
        return control;
    }
    void Click(const char* name) { QTest::mouseClick(Control<QPushButton>(name), Qt::LeftButton); }

    // Browse, confirmed with path.
    void Browse(const fs::path& path) {
        answers.push_back(QString::fromStdString(path.string()));
        Click("Button1");
    }

    // The layout's pixels at this window's font.
    int Scaled(int design) const {
        const int height = QFontMetrics(form->font()).height();
        return static_cast<int>(std::lround(design * height / 13.0));
    }
    QRect ScaledRect(int left, int top, int width, int height) const {
        return {Scaled(left), Scaled(top), Scaled(width), Scaled(height)};
    }

    QString Field() { return Control<QComboBox>("C1")->lineEdit()->text(); }

    // Every error box shown, and every open dialog asked for; Browse's answers, each taken by
    // the next dialog (none left: cancelled).
    std::vector<ShownBox> boxes;
    std::vector<ui::qt::OpenDialogRequest> requests;
    std::deque<QString> answers;

  private:
    // Before the window, which goes first.
    ui::TSeam<ui::qt::ErrorBoxHook>::TAnswer errorBoxes_{
        ui::qt::ErrorBoxSeam(), [this](QWidget* owner, const ui::qt::ErrorBoxContent& content) {
            bool windowVisible = false;
            for (QWidget* window : QApplication::topLevelWidgets())
                windowVisible |= qobject_cast<TForm1*>(window) && window->isVisible();
            boxes.push_back({owner, windowVisible, content});
        }};
    ui::TSeam<ui::qt::OpenDialogHook>::TAnswer openDialogs_{
        ui::qt::OpenDialogSeam(), [this](QWidget*, const ui::qt::OpenDialogRequest& request) {
            requests.push_back(request);
            std::optional<QString> answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            return answer;
        }};
    std::optional<ScopedHome> home_;

  protected:
    std::unique_ptr<TForm1> form;
};

} // namespace tamarvell::test
