/*
 * Reads the installed games from the bytes of an SQLite database, and the exe and prefix from a
 * game's YAML text. The bytes go into an in-memory connection, a query runs there under a step
 * budget, and each row is checked before it is kept. The statement is declared after the
 * connection, so it is finalized before the connection closes.
 */
#include "Lutris.h"

#include "Yaml.h"

#include <algorithm>
#include <memory>
#include <sqlite3.h>

namespace installer {

namespace {

// The virtual machine's steps a query may take: a view or trigger in a hostile file could loop.
constexpr int kStepsBetweenChecks = 1000;
// With a check about every 1000 steps, the 20001st check stops the query, after some 20 million
// steps.
constexpr int kStepLimit = 20000;

std::string ColumnText(sqlite3_stmt* statement, int column) {
    // The text is asked for before its size: that call converts a number such as id to UTF-8, and
    // the size is then that text's. NULL becomes an empty string.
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
        // A failed open can still leave a handle that has to be closed.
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
    // With FREEONCLOSE sqlite owns the bytes from this call on, even when it fails, so they must
    // come from its allocator and are not freed here.
    if (sqlite3_deserialize(db.get(), "main", bytes, static_cast<sqlite3_int64>(database.size()),
                            static_cast<sqlite3_int64>(database.size()),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) !=
        SQLITE_OK)
        return games;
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
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(prepared,
                                                                          sqlite3_finalize);
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(kLutrisRowLimit));
    // An interrupted query or a damaged page ends the loop like the last row does, and the games
    // read so far stay.
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        TLutrisGame game{ColumnText(statement.get(), 0), ColumnText(statement.get(), 1),
                         ColumnText(statement.get(), 2)};
        // Only the id must be non-empty; directory and configPath may be.
        if (!game.id.empty() && game.id.find('\0') == std::string::npos &&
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

} // namespace installer
