// The flat-file store against SQLite on the same work: puts of found-file
// names (20 to 80 bytes) with 200-byte values, finds, gets of random keys,
// loading, compaction. SQLite runs in WAL mode with synchronous=NORMAL and one
// statement per put, as the store writes and flushes one record per put.
//
//   flat_file_bench [--records=N] [--dir=PATH] [benchmark flags]
//
// N defaults to 100000 (DRAVONEL_BENCH_RECORDS overrides it); the store and
// database files go to a fresh directory under PATH (default $TMPDIR or /tmp)
// and are removed at the end. The benchmarks share state and run in order.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/flat_file.h"
#include "core/log.h"

namespace {

namespace fs = std::filesystem;

// Every record's value is this many bytes in both stores, and Flat_Get checks each read against
// it.
constexpr int kValueSize = 200;

// Shared input that make_keys builds once and every benchmark reads, so the flat store and SQLite
// see the same keys, values and lookup orders.
struct Work {
    int records = 100000;
    std::string dir;
    std::vector<std::string> keys;
    std::vector<int> find_order;  // a permutation of the keys
    std::vector<int> get_order;   // random keys, repeats allowed
    // Sized here; make_keys then overwrites each byte with a random lowercase letter, leaving the
    // size at kValueSize.
    std::string value = std::string(kValueSize, 'v');

