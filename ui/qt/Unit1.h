#pragma once

#include "Dialogs.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The main window. Its handlers are named after their control (or Form) and event; each runs
// through Dispatch(), the one place where an error is caught and shown in the error box.
// Controls carry their layout names as object names.
class TForm1 : public QWidget {
    Q_OBJECT

  public:
    // Creates the controls and runs FormCreate; an error there is shown before the window.
    explicit TForm1(QWidget* parent = nullptr);

    // A length of the design (a window-font text height of 13 pixels) in this window's pixels.
    int Scaled(int designPixels) const;

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void B1Click();
    void LClick();
    void Button1Click();
    void FormCreate();
    void FormActivate();
    void Button2Click();
    void C1KeyDown(int key);
    void C1KeyPress(QChar key);
    void C1KeyUp(int key);

    template <class Handler> void Dispatch(Handler&& handler);
    void ShowError(const std::string& what);
    void ActivateOnce();
    // The drop-down's own behaviour around the handlers: guard, auto-complete, Backspace.
    void GuardC1();
    bool AutoCompleteC1(char typed);
    void BackspaceC1();
    std::optional<std::string> SelectedEntry() const;

    QPushButton* B1;
    QPlainTextEdit* new_; // layout name "new"
    QPushButton* Button1;
    QPushButton* L;
    QComboBox* C1;
    QPushButton* Button2;
    QProgressBar* PB;
    QProgressBar* PB1;
    QLabel* I;
    ui::qt::OpenDialogRequest D1;
    // The chosen file's path as the file system names it: the path box only shows it, and its
    // text may differ (a no-break space becomes a space there).
    std::string chosen_;

    int textHeight_;
    bool activated_ = false;
    // The map entries as read (passed to Make) and as shown (what the guard compares).
    std::vector<std::string> entries_;
    std::vector<std::string> shown_;
};
