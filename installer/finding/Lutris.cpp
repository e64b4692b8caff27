#include "Lutris.h"

#include <algorithm>
#include <memory>
#include <sqlite3.h>
#include <yaml.h>

namespace installer {

namespace {

// The virtual machine's steps a query may take: a view or trigger in a hostile file could loop.
constexpr int kStepsBetweenChecks = 1000;
constexpr int kStepLimit = 20000;

std::string ColumnText(sqlite3_stmt* statement, int column) {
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
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        TLutrisGame game{ColumnText(statement.get(), 0), ColumnText(statement.get(), 1),
                         ColumnText(statement.get(), 2)};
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
    yaml_parser_t parser;
    if (!yaml_parser_initialize(&parser))
        return config;
    const std::unique_ptr<yaml_parser_t, void (*)(yaml_parser_t*)> owned(&parser,
                                                                         yaml_parser_delete);
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
    // Walked as events, so that no nesting costs the stack; the open mappings and sequences,
    // outermost first.
    struct TFrame {
        bool mapping;
        std::string parentKey;    // the key this node is the value of in its parent mapping
        bool expectingKey = true; // a mapping's next node is a key
        std::string key;          // a mapping's last key
    };
    std::vector<TFrame> frames;
    for (;;) {
        yaml_event_t event;
        if (!yaml_parser_parse(&parser, &event))
            return config;
        const std::unique_ptr<yaml_event_t, void (*)(yaml_event_t*)> held(&event,
                                                                          yaml_event_delete);
        const yaml_event_type_t type = event.type;
        if (type == YAML_STREAM_END_EVENT || type == YAML_DOCUMENT_END_EVENT)
            return config;
        if (type == YAML_MAPPING_END_EVENT || type == YAML_SEQUENCE_END_EVENT) {
            if (!frames.empty())
                frames.pop_back();
            continue;
        }
        const bool start = type == YAML_MAPPING_START_EVENT || type == YAML_SEQUENCE_START_EVENT;
        if (!start && type != YAML_SCALAR_EVENT && type != YAML_ALIAS_EVENT)
            continue;
        std::string scalar;
        if (type == YAML_SCALAR_EVENT)
            scalar.assign(reinterpret_cast<const char*>(event.data.scalar.value),
                          event.data.scalar.length);
        // Whether this node is a mapping's key, and else the key it is the value of.
        bool isKey = false;
        std::string valueOf;
        if (!frames.empty() && frames.back().mapping) {
            TFrame& parent = frames.back();
            isKey = parent.expectingKey;
            if (isKey)
                parent.key = type == YAML_SCALAR_EVENT ? scalar : std::string();
            else
                valueOf = parent.key;
            parent.expectingKey = !isKey;
        }
        if (start) {
            if (frames.size() >= 64)
                return config;
            frames.push_back({type == YAML_MAPPING_START_EVENT, isKey ? "" : valueOf, true, {}});
            continue;
        }
        // game: exe and game: prefix, in the top mapping's "game" mapping.
        if (type == YAML_SCALAR_EVENT && !isKey && frames.size() == 2 && frames[0].mapping &&
            frames[1].mapping && frames[1].parentKey == "game" &&
            scalar.find('\0') == std::string::npos) {
            if (valueOf == "exe")
                config.exe = scalar;
            else if (valueOf == "prefix")
                config.prefix = scalar;
        }
    }
}

} // namespace installer