    std::string flat_path() const { return dir + "/files.dat"; }
    std::string sqlite_path() const { return dir + "/files.sqlite"; }
};

// These globals carry state between benchmarks that run in registration order. flat is an optional
// so a benchmark can destroy and re-create the store to reopen it, and db is null whenever SQLite
// is closed.
Work work;
std::optional<core::FlatFile> flat;
sqlite3* db = nullptr;

// Names like those of found files: "Artist - Title (n).ext", 20 to 80 bytes,
// all different.
void make_keys() {
    static const char* const kWords[] = {
        "Love",  "Night", "Blue",  "Road",     "Dream", "Fire", "Heart", "River", "Song",
        "Dance", "Rain",  "Light", "Shadow",   "Sun",   "Moon", "Star",  "Live",  "Remix",
        "Old",   "New",   "Wild",  "Midnight", "City",  "Home", "Gold",  "Summer"};
    static const char* const kTypes[] = {".mp3", ".mid", ".wav", ".ra", ".m3u"};
    // The seed is fixed, so every run builds the same keys, orders and value. Draws come in a
    // fixed order: key lengths and words, then the shuffle, then get_order, then the value. Adding
    // a draw earlier changes everything after it.
    std::mt19937 random(42);
    work.keys.clear();
    work.keys.reserve(static_cast<std::size_t>(work.records));
    for (int i = 0; i < work.records; ++i) {
        // Target length from 20 to 80 bytes inclusive.
        std::size_t length = 20 + random() % 61;
        // The index in parentheses makes each key unique whatever words come before it; for i = 7
        // with ".mp3" this suffix is "(7).mp3", 7 bytes.
        std::string key = "(" + std::to_string(i) + ")" + kTypes[random() % 5];
        std::string name;
        // Words are appended until name plus suffix reach the target length. The separator after a
        // word is " - " when the name's length is then a multiple of 3, else a space.
        while (name.size() + key.size() < length) {
            name += kWords[random() % (sizeof kWords / sizeof kWords[0])];
            name += name.size() % 3 == 0 ? " - " : " ";
        }
        // Cutting the name back makes the key exactly the target length: for length 30 and suffix
        // "(7).mp3", the name keeps 23 bytes.
        name.resize(length - key.size());
        work.keys.push_back(name + key);
    }
    work.find_order.resize(work.keys.size());
    for (std::size_t i = 0; i < work.find_order.size(); ++i)
        work.find_order[i] = static_cast<int>(i);
    // The shuffle uses the same engine as the keys, so the permutation is also fixed from run to
    // run.
    std::shuffle(work.find_order.begin(), work.find_order.end(), random);
    work.get_order.resize(work.keys.size());
    // Independent draws, so some keys come up several times and others never.
    for (int& k : work.get_order) k = static_cast<int>(random() % work.keys.size());
    for (std::size_t i = 0; i < work.value.size(); ++i)
        work.value[i] = static_cast<char>('a' + random() % 26);
}

// Each benchmark can run alone (--benchmark_filter): what it needs is made
// when an earlier one did not leave it behind.
void ensure_flat_open() {
    // Reuse a store that an earlier benchmark left open.
    if (flat && flat->Is_Open()) return;
    flat.reset();
    // Opening reads whatever file is on disk; when it already holds every record, nothing is
    // rebuilt.
    flat.emplace().Open(work.flat_path().c_str(), true, false);
    if (flat->Count() == work.records) return;
    // Otherwise start over from an empty file and put all records, so the benchmark that follows
    // always finds the full key set.
    flat.reset();
    std::filesystem::remove(work.flat_path());
    flat.emplace().Open(work.flat_path().c_str(), true, false);
    for (const std::string& key : work.keys) flat->Put(key.c_str(), work.value.data(), kValueSize);
}

// Resident set size in bytes, taken from Linux's /proc/self/statm, whose second field counts
// resident pages. If the file can't be read, both fields stay 0 and 0 is returned.
long resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Flat-file store ---------------------------------------------------------------

void Flat_Put(benchmark::State& state) {
    // one_shot fixes one iteration. Each pass starts from a deleted file, so the timing covers
    // filling an empty store with every record.
    for (auto _ : state) {
        flat.reset();
        fs::remove(work.flat_path());
        flat.emplace().Open(work.flat_path().c_str(), true, false);
        for (const std::string& key : work.keys) {
            // A null handle from Put marks a failed write.
            if (flat->Put(key.c_str(), work.value.data(), kValueSize).Is_Null())
                state.SkipWithError("put failed");
        }
    }
    state.SetItemsProcessed(work.records);
    // Leave the file with its log only, as after a crash.
    flat.reset();
}

// Times opening a store whose file holds only its log, the state Flat_Put leaves behind.
void Flat_Load_Log(benchmark::State& state) {
    ensure_flat_open();
    // Closed before timing, so the measured open is the loop's own and not the one inside
    // ensure_flat_open.
    flat.reset();
    for (auto _ : state) {
        flat.reset();
        flat.emplace().Open(work.flat_path().c_str(), true, false);
    }
    // flat holds the store from the last timed open.
    if (flat->Count() != work.records) state.SkipWithError("records missing");
    state.SetItemsProcessed(work.records);
}

void Flat_Find(benchmark::State& state) {
    ensure_flat_open();
    for (auto _ : state) {
        for (int k : work.find_order) {
            // find_order visits each key exactly once per pass, in shuffled order.
            if (flat->Find(work.keys[static_cast<std::size_t>(k)].c_str()).Is_Null())
                state.SkipWithError("key missing");
        }
    }
    state.SetItemsProcessed(work.records);
}

void Flat_Get(benchmark::State& state) {
    ensure_flat_open();
    core::ByteBuffer data;
    for (auto _ : state) {
        for (int k : work.get_order) {
            // Find gives a handle and Get copies that record's bytes into data. Both are timed
            // together, like Sqlite_Get's select and copy.
            core::FlatHandle h = flat->Find(work.keys[static_cast<std::size_t>(k)].c_str());
            if (!flat->Get(h, data) || data.Write_Pos() != kValueSize)
                state.SkipWithError("get failed");
        }
    }
    state.SetItemsProcessed(work.records);
}

void Flat_Compact(benchmark::State& state) {
    ensure_flat_open();
    for (auto _ : state) {
        // Compact_Step returns true while work remains, so the loop runs compaction to completion
        // within the one timed pass.
        while (flat->Compact_Step()) {
        }
    }
    if (flat->Write_Failed()) state.SkipWithError("compaction failed");
    state.SetItemsProcessed(work.records);
    // File size after compaction, in megabytes, to set beside SQLite's size after VACUUM.
    state.counters["file_MB"] = static_cast<double>(flat->File_Size()) / 1e6;
    flat->Close();  // nothing changed since: no second compaction
    flat.reset();
}

void Flat_Load(benchmark::State& state) {
    ensure_flat_open();
    flat->Close();  // compacts unless it was just compacted
    // Times opening the compacted file, where Flat_Load_Log times replaying a log.
    for (auto _ : state) {
        flat.reset();
        flat.emplace().Open(work.flat_path().c_str(), true, false);
    }
    if (flat->Count() != work.records) state.SkipWithError("records missing");
    state.SetItemsProcessed(work.records);
    flat.reset();

    // Memory of a loaded store, measured in a fresh process so that nothing
    // of the runs before counts.
    std::string command =
        fs::read_symlink("/proc/self/exe").string() + " --resident-of='" + work.flat_path() + "'";
    // The child is this same binary run with --resident-of. main handles that flag before anything
    // else, and the child prints one number: the bytes its resident set grew while opening the
    // store.
    FILE* child = ::popen(command.c_str(), "r");
    long grown = 0;
    // When the child can't start or prints nothing, the counter is left out.
    if (child != nullptr && std::fscanf(child, "%ld", &grown) == 1)
        state.counters["resident_B_per_record"] = static_cast<double>(grown) / work.records;
    if (child != nullptr) ::pclose(child);
}

// Prints how much resident memory loading the store took.
int measure_resident(const char* path) {
    // Measured around Open alone, in a process that has done nothing else.
    long before = resident_bytes();
    core::FlatFile store;
    store.Open(path, true, false);
    std::printf("%ld\n", resident_bytes() - before);
    // The exit status tells whether the store loaded any records.
    return store.Count() > 0 ? 0 : 1;
}

// SQLite ----------------------------------------------------------------------------

void exec(const char* sql) {
    char* error = nullptr;
    // Any failing statement ends the program, after printing SQLite's message when there is one;
    // sqlite3_free accepts null.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s: %s\n", sql, error != nullptr ? error : "?");
        sqlite3_free(error);
        std::exit(1);
    }
}

