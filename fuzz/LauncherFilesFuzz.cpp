// libFuzzer: what Heroic and Lutris write is outside input. The first byte picks the reader
// (Heroic's GOG list, its games added by hand, a game's settings, Lutris' or Bottles' YAML,
// Lutris' database); whatever the rest, the reader ends within its bounds and yields no text with a
// byte 0 and nothing the input did not hold.

#include "installer/finding/Bottles.h"
#include "installer/finding/Heroic.h"
#include "installer/finding/Lutris.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool holds) {
    if (!holds)
        std::abort();
}

void CheckText(const std::string& text, std::size_t size) {
    Check(text.find('\0') == std::string::npos && text.size() <= size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
    case 0:
        for (const installer::THeroicGame& game : installer::HeroicGogGamesOf(text)) {
            CheckText(game.appName, size);
            CheckText(game.path, size);
        }
        break;
    case 1: {
        const auto games = installer::HeroicSideloadGamesOf(text);
        Check(games.size() <= installer::kHeroicGameLimit);
        for (const installer::THeroicGame& game : games) {
            CheckText(game.appName, size);
            CheckText(game.path, size);
        }
        break;
    }
    case 2:
        if (const auto prefix = installer::HeroicWinePrefixOf(text, "1421404701"))
            CheckText(*prefix, size);
        break;
    case 3: {
        const installer::TLutrisConfig config = installer::LutrisConfigOf(text);
        CheckText(config.exe, size);
        CheckText(config.prefix, size);
        if (const auto name = installer::BottleNameOf(text))
            CheckText(*name, size);
        break;
    }
    default: {
        const auto games = installer::LutrisGamesOf(std::string(text));
        Check(games.size() <= installer::kLutrisRowLimit);
        for (const installer::TLutrisGame& game : games) {
            CheckText(game.directory, size);
            CheckText(game.configPath, size);
        }
        break;
    }
    }
    return 0;
}
