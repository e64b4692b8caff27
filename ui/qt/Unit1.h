#pragma once

#include "Dialogs.h"
#include "MapListModel.h"
#include "ui/common/Layout.h"
#include "ui/common/WindowRules.h"

#include <QWidget>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;
namespace ui::qt {
class TOneLineBox;
}

// The main window. Its handlers are named after their control (or Form) and event; each runs
// through Dispatch(), the one place where an error is caught and shown in the error box.
// Controls carry their layout names as object names.
class TForm1 : public QWidget {
    Q_OBJECT

  public:
    // Creates the controls and runs FormCreate; an error there is shown before the window.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // A length of the design (a window-font text height of 13 pixels) in this window's pixels.
    int Scaled(int designPixels) const;

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The event handlers, in the same order in both windows.
    void B1Click();
    void LClick();
    void Button1Click();
    void FormCreate();
    void FormActivate();
    void Button2Click();
    void C1KeyDown(int key);
    void C1KeyPress(QChar key);
    void C1KeyUp(int key);

    // The drop-down's own behaviour around the handlers.
    void GuardC1();
    void DeselectC1();
    bool AutoCompleteC1(const QString& typed);
    // Delivers a key that may edit C1's field, then applies ui::EditDeselects; false for the
    // drop-down's own keys, which take their usual way.
    bool EditC1(QObject* watched, QKeyEvent* key);

    // Runs one handler through ui::RunHandler: an error ends it and is shown in the error box.
    template <class Handler> void Dispatch(Handler&& handler);
    void ShowError(const std::string& what);
    // Runs FormActivate at the window's first activation only.
    void ActivateOnce();

    // The window's making, in the order the constructor runs it.
    void CreateControls();
    void Layout();
    void ConnectHandlers();
    void CentreOnDesktop();
    // Every control with its place in the layout, in the layout's order.
    std::array<ui::Placed<QWidget*>, 9> Controls() const;

    QPushButton* B1;
    ui::qt::TOneLineBox* new_; // layout name "new"
    QPushButton* Button1;
    QPushButton* L;
    QComboBox* C1;
    QPushButton* Button2;
    QProgressBar* PB;
    QProgressBar* PB1;
    QLabel* I;
    ui::qt::OpenDialogRequest D1;
    // The chosen file's path as the file system names it, and as the path box shows it (a
    // no-break space becomes a space there): ui::LaunchPath tells them apart.
    std::string chosen_;
    std::string chosenShown_;

    int textHeight_ = ui::kDesignTextHeight; // the window text's, from Layout on
    bool activated_ = false;
    // The map entries as read (passed to Make) and as shown (what the guard compares), and the
    // drop-down's rows over them.
    ui::qt::TMapEntries entries_;
    ui::qt::TMapListModel* maps_;
    ui::EntryTexts ReadEntries() const;
    ui::EntryTexts ShownEntries() const;
};
