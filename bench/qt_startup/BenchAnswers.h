#pragma once

// The window's boxes answered for the timing programs, for as long as they run: the open dialog
// chooses the game, and an error box, which no timed step should meet, ends the run with its
// text.

#include "ui/qt/Dialogs.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace bench {

struct TAnswers {
    explicit TAnswers(std::string game)
        : openDialog(ui::qt::OpenDialogSeam().Answer(
              [game = std::move(game)](QWidget*, const ui::qt::OpenDialogRequest&) {
                  return std::optional<QString>(QString::fromStdString(game));
              })) {}

    ui::TSeam<ui::qt::ErrorBoxHook>::TAnswer errorBox{
        ui::qt::ErrorBoxSeam(), [](QWidget*, const ui::qt::ErrorBoxContent& box) {
            std::fprintf(stderr, "error box: %s\n", box.text.toLocal8Bit().constData());
            std::exit(1);
        }};
    ui::TSeam<ui::qt::OpenDialogHook>::TAnswer openDialog;
};

} // namespace bench
