/*
 * Turns the bytes of Lutris' database, game configurations and settings into plain strings. Each
 * reader refuses input above its size limit first, then answers broken input with an empty or
 * partial result. SQLite queries the database from a copy in memory, ForEachYamlValue walks the
 * configuration, and the settings are parsed here line by line. The readers share no state, and
 * paths come out as written: a leading "~" stays until ExpandedAsLutris is applied.
 */
#include "Lutris.h"

#include "Yaml.h"
#include "installer/platform/Posix.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <sqlite3.h>

namespace installer {

namespace {

// The virtual machine's steps a query may take: a view or trigger in a hostile file could loop.
constexpr int kStepsBetweenChecks = 1000;
// Counts the progress handler's calls, not steps: 1000 * 20000 lets a query run for about 20
// million steps.
constexpr int kStepLimit = 20000;

std::string ColumnText(sqlite3_stmt* statement, int column) {
    // The text is asked for before its size, as this call may convert the column and the size is
    // then that of the converted text. A NULL column gives a null pointer, hence an empty string.
    const unsigned char* text = sqlite3_column_text(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    if (!text || size <= 0)
        return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

} // namespace

std::vector<TLutrisGame> LutrisGamesOf(const std::string& database) {
    std::vector<TLutrisGame> games;
    if (database.empty() || database.size() > kLutrisDatabaseLimit)
        return games;
    sqlite3* opened = nullptr;
    if (sqlite3_open_v2(":memory:", &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open can still hand out a connection, which has to be closed; closing null does
        // nothing.
        sqlite3_close(opened);
        return games;
    }
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(opened, sqlite3_close);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // The file's bytes as the database, read-only: sqlite never sees the file itself.
    const auto bytes = static_cast<unsigned char*>(sqlite3_malloc64(database.size()));
    if (!bytes)
        return games;
    std::copy(database.begin(), database.end(), bytes);
    // FREEONCLOSE gives bytes to SQLite, which frees them even when this call fails, so freeing
    // them here would be a double free.
    if (sqlite3_deserialize(db.get(), "main", bytes, static_cast<sqlite3_int64>(database.size()),
                            static_cast<sqlite3_int64>(database.size()),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) !=
        SQLITE_OK)
        return games;
    // Never reset between rows, so the limit holds for the whole query.
    int checks = 0;
    sqlite3_progress_handler(
        db.get(), kStepsBetweenChecks,
        [](void* counter) -> int { return ++*static_cast<int*>(counter) > kStepLimit; }, &checks);
    sqlite3_stmt* prepared = nullptr;
    const char* query = "SELECT id, directory, configpath FROM games WHERE installed = 1 "
                        "ORDER BY id LIMIT ?";
    if (sqlite3_prepare_v2(db.get(), query, -1, &prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        return games;
    }
    // Declared after db and so finalized before it: sqlite3_close refuses to close a connection
    // that still has a statement.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(prepared,
                                                                          sqlite3_finalize);
    // The limit counts rows before the checks below, so a refused row uses up a place too.
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(kLutrisRowLimit));
    // The end of the rows, an error and an interrupt all end the loop alike, keeping the games
    // read so far.
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        TLutrisGame game{ColumnText(statement.get(), 0), ColumnText(statement.get(), 1),
                         ColumnText(statement.get(), 2)};
        if (!game.id.empty() && game.id.find_first_not_of("0123456789") == std::string::npos &&
            game.directory.find('\0') == std::string::npos &&
            game.configPath.find('\0') == std::string::npos)
            games.push_back(std::move(game));
    }
    return games;
}

TLutrisConfig LutrisConfigOf(std::string_view text) {
    TLutrisConfig config;
    if (text.size() > kLutrisConfigLimit)
        return config;
    ForEachYamlValue(text, [&](const std::vector<std::string>& keys, const std::string& value) {
        if (keys.size() == 2 && keys[0] == "game" && keys[1] == "exe")
            config.exe = value;
        else if (keys.size() == 2 && keys[0] == "game" && keys[1] == "prefix")
            config.prefix = value;
    });
    return config;
}

// One pass over the lines collects the raw value, then its end is trimmed and "%%" is resolved.
// "[lutris]", "PGA_Path: /a%%b" gives "/a%b".
std::optional<std::string> LutrisDatabasePathOf(std::string_view text) {
    // Lutris' settings.py: DB_PATH = sio.read_setting("pga_path") or DATA_DIR/pga.db, where
    // SettingsIO (util/settings.py) is a ConfigParser that drops a file it cannot parse.
    if (text.size() > kLutrisSettingsLimit)
        return std::nullopt;
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
    };
    const auto trimmed = [&](std::string_view part) {
        while (!part.empty() && isSpace(part.front()))
            part.remove_prefix(1);
        while (!part.empty() && isSpace(part.back()))
            part.remove_suffix(1);
        return part;
    };
    bool inSection = false, inLutris = false, found = false;
    // The option the deeper indented lines below it continue, and whether it is pga_path's.
    bool inOption = false, inPath = false;
    std::size_t indent = 0;
    std::string value;
    std::size_t at = 0;
    // With "<=" an empty last line is visited too; at then passes the size and the loop ends.
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const std::string_view content = trimmed(line);
        // Skipped before the indent is looked at, so a comment does not end a continued value.
        if (!content.empty() && (content.front() == '#' || content.front() == ';'))
            continue;
        std::size_t lineIndent = 0;
        while (lineIndent < line.size() && isSpace(line[lineIndent]))
            ++lineIndent;
        if (content.empty()) {
            if (inPath)
                value += '\n';
            continue;
        }
        // Tested before sections and keys: below "pga_path = /a", an indented "[x]" is more of the
        // value, not a section.
        if (inOption && lineIndent > indent) {
            if (inPath)
                value += '\n' + std::string(content);
            continue;
        }
        inOption = inPath = false;
        indent = lineIndent;
        if (content.front() == '[' && content.size() > 2) {
            // The last "]" closes the name, and what follows it is ignored; "[]x" has no name and
            // goes on as an ordinary line.
            const std::size_t close = content.rfind(']');
            if (close != std::string_view::npos && close > 1) {
                inSection = true;
                inLutris = content.substr(1, close - 1) == "lutris";
                continue;
            }
        }
        if (!inSection)
            return std::nullopt;
        // The first of either splits the line, so "pga_path = a:b" keeps "a:b" as its value.
        const std::size_t delimiter = content.find_first_of("=:");
        if (delimiter == std::string_view::npos)
            continue;
        // Set for other keys as well, so that their continuation lines are not read as keys.
        inOption = true;
        std::string key(trimmed(content.substr(0, delimiter)));
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!inLutris || found || key != "pga_path")
            continue;
        found = inPath = true;
        value = trimmed(content.substr(delimiter + 1));
    }
    // Blank lines after the value were added as newlines before it was known that nothing
    // followed.
    while (!value.empty() && (isSpace(value.back()) || value.back() == '\n'))
        value.pop_back();
    if (!found || value.empty())
        return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            path += value[i];
        } else if (i + 1 < value.size() && value[i + 1] == '%') {
            path += '%';
            ++i;
        } else {
            // A single "%" makes the result an empty string, distinct from the nullopt of an unset
            // path.
            return std::string();
        }
    }
    return path;
}

// path as Python's os.path.expanduser makes it, which Lutris applies to its paths: "~" and
// "~/..." from home, "~user/..." from that user's home (unchanged for no such user), the
// home's trailing slashes dropped.
std::string ExpandedAsLutris(const std::string& path, const std::string& home) {
    if (path.empty() || path.front() != '~')
        return path;
    // For "~bob/x" slash is 4 and the user is "bob"; for "~" and "~/x" it is 1, which selects
    // home.
    const std::size_t slash = std::min(path.find('/', 1), path.size());
    std::string userHome = home;
    if (slash > 1) {
        const auto found = platform::posix::HomeOfUser(path.substr(1, slash - 1));
        if (!found)
            return path;
        userHome = *found;
    }
    while (!userHome.empty() && userHome.back() == '/')
        userHome.pop_back();
    const std::string expanded = userHome + path.substr(slash);
    // A home of "/" was stripped to nothing above, so "~" alone would otherwise become an empty
    // path.
    return expanded.empty() ? "/" : expanded;
}

} // namespace installer
