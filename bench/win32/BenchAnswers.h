#pragma once

// The open dialog answered for the timing programs, for as long as the answer lives: it
// chooses the game, as a player who presses Open does.

#include "Dialogs.h"

#include "installer/platform/Win32.h"

#include <string>

namespace bench {

[[nodiscard]] inline ui::TSeam<ui::win32::OpenDialogHook>::TAnswer
ChooseInTheOpenDialog(const std::string& game) {
    return ui::win32::OpenDialogSeam().Answer(
        [game = installer::platform::win32::Utf16(game)](OPENFILENAMEW& dialog) {
            game.copy(dialog.lpstrFile, dialog.nMaxFile - 1);
            dialog.lpstrFile[game.size()] = L'\0';
            return true;
        });
}

} // namespace bench