void sqlite_open() {
    // Opening creates the file when it is missing; a failure ends the process.
    if (sqlite3_open(work.sqlite_path().c_str(), &db) != SQLITE_OK) std::exit(1);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
}

void sqlite_close() {
    // db is set to null so ensure_sqlite_open and fill_sqlite know to open again.
    if (db != nullptr) sqlite3_close(db);
    db = nullptr;
}

sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    // Exits on failure, so callers never step a null statement.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) std::exit(1);
    return statement;
}

// A fresh database with every record, one statement per put.
bool fill_sqlite() {
    // Closed first so the old database and its -wal and -shm files can be removed, letting the new
    // one start empty.
    sqlite_close();
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(work.sqlite_path() + suffix);
    sqlite_open();
    exec("CREATE TABLE files(key TEXT PRIMARY KEY, data BLOB)");
    sqlite3_stmt* insert = prepare("INSERT INTO files(key, data) VALUES(?, ?)");
    bool ok = true;
    for (const std::string& key : work.keys) {
        // SQLITE_STATIC tells SQLite not to copy the bytes. That holds here because the keys and
        // the value live in work for the whole run.
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 2, work.value.data(), kValueSize, SQLITE_STATIC);
        // The step is evaluated first, so every insert still runs after one fails, and ok stays
        // false from then on.
        ok = sqlite3_step(insert) == SQLITE_DONE && ok;
        // Reset lets the single prepared statement run again for the next key.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    return ok;
}

void ensure_sqlite_open() {
    if (db == nullptr) sqlite_open();
    sqlite3_stmt* count = nullptr;
    // If the table doesn't exist yet, preparing fails and count stays null, which counts as not
    // full.
    sqlite3_prepare_v2(db, "SELECT count(*) FROM files", -1, &count, nullptr);
    bool full = count != nullptr && sqlite3_step(count) == SQLITE_ROW &&
                sqlite3_column_int(count, 0) == work.records;
    sqlite3_finalize(count);
    // Anything short of every record means a rebuild, as in ensure_flat_open.
    if (!full) fill_sqlite();
}

