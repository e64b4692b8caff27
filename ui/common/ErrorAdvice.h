#pragma once

// The error box's words below an error's own line: one table for both front ends.

#include "installer/State.h"

#include <exception>
#include <string>

namespace ui {

// Whose file or folder the error concerns, with its path, and the one thing the player can do
// about it, a line each; empty where the error names no file, or says all of that itself.
std::string ErrorAdvice(const std::exception& error, const installer::TDataFolders& folders);

// The error box's whole message: the error's own line as ErrorBoxText gives it, then, after an
// empty line, its advice.
std::string ErrorBoxMessage(const std::exception& error, const installer::TDataFolders& folders);

} // namespace ui