void Sqlite_Put(benchmark::State& state) {
    for (auto _ : state) {
        // Each pass rebuilds the database from nothing, including the open and the table creation.
        if (!fill_sqlite()) state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(work.records);
}

void Sqlite_Find(benchmark::State& state) {
    ensure_sqlite_open();
    // Selects a constant, so the lookup goes through the key's index without reading the blob.
    sqlite3_stmt* find = prepare("SELECT 1 FROM files WHERE key = ?");
    for (auto _ : state) {
        for (int k : work.find_order) {
            const std::string& key = work.keys[static_cast<std::size_t>(k)];
            sqlite3_bind_text(find, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (sqlite3_step(find) != SQLITE_ROW) state.SkipWithError("key missing");
            // Reset before the next bind so the statement can run again.
            sqlite3_reset(find);
        }
    }
    sqlite3_finalize(find);
    state.SetItemsProcessed(work.records);
}

void Sqlite_Get(benchmark::State& state) {
    ensure_sqlite_open();
    sqlite3_stmt* get = prepare("SELECT data FROM files WHERE key = ?");
    std::string data;
    for (auto _ : state) {
        for (int k : work.get_order) {
            const std::string& key = work.keys[static_cast<std::size_t>(k)];
            sqlite3_bind_text(get, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (sqlite3_step(get) != SQLITE_ROW) state.SkipWithError("key missing");
            // The blob is copied out so the read does the same work as Flat_Get filling its
            // buffer.
            data.assign(static_cast<const char*>(sqlite3_column_blob(get, 0)),
                        static_cast<std::size_t>(sqlite3_column_bytes(get, 0)));
            sqlite3_reset(get);
        }
    }
    sqlite3_finalize(get);
    state.SetItemsProcessed(work.records);
}

void Sqlite_Compact(benchmark::State& state) {
    ensure_sqlite_open();
    for (auto _ : state) {
        // TRUNCATE moves the WAL's pages into the main file and empties the WAL, and VACUUM then
        // rewrites the file.
        exec("PRAGMA wal_checkpoint(TRUNCATE)");
        exec("VACUUM");
    }
    state.SetItemsProcessed(work.records);
    sqlite_close();
    // Measured after closing, from the main database file only.
    state.counters["file_MB"] = static_cast<double>(fs::file_size(work.sqlite_path())) / 1e6;
}

// SQLite reads lazily: opening alone does almost nothing. The second figure
// brings every key into memory in key order, the work the store's load does.
void Sqlite_Open(benchmark::State& state) {
    ensure_sqlite_open();
    for (auto _ : state) {
        sqlite_close();
        sqlite_open();
        // Reading sqlite_master forces the schema to load, the least work that shows the database
        // was really opened.
        exec("SELECT count(*) FROM sqlite_master");
    }
    sqlite_close();
}

void Sqlite_Load_Keys(benchmark::State& state) {
    ensure_sqlite_open();
    std::vector<std::string> keys;
    for (auto _ : state) {
        sqlite_close();
        sqlite_open();
        keys.clear();
        keys.reserve(static_cast<std::size_t>(work.records));
        // Prepared anew after each reopen, so the time includes reading the schema.
        sqlite3_stmt* all = prepare("SELECT key FROM files ORDER BY key");
        while (sqlite3_step(all) == SQLITE_ROW)
            keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)));
        sqlite3_finalize(all);
    }
    if (keys.size() != static_cast<std::size_t>(work.records))
        state.SkipWithError("records missing");
    state.SetItemsProcessed(work.records);
    sqlite_close();
}

void one_shot(const char* name, void (*fn)(benchmark::State&)) {
    // One iteration each, since every body makes a full pass over all records and several rely on
    // what the one before left on disk. Real time rather than CPU time, so file I/O counts.
    benchmark::RegisterBenchmark(name, fn)->Iterations(1)->UseRealTime()->Unit(
        benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    core::set_logging_off(true);
    // The environment is read first, so --records on the command line wins.
    if (const char* env = std::getenv("DRAVONEL_BENCH_RECORDS")) work.records = std::atoi(env);
    std::string base = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        // The child started by Flat_Load only measures and exits, before any directory or key is
        // made.
        if (std::strncmp(argv[i], "--resident-of=", 14) == 0) return measure_resident(argv[i] + 14);
        if (std::strncmp(argv[i], "--records=", 10) == 0) {
            work.records = std::atoi(argv[i] + 10);
        } else if (std::strncmp(argv[i], "--dir=", 6) == 0) {
            base = argv[i] + 6;
        } else {
            // Everything else, argv[0] included, is passed on to the benchmark library.
            rest.push_back(argv[i]);
        }
    }
    // At least one record, so divisions by records and key picks modulo the key count stay
    // defined.
    if (work.records < 1) work.records = 1;
    std::string pattern = base + "/dravonel-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the new directory's name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror(pattern.c_str());
        return 1;
    }
    work.dir = pattern;
    make_keys();

    // Registration order is run order, and each store's later benchmarks rely on the files its
    // earlier ones leave.
    one_shot("FlatFile/Put", Flat_Put);
    one_shot("FlatFile/LoadLog", Flat_Load_Log);
    one_shot("FlatFile/Find", Flat_Find);
    one_shot("FlatFile/Get", Flat_Get);
    one_shot("FlatFile/Compact", Flat_Compact);
    one_shot("FlatFile/Load", Flat_Load);
    one_shot("SQLite/Put", Sqlite_Put);
    one_shot("SQLite/Find", Sqlite_Find);
    one_shot("SQLite/Get", Sqlite_Get);
    one_shot("SQLite/Compact", Sqlite_Compact);
    one_shot("SQLite/Open", Sqlite_Open);
    one_shot("SQLite/LoadKeys", Sqlite_Load_Keys);

    int rest_count = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_count, rest.data());
    std::printf("records: %d, directory: %s\n", work.records, work.dir.c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Store and database are closed before the directory goes; the error_code keeps a failed
    // removal from throwing.
    flat.reset();
    sqlite_close();
    std::error_code ec;
    fs::remove_all(work.dir, ec);
    return 0;
}
